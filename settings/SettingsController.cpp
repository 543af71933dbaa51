#include "settings/SettingsController.h"

#include <algorithm>
#include <ctime>
#include <utility>
#include <vector>

#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "animations/PreviewController.h"
#include "channels/AppInfo.h"
#include "channels/ChannelController.h"
#include "channels/CultureOrder.h"
#include "channels/EmptyAppHandler.h"
#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/PhoneBridge.h"
#include "engine/platform/Platform.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "launcher/AndroidLinker.h"
#include "launcher/AppController.h"
#include "launcher/FadeController.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"
#include "launcher/TextController.h"
#include "settings/LongClickButton.h"
#include "settings/PackageExport.h"
#include "settings/PackageImport.h"
#include "settings/PackagePickers.h"
#include "settings/PreferenceMenu.h"
#include "settings/PreferencesList.h"

namespace quilby {
namespace {

void SetShown(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

// Year/month/day in local time without leading zeros, as in 2023/7/4.
std::string ShortDate(DateTime time) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(time));
    std::tm local{};
    if (!localtime_r(&seconds, &local)) return "";
    return std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) + "/" +
           std::to_string(local.tm_mday);
}

}  // namespace

SettingsController* SettingsController::Instance(const char* operation) {
    return SingleInstance<SettingsController>::Require(operation);
}

void SettingsController::Awake() {
    if (!SingleInstance<SettingsController>::Claim(this)) return;
    BindButtons();
    PreferencesList::openMenu = [](PreferenceMenu menu) {
        SetNewMenu(menu == PreferenceMenu::GENERAL_PREFERENCES ? PREFERENCES : PREFERENCES_WIIMOTE);
    };
}

void SettingsController::OnDestroy() {
    if (!SingleInstance<SettingsController>::Release(this)) return;
    PreferencesList::openMenu = nullptr;
}

void SettingsController::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("settingsView")) settingsView_ = reader.NodeRef("settingsView");
    if (reader.Has("generalButtons")) generalButtons_ = reader.NodeRef("generalButtons");
    if (reader.Has("animationButtons")) animationButtons_ = reader.NodeRef("animationButtons");
    if (reader.Has("channelTypeSelection")) channelTypeSelection_ = reader.NodeRef("channelTypeSelection");
    if (reader.Has("selectionMenu")) selectionMenu_ = reader.NodeRef("selectionMenu");
    if (reader.Has("optionsHolder"))
        optionsHolder_ = reader.ComponentRef<engine::RectTransform>("optionsHolder");
    if (reader.Has("background")) background_ = reader.ComponentRef<engine::Image>("background");
    if (reader.Has("backButton")) backButton_ = reader.ComponentRef<engine::Button>("backButton");
    if (reader.Has("createButton")) createButton_ = reader.ComponentRef<engine::Button>("createButton");
    if (reader.Has("title")) title_ = reader.ComponentRef<engine::Text>("title");
    if (reader.Has("optionsFader")) optionsFader_ = reader.NodeRef("optionsFader");
    if (reader.Has("actionButtons")) actionButtons_ = reader.NodeRef("actionButtons");
    if (reader.Has("quilbyMenuButton"))
        quilbyMenuButton_ = reader.ComponentRef<engine::Button>("quilbyMenuButton");
    if (reader.Has("background_black")) backgroundBlack_ = reader.TextureAsset("background_black");
    if (reader.Has("background_white")) backgroundWhite_ = reader.TextureAsset("background_white");
    helpAddress = reader.String("helpAddress", helpAddress);
    releaseAddress = reader.String("releaseAddress", releaseAddress);
}

void SettingsController::RemapReferences(const engine::CloneMap& map) {
    settingsView_ = map.Remap(settingsView_);
    generalButtons_ = map.Remap(generalButtons_);
    animationButtons_ = map.Remap(animationButtons_);
    channelTypeSelection_ = map.Remap(channelTypeSelection_);
    selectionMenu_ = map.Remap(selectionMenu_);
    optionsHolder_ = map.Remap(optionsHolder_);
    background_ = map.Remap(background_);
    backButton_ = map.Remap(backButton_);
    createButton_ = map.Remap(createButton_);
    title_ = map.Remap(title_);
    optionsFader_ = map.Remap(optionsFader_);
    actionButtons_ = map.Remap(actionButtons_);
    quilbyMenuButton_ = map.Remap(quilbyMenuButton_);
}

// The panels' buttons and the home screen's settings button (a tap opens the settings, a hold the quick
// launch).
void SettingsController::BindButtons() {
    BindButton(generalButtons_.Get(), "AnimationsButton", [] { OnClickedAnimations(); });
    BindButton(generalButtons_.Get(), "PreferencesButton", [] { OnSelectedSettings(); });
    BindButton(generalButtons_.Get(), "HelpButton", [] { OpenHelp(); });
    BindButton(animationButtons_.Get(), "EditorButton", [] { OnSelectedEditor(); });
    BindButton(channelTypeSelection_.Get(), "IconButton", [] { OnSelectedIcon(); });
    BindButton(channelTypeSelection_.Get(), "BannerButton", [] { OnSelectedBanner(); });
    BindButton(actionButtons_.Get(), "CreateAction", [] { ClickedCreate(); });
    BindButton(actionButtons_.Get(), "ImportAction", [] { ClickedImport(); });
    BindButton(actionButtons_.Get(), "ExportAction", [] { ClickedExport(); });
    BindButton(actionButtons_.Get(), "CloneAction", [] { ClickedClone(); });
    BindButton(actionButtons_.Get(), "DeleteAction", [] { ClickedDelete(); });
    if (engine::Button* button = quilbyMenuButton_.Get()) {
        button->onClick.AddListener([] { OpenSettings(GENERAL); });
        button->onLongPress.AddListener([] { OnHoldQuilbyMenu(); });
    }
}

void SettingsController::BindButton(engine::Node* panel, const char* name, std::function<void()> action) {
    auto* button = panel ? panel->Find<engine::Button>(name) : nullptr;
    if (!button) {
        engine::Log::Error(std::string("The settings screen has no button \"") + name + "\"");
        return;
    }
    button->onClick.AddListener(std::move(action));
}

bool SettingsController::IsOpen() {
    return _instance && _instance->settingsView_ && _instance->settingsView_->ActiveSelf();
}

engine::Node* SettingsController::OptionsHolder() const {
    return optionsHolder_ ? optionsHolder_->GetNode() : nullptr;
}

// --- Entering and leaving ---

void SettingsController::OpenSettings(SETTINGSMENU targetMenu) {
    SettingsController* self = Instance("OpenSettings");
    if (!self || AppController::IsTransitioning() || ChannelController::CurrentChannel()) return;
    self->StartRoutine(self->OpenRoutine(targetMenu));
}

engine::Routine SettingsController::OpenRoutine(SETTINGSMENU targetMenu) {
    AppController::SetTransitioning(true);
    FadeController::FadeInAndOut(kFadeSeconds, kFadeSeconds, kFadeSeconds);
    co_await engine::WaitForSeconds(kSwapSeconds);
    ClearOtherMenus(targetMenu);
    SetNewMenu(targetMenu);
    co_await engine::WaitForSeconds(kSwapSeconds);
    AppController::SetTransitioning(false);
}

void SettingsController::ExitSettings(bool toMainMenu) {
    SettingsController* self = Instance("ExitSettings");
    if (!self || AppController::IsTransitioning()) return;
    self->StartRoutine(self->ExitRoutine(toMainMenu));
}

engine::Routine SettingsController::ExitRoutine(bool toMainMenu) {
    AppController::SetTransitioning(true);
    FadeController::FadeInAndOut(kFadeSeconds, kFadeSeconds, kFadeSeconds);
    co_await engine::WaitForSeconds(kSwapSeconds);
    CloseSettingsScreen();
    if (toMainMenu) BringBackHomeGrid();
    co_await engine::WaitForSeconds(kSwapSeconds);
    AppController::SetTransitioning(false);
}

void SettingsController::CloseSettingsScreen() {
    ShowPanel(Panel::None);
    ClearActiveList();
    SetShown(settingsView_.Get(), false);
    onClickedApp = nullptr;
}

void SettingsController::BringBackHomeGrid() {
    SetShown(AppController::_instance ? AppController::_instance->MainView() : nullptr, true);
    AppController::ChangeGrid(0, true, 0);
    if (AppController* grid = AppController::_instance) {
        for (int page = 0; page < grid->GridCount(); ++page) {
            for (const auto& empty : grid->EmptyChannels(page))
                if (EmptyAppHandler* tile = empty.Get()) tile->RestartAnimation();
        }
    }
    AnimationController::Resume();
    AnimationController::RestartIconAnimations();
}

void SettingsController::OpenAppSelection(AppCallback onClickedApp) {
    SettingsController* self = Instance("OpenAppSelection");
    if (!self) return;
    self->onClickedApp = std::move(onClickedApp);
    ClearOtherMenus(APP_SELECTION);
    SetNewMenu(APP_SELECTION);
}

void SettingsController::OnHoldQuilbyMenu() {
    SettingsController* self = Instance("OnHoldQuilbyMenu");
    if (!self) return;
    self->StartRoutine(self->QuickLaunchRoutine());
}

engine::Routine SettingsController::QuickLaunchRoutine() {
    FadeController::FadeInAndOut(kQuickFadeInSeconds, kQuickHoldSeconds, kQuickFadeOutSeconds);
    co_await engine::WaitForSeconds(kQuickSwapSeconds);
    onClickedApp = [](const std::shared_ptr<AppInfo>& app) { LaunchPickedApp(app); };
    ClearOtherMenus(APP_SELECTION);
    SetNewMenu(APP_SELECTION);
}

void SettingsController::LaunchPickedApp(const std::shared_ptr<AppInfo>& appInfo) {
    if (appInfo) AndroidLinker::LaunchApp(*appInfo);
}

void SettingsController::OnSelectedApp(const std::shared_ptr<AppInfo>& appInfo) {
    SettingsController* self = Instance("OnSelectedApp");
    if (!self) return;
    if (self->onClickedApp) {
        // The callback may replace itself (the new channel's next step), so it runs from a copy.
        const AppCallback callback = self->onClickedApp;
        callback(appInfo);
    } else {
        ExitSettings(true);
    }
}

void SettingsController::OpenHelp() {
    SettingsController* self = Instance("OpenHelp");
    if (!self) return;
    engine::Log::Info("Opening the help pages at " + self->helpAddress);
    engine::PhoneBridge::Current().OpenLink(self->helpAddress);
}

void SettingsController::ChangeLauncher() {
    if (AppController::IsLauncherBuild()) {
        AndroidLinker::OpenPhoneLauncherSettings();
        return;
    }
    PopupController::ShowPopup(
        "popup.nolauncher", {.onYes =
                                 [] {
                                     if (_instance && !_instance->releaseAddress.empty())
                                         engine::PhoneBridge::Current().OpenLink(_instance->releaseAddress);
                                     PopupController::ClosePopup();
                                 },
                             .onNo = [] { PopupController::ClosePopup(); }});
}

void SettingsController::OpenMessagingAppSelection() {
    OpenAppSelection([](const std::shared_ptr<AppInfo>& app) {
        if (!app) return;
        engine::Prefs::SetString(AppController::kMessagingAppKey, app->packageName);
        engine::Prefs::Save();
        PopupController::ShowPopup("popup.messagingapp.2", {.onOk = [] { ExitSettings(true); }});
    });
}

// --- Menus ---

void SettingsController::SetNewMenu(SETTINGSMENU newMenu) {
    SettingsController* self = Instance("SetNewMenu");
    if (!self) return;
    SetShown(self->settingsView_.Get(), true);
    ClearActiveList();
    self->currentMenu_ = newMenu;
    self->DrawMenu(newMenu);
}

void SettingsController::DrawMenu(SETTINGSMENU menu) {
    const auto toMenu = [](SETTINGSMENU target) { return [target] { SetNewMenu(target); }; };
    switch (menu) {
        case GENERAL:
            DrawFrame(
                "settings.title.settings", Panel::General, Background::Dark, [] { ExitSettings(true); },
                nullptr);
            break;
        case PREFERENCES:
        case PREFERENCES_WIIMOTE:
            // The lists' entries are the preferences' own.
            DrawFrame("settings.title.preferences", Panel::Selection, Background::Dark,
                      toMenu(menu == PREFERENCES ? GENERAL : PREFERENCES), nullptr);
            AppController::SetVersionShown(true);
            PreferencesList::Build(menu == PREFERENCES ? PreferenceMenu::GENERAL_PREFERENCES
                                                       : PreferenceMenu::WIIMOTE_PREFERENCES,
                                   OptionsHolder());
            break;
        case ANIMATIONS:
            DrawFrame("settings.title.animations", Panel::Animations, Background::Dark, toMenu(GENERAL),
                      nullptr);
            break;
        case EDITOR_CHANNELTYPE:
            DrawFrame("settings.title.animtype", Panel::ChannelType, Background::Dark, toMenu(ANIMATIONS),
                      nullptr);
            break;
        case CHANNEL_SELECTION_EDITOR:
            DrawAnimationList([] { ClickedMore(); }, &OnSelectedEditorChannel);
            break;
        case CHANNEL_SELECTION_CLONE:
            DrawAnimationList(nullptr, &OnSelectedCloneChannel);
            break;
        case CHANNEL_SELECTION_EXPORT:
            DrawAnimationList(nullptr, &OnSelectedExportChannel);
            break;
        case CHANNEL_SELECTION_DELETE:
            DrawAnimationList(nullptr, &OnSelectedDeleteChannel);
            break;
        case CHANNEL_SELECTION_UPLOAD:
            // Entered from the shop's upload screen, which picks the kind and takes the animation back.
            DrawFrame(ListTitle(), Panel::Selection, Background::Light, nullptr, nullptr);
            break;
        case CHANNEL_SELECTION_APP:
            DrawFrame(
                editorChannelType == CHANNELTYPE::ICON ? "settings.title.selecticon"
                                                       : "settings.title.selectbanner",
                Panel::Selection, Background::Light,
                [this] {
                    if (editorChannelType == CHANNELTYPE::ICON) {
                        newChannelApp = nullptr;
                        SetNewMenu(APP_SELECTION);
                    } else {
                        newChannelIcon = nullptr;
                        editorChannelType = CHANNELTYPE::ICON;
                        SetNewMenu(CHANNEL_SELECTION_APP);
                    }
                },
                nullptr);
            SetupChannelSelection_App();
            break;
        case APP_SELECTION:
        case APP_LAUNCH:
            DrawFrame(
                "settings.title.selectapp", Panel::Selection, Background::Light, [] { ExitSettings(true); },
                nullptr);
            SetupAppSelection();
            break;
    }
}

void SettingsController::DrawFrame(const std::string& titleId, Panel panel, Background background,
                                   std::function<void()> back, std::function<void()> create) {
    SetTitle(titleId);
    ShowPanel(panel);
    SetBackgroundColor(background == Background::Dark ? backgroundBlack_ : backgroundWhite_);
    SetButtonCallback(backButton_.Get(), std::move(back));
    SetButtonCallback(createButton_.Get(), std::move(create));
}

// The user's animations of the current kind, downloaded ones included; back goes to ANIMATIONS.
void SettingsController::DrawAnimationList(std::function<void()> create, void (*pick)(ChannelAnimation&)) {
    DrawFrame(
        ListTitle(), Panel::Selection, Background::Light, [] { SetNewMenu(ANIMATIONS); }, std::move(create));
    SetupChannelSelection_Editor(true, pick);
}

std::string SettingsController::ListTitle() const {
    return editorChannelType == CHANNELTYPE::ICON ? "settings.title.icons" : "settings.title.banners";
}

void SettingsController::OnClickedAnimations() {
    SetNewMenu(ANIMATIONS);
}

void SettingsController::OnSelectedSettings() {
    SetNewMenu(PREFERENCES);
}

void SettingsController::OnSelectedEditor() {
    SetNewMenu(EDITOR_CHANNELTYPE);
}

void SettingsController::OnSelectedIcon() {
    if (!_instance) return;
    _instance->editorChannelType = CHANNELTYPE::ICON;
    SetNewMenu(CHANNEL_SELECTION_EDITOR);
}

void SettingsController::OnSelectedBanner() {
    if (!_instance) return;
    _instance->editorChannelType = CHANNELTYPE::BANNER;
    SetNewMenu(CHANNEL_SELECTION_EDITOR);
}

void SettingsController::ClickedMore() {
    SettingsController* self = Instance("ClickedMore");
    if (!self) return;
    for (engine::Node* node : {self->optionsFader_.Get(), self->actionButtons_.Get()})
        SetShown(node, node && !node->ActiveSelf());
}

// --- Screen helpers ---

void SettingsController::SetTitle(const std::string& id) {
    if (_instance && _instance->title_) _instance->title_->SetText(TextController::GetTranslation(id));
}

void SettingsController::SetButtonCallback(engine::Button* button, std::function<void()> action) {
    if (!button) return;
    button->GetNode()->SetActive(static_cast<bool>(action));
    button->onClick.RemoveAllListeners();
    if (action) button->onClick.AddListener(std::move(action));
}

void SettingsController::ShowPanel(Panel panel) {
    SetShown(generalButtons_.Get(), panel == Panel::General);
    SetShown(animationButtons_.Get(), panel == Panel::Animations);
    SetShown(channelTypeSelection_.Get(), panel == Panel::ChannelType);
    SetShown(selectionMenu_.Get(), panel == Panel::Selection);
}

void SettingsController::SetBackgroundColor(const std::shared_ptr<engine::Texture>& texture) {
    if (background_) background_->SetTexture(texture);
}

void SettingsController::SetContentPivot(float pivot) {
    if (!_instance || !_instance->optionsHolder_) return;
    engine::RectTransform& holder = *_instance->optionsHolder_;
    holder.SetPivot({holder.Pivot().x, pivot});
}

void SettingsController::SpawnVoid(float height) {
    engine::Node* holder = _instance ? _instance->OptionsHolder() : nullptr;
    if (!holder) return;
    engine::Node* spacer = engine::Node::Create("Void_" + std::to_string(static_cast<int>(height)), holder);
    spacer->AddComponent<engine::RectTransform>()->SetSizeDelta({100, height});
    auto* element = spacer->AddComponent<engine::LayoutElement>();
    element->SetPreferredHeight(height);
}

void SettingsController::ClearActiveList() {
    SettingsController* self = Instance("ClearActiveList");
    if (!self) return;
    if (self->listRoutine_) {
        self->StopRoutine(self->listRoutine_);
        self->listRoutine_ = {};
    }
    if (engine::Node* holder = self->OptionsHolder()) {
        for (const auto& child : holder->Children()) engine::Destroy(child.get());
    }
    AppController::SetVersionShown(false);
    SetShown(self->optionsFader_.Get(), false);
    SetShown(self->actionButtons_.Get(), false);
}

// The editor and the shop take their screens back once they exist; here the animations stop and the
// home grid goes.
void SettingsController::ClearOtherMenus(SETTINGSMENU) {
    AnimationController::FreezeGlobalTimer();
    SetShown(AppController::_instance ? AppController::_instance->MainView() : nullptr, false);
}

// --- Lists ---

engine::Node* SettingsController::SpawnEntry(const char* templateName, const std::string& name,
                                             const std::string& detail, std::function<void()> onClick) {
    engine::Node* holder = OptionsHolder();
    engine::Node* entry = holder ? engine::Layouts::Instantiate(kLayout, templateName, holder) : nullptr;
    if (!entry) return nullptr;
    if (auto* text = entry->Find<engine::Text>("Name")) text->SetText(name);
    if (auto* text = entry->Find<engine::Text>("Detail")) text->SetText(detail);
    if (auto* button = entry->GetComponent<engine::Button>()) {
        // An entry nothing can be done with does not look pressable.
        button->SetInteractable(static_cast<bool>(onClick));
        if (onClick) button->onClick.AddListener(std::move(onClick));
    }
    return entry;
}

void SettingsController::SetupChannelSelection_Editor(bool includeOnline, AnimationCallback action) {
    listRoutine_ = StartRoutine(ChannelSelectionRoutine(includeOnline, std::move(action)));
}

engine::Routine SettingsController::ChannelSelectionRoutine(bool includeOnline, AnimationCallback action) {
    PopupController::ShowPopup("popup.retrievinganimations", {.okButton = false});
    co_await engine::WaitForSeconds(kRetrievingSeconds);
    SpawnAnimationList(includeOnline, action);
    PopupController::ClosePopup();
    listRoutine_ = {};
}

std::vector<AnimationBasicInfo> SettingsController::SortedChannelInfo() const {
    std::vector<AnimationBasicInfo> infos = ChannelController::GetAllChannelInfo(editorChannelType);
    std::stable_sort(infos.begin(), infos.end(),
                     [](const AnimationBasicInfo& a, const AnimationBasicInfo& b) {
                         return CultureOrder::Less(a.animationName, b.animationName);
                     });
    return infos;
}

void SettingsController::SpawnAnimationList(bool includeOnline, const AnimationCallback& action) {
    SetContentPivot(1);
    // Until the editor can open, only a downloaded entry does something here (it says why it cannot).
    const bool editorMissing = currentMenu_ == CHANNEL_SELECTION_EDITOR && !openEditor;
    for (const AnimationBasicInfo& info : SortedChannelInfo()) {
        if (info.isOnline && !includeOnline) continue;
        SpawnChannelAnimation(info, editorMissing && !info.isOnline ? AnimationCallback() : action);
    }
}

void SettingsController::SpawnChannelAnimation(const AnimationBasicInfo& info,
                                               const AnimationCallback& callback) {
    std::function<void()> onClick;
    if (callback) {
        onClick = [fileName = info.animationFileName, callback] {
            if (ChannelAnimation* animation =
                    ChannelController::GetOrLoadChannelAnimation(fileName, true, false))
                callback(*animation);
        };
    }
    engine::Node* entry = nullptr;
    if (info.isOnline) {
        const auto online = ChannelController::GetOnlineInfo(info.animationFileName, true, false);
        entry = SpawnEntry("OnlineAnimationEntry", info.animationName, online ? online->authorName : "",
                           std::move(onClick));
    } else {
        entry = SpawnEntry("AnimationEntry", info.animationName, ShortDate(info.animationLastEdited),
                           std::move(onClick));
    }
    if (entry) PreviewOnHold(*entry, info.animationFileName);
}

// Holding an entry shows its animation alone on the preview stage until the entry is let go.
void SettingsController::PreviewOnHold(engine::Node& entry, const std::string& fileName) {
    auto* hold = entry.GetComponent<LongClickButton>();
    if (!hold) return;
    hold->onLongClick.AddListener([fileName] {
        if (ChannelAnimation* animation = ChannelController::GetOrLoadChannelAnimation(fileName, true, false))
            PreviewController::ShowDecoy(animation, false, false, false);
    });
    hold->onRelease.AddListener([] { PreviewController::HideDecoy(false); });
}

void SettingsController::SetupChannelSelection_App() {
    SetContentPivot(1);
    for (const AnimationBasicInfo& info : SortedChannelInfo())
        SpawnChannelAnimation(
            info, [this](ChannelAnimation& animation) { OnSelectedNewChannelAnimation(animation); });
}

// The kind of the picked animation decides the step: a banner completes the channel.
void SettingsController::OnSelectedNewChannelAnimation(ChannelAnimation& animation) {
    if (animation.type == CHANNELTYPE::ICON) {
        newChannelIcon = &animation;
        PopupController::ShowPopup("popup.choosebanner", {.onOk = [this] {
                                       editorChannelType = CHANNELTYPE::BANNER;
                                       SetNewMenu(CHANNEL_SELECTION_APP);
                                   }});
        return;
    }
    newChannelBanner = &animation;
    PopupController::ShowPopup("popup.appdone", {.onOk = [this] {
                                   ChannelController::CreateNewChannel(newChannelApp, newChannelIcon,
                                                                       newChannelBanner, newChannelGrid,
                                                                       newChannelX, newChannelY);
                                   ExitSettings(true);
                               }});
}

void SettingsController::SetupAppSelection() {
    SetContentPivot(1);
    if (!AppController::IsAppCountAccurate()) {
        listRoutine_ = StartRoutine(RetrieveAppsRoutine());
        return;
    }
    PopupController::ClosePopup();
    SpawnAllApps();
}

engine::Routine SettingsController::RetrieveAppsRoutine() {
    PopupController::ShowPopup("popup.retrievingapps", {.okButton = false});
    co_await engine::WaitForSeconds(kRetrievingSeconds);
    AppController::FindAllApps();
    PopupController::ClosePopup();
    SpawnAllApps();
    listRoutine_ = {};
}

void SettingsController::SpawnAllApps() {
    for (const auto& app : AppController::Apps()) SpawnApp(app);
}

void SettingsController::SpawnApp(const std::shared_ptr<AppInfo>& appInfo) {
    if (!appInfo) return;
    engine::Node* entry = SpawnEntry("AppEntry", appInfo->name, "", [appInfo] { OnSelectedApp(appInfo); });
    if (auto* icon = entry ? entry->Find<engine::Image>("Icon") : nullptr) icon->SetTexture(appInfo->Icon());
}

// --- New channel ---

void SettingsController::SetupNewChannelPosition(int grid, int x, int y) {
    SettingsController* self = Instance("SetupNewChannelPosition");
    if (!self) return;
    self->newChannelGrid = grid;
    self->newChannelX = x;
    self->newChannelY = y;
}

void SettingsController::OnAppSelection_CreateChannel(std::shared_ptr<AppInfo> appInfo) {
    SettingsController* self = Instance("OnAppSelection_CreateChannel");
    if (!self) return;
    self->newChannelApp = std::move(appInfo);
    PopupController::ShowPopup("popup.chooseicon", {.onOk = [] {
                                   if (!_instance) return;
                                   _instance->editorChannelType = CHANNELTYPE::ICON;
                                   SetNewMenu(CHANNEL_SELECTION_APP);
                               }});
}

// --- Management ---

void SettingsController::ClickedCreate() {
    SettingsController* self = Instance("ClickedCreate");
    if (!self || !self->openEditor) return;
    auto fresh = std::make_unique<ChannelAnimation>(self->editorChannelType);
    fresh->RunFirstSetup();
    if (ChannelAnimation* animation = ChannelController::LoadChannelAnimation(std::move(fresh)))
        self->openEditor(*animation);
}

void SettingsController::OnSelectedEditorChannel(ChannelAnimation& animation) {
    if (animation.IsOnlineAnimation()) {
        PopupController::ShowPopup("popup.editonline");
        return;
    }
    if (_instance && _instance->openEditor) _instance->openEditor(animation);
}

void SettingsController::AskForList(const char* popupId, SETTINGSMENU listMenu) {
    PopupController::ShowPopup(popupId, {.onOk = [listMenu] { SetNewMenu(listMenu); }});
}

void SettingsController::ClickedExport() {
    AskForList("popup.selectexport", CHANNEL_SELECTION_EXPORT);
}

void SettingsController::ClickedDelete() {
    AskForList("popup.selectdelete", CHANNEL_SELECTION_DELETE);
}

void SettingsController::ClickedClone() {
    AskForList("popup.selectclone", CHANNEL_SELECTION_CLONE);
}

void SettingsController::ReportThenRedraw(const char* popupId, const std::string& replacement) {
    PopupController::ShowPopup(
        popupId, {.replacements = {replacement}, .onOk = [] { SetNewMenu(CHANNEL_SELECTION_EDITOR); }});
}

// The copy is written as a new package; the document in memory is again the one picked.
void SettingsController::OnSelectedCloneChannel(ChannelAnimation& animation) {
    const std::optional<std::string> name = animation.name;
    const std::string importedFileName = animation.GetImportedFileName();
    const std::int64_t id = animation.id;
    animation.requestedNewName = name.value_or("") + " COPY";
    animation.CreateID();
    // Two clones in one millisecond would share a package.
    if (animation.id <= id) animation.id = id + 1;
    const bool saved = animation.Save(true);
    animation.name = name;
    animation.requestedNewName.clear();
    animation.importedFileName = importedFileName;
    animation.id = id;
    if (!saved) {
        PopupController::ShowPopup("popup.genericerror");
        return;
    }
    ReportThenRedraw("popup.clonedanim", name.value_or(""));
}

void SettingsController::OnSelectedDeleteChannel(ChannelAnimation& animation) {
    const std::string name = animation.name.value_or("");
    if (_instance && _instance->newChannelIcon == &animation) _instance->newChannelIcon = nullptr;
    if (_instance && _instance->newChannelBanner == &animation) _instance->newChannelBanner = nullptr;
    ChannelController::DeleteChannelAnimation(&animation, true);
    ReportThenRedraw("popup.deletedanim", name);
}

void SettingsController::OnSelectedExportChannel(ChannelAnimation& animation) {
    SettingsController* self = Instance("OnSelectedExportChannel");
    if (self) self->StartRoutine(self->ExportRoutine(animation.GetImportedFileName()));
}

engine::Routine SettingsController::ExportRoutine(std::string fileName) {
    co_await engine::WaitForSeconds(kFileActionDelaySeconds);
    PackagePickers::ChooseExport(fileName, [fileName](const std::optional<std::filesystem::path>& chosen) {
        ChannelAnimation* animation = ChannelController::GetLoadedChannelAnimation(fileName);
        if (chosen && animation) ExportPackage(*animation, chosen->string());
    });
}

void SettingsController::ExportPackage(const ChannelAnimation& animation, const std::string& chosenPath) {
    const std::string name = animation.name.value_or("");
    PackageExport::Export(animation, chosenPath, [name] { ReportThenRedraw("popup.exportedanim", name); });
}

void SettingsController::ClickedImport() {
    SettingsController* self = Instance("ClickedImport");
    if (self) self->StartRoutine(self->ImportRoutine());
}

engine::Routine SettingsController::ImportRoutine() {
    co_await engine::WaitForSeconds(kFileActionDelaySeconds);
    PackagePickers::ChooseImport([](const std::optional<std::filesystem::path>& chosen) {
        if (chosen) ImportPackage(chosen->string());
    });
}

void SettingsController::ImportPackage(const std::string& path) {
    const std::filesystem::path file(path);
    if (PackageImport::Import(file) == PackageImport::Result::Refused) {
        PopupController::ShowPopup(PackageImport::kRefusedPopup);
        return;
    }
    ReportThenRedraw("popup.importedanim", file.filename().string());
}

}  // namespace quilby
