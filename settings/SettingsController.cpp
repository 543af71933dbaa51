/*
 * Runs the settings screen, a single view whose title, panel, background, back button and create
 * button are set anew for each menu. Menu changes go through SetNewMenu, which empties the list,
 * records the menu and lets DrawMenu set the frame and fill the holder. OpenRoutine and
 * ExitRoutine fade, swap the screens between two equal waits and hold off other transitions
 * meanwhile. Static entry points find the one claimed instance and do nothing without it. The
 * chosen animation kind lives on that instance and has to be set before a list menu is drawn,
 * since the title depends on it.
 */
#include "settings/SettingsController.h"

#include <utility>

#include "animations/AnimationController.h"
#include "channels/AppInfo.h"
#include "channels/ChannelController.h"
#include "channels/EmptyAppHandler.h"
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
#include "settings/AnimationFileActions.h"
#include "settings/PreferenceMenu.h"
#include "settings/PreferencesList.h"
#include "shop/ShopController.h"

namespace quilby {
namespace {

// Accepts null, so a reference the scene does not set simply has nothing to show or hide.
void SetShown(engine::Node* node, bool shown) {
    if (node) node->SetActive(shown);
}

}  // namespace

// The operation names the calling method; callers must test the result for null before using it.
SettingsController* SettingsController::Instance(const char* operation) {
    return SingleInstance<SettingsController>::Require(operation);
}

void SettingsController::Awake() {
    lists_.Awake(*this);
    // A second instance stops here, before it could add another set of listeners to the buttons or
    // take over the preferences' hook.
    if (!SingleInstance<SettingsController>::Claim(this)) return;
    BindButtons();
    // Sends menu moves made inside a preference list through SetNewMenu, so the title, the back
    // button and the recorded menu change with the list instead of the entries alone.
    PreferencesList::openMenu = [](PreferenceMenu menu) {
        SetNewMenu(menu == PreferenceMenu::GENERAL_PREFERENCES ? PREFERENCES : PREFERENCES_WIIMOTE);
    };
}

void SettingsController::OnDestroy() {
    // Only the instance that held the claim clears the hook; a rejected duplicate being destroyed
    // must not cut off the one still running.
    if (!SingleInstance<SettingsController>::Release(this)) return;
    PreferencesList::openMenu = nullptr;
}

void SettingsController::ReadProperties(const engine::PropertyReader& reader) {
    // References absent from the data keep what they had. The two addresses do the same by passing
    // their current value as the default.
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

// After a clone, node and component references must point into the copy, or its screen would drive
// the original's panels. A new reference field needs a line here as well as in ReadProperties. The
// background textures are assets rather than parts of the cloned tree, so they are not remapped.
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
    // The actions capture nothing and go through static methods, so each looks up the instance
    // when tapped instead of holding a pointer from the time of binding.
    BindButton(generalButtons_.Get(), "AnimationsButton", [] { OnClickedAnimations(); });
    BindButton(generalButtons_.Get(), "PreferencesButton", [] { OnSelectedSettings(); });
    BindButton(generalButtons_.Get(), "ShopButton", [] { ShopController::OpenShop(); });
    BindButton(generalButtons_.Get(), "HelpButton", [] { OpenHelp(); });
    BindButton(animationButtons_.Get(), "EditorButton", [] { OnSelectedEditor(); });
    BindButton(channelTypeSelection_.Get(), "IconButton", [] { OnSelectedIcon(); });
    BindButton(channelTypeSelection_.Get(), "BannerButton", [] { OnSelectedBanner(); });
    BindButton(actionButtons_.Get(), "CreateAction", [] { ClickedCreate(); });
    BindButton(actionButtons_.Get(), "ImportAction", [] { ClickedImport(); });
    BindButton(actionButtons_.Get(), "ExportAction", [] { ClickedExport(); });
    BindButton(actionButtons_.Get(), "CloneAction", [] { ClickedClone(); });
    BindButton(actionButtons_.Get(), "DeleteAction", [] { ClickedDelete(); });
    // The home screen's button is referenced directly instead of found by name, and its absence is
    // passed over without an error.
    if (engine::Button* button = quilbyMenuButton_.Get()) {
        button->onClick.AddListener([] { OpenSettings(GENERAL); });
        button->onLongPress.AddListener([] { OnHoldQuilbyMenu(); });
    }
}

// A missing panel and a missing button end in the same logged error, and the remaining buttons are
// still bound. The name has to match the node's name in the layout exactly.
void SettingsController::BindButton(engine::Node* panel, const char* name, std::function<void()> action) {
    auto* button = panel ? panel->Find<engine::Button>(name) : nullptr;
    if (!button) {
        engine::Log::Error(std::string("The settings screen has no button \"") + name + "\"");
        return;
    }
    button->onClick.AddListener(std::move(action));
}

bool SettingsController::IsOpen() {
    // Reads the view's own active flag, the one SetNewMenu sets and CloseSettingsScreen clears.
    return _instance && _instance->settingsView_ && _instance->settingsView_->ActiveSelf();
}

engine::Node* SettingsController::OptionsHolder() const {
    return optionsHolder_ ? optionsHolder_->GetNode() : nullptr;
}

// --- Entering and leaving ---

void SettingsController::OpenSettings(SETTINGSMENU targetMenu) {
    SettingsController* self = Instance("OpenSettings");
    // Refused while a transition runs, so two fades cannot swap screens over each other, and while
    // a channel is open.
    if (!self || AppController::IsTransitioning() || ChannelController::CurrentChannel()) return;
    self->StartRoutine(self->OpenRoutine(targetMenu));
}

engine::Routine SettingsController::OpenRoutine(SETTINGSMENU targetMenu) {
    // From here until the last line, OpenSettings and ExitSettings both refuse. Any early return
    // added in between would have to clear the flag, or the settings could no longer be opened or
    // left.
    AppController::SetTransitioning(true);
    FadeController::FadeInAndOut(kFadeSeconds, kFadeSeconds, kFadeSeconds);
    // The screens are exchanged after the first wait, while the fade started above is under way,
    // so the wait and the fade lengths have to be changed together. The home view is hidden before
    // the menu is drawn.
    co_await engine::WaitForSeconds(kSwapSeconds);
    ClearOtherMenus(targetMenu);
    SetNewMenu(targetMenu);
    co_await engine::WaitForSeconds(kSwapSeconds);
    AppController::SetTransitioning(false);
}

// With toMainMenu false the settings close but the home view stays hidden, for a caller that
// brings up another screen itself.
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

// The app callback is dropped with the screen; kept, it would catch a pick made in a later
// selection that was opened for something else.
void SettingsController::CloseSettingsScreen() {
    ShowPanel(Panel::None);
    ClearActiveList();
    SetShown(settingsView_.Get(), false);
    onClickedApp = nullptr;
}

void SettingsController::BringBackHomeGrid() {
    // Undoes ClearOtherMenus: the main view comes back first, then the grid, its tiles and the
    // animations are set going again.
    SetShown(AppController::_instance ? AppController::_instance->MainView() : nullptr, true);
    AppController::ChangeGrid(0, true, 0);
    if (AppController* grid = AppController::_instance) {
        for (int page = 0; page < grid->GridCount(); ++page) {
            // Goes through the empty tiles of every page, not just the one in view. The entries
            // are references that may have lost their tile, hence the test.
            for (const auto& empty : grid->EmptyChannels(page))
                if (EmptyAppHandler* tile = empty.Get()) tile->RestartAnimation();
        }
    }
    // Animations stopped by FreezeGlobalTimer in ClearOtherMenus are resumed before the icons are
    // restarted.
    AnimationController::Resume();
    AnimationController::RestartIconAnimations();
}

void SettingsController::OpenAppSelection(AppCallback onClickedApp) {
    SettingsController* self = Instance("OpenAppSelection");
    if (!self) return;
    // Replaces any earlier callback, and it is in place before the list whose picks it answers is
    // drawn. The menu changes at once, without the fade of OpenSettings.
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
    // Picks are turned into launches only when the screen is swapped, after the wait, so the
    // callback and the list it belongs to change together.
    onClickedApp = [](const std::shared_ptr<AppInfo>& app) { LaunchPickedApp(app); };
    ClearOtherMenus(APP_SELECTION);
    SetNewMenu(APP_SELECTION);
}

void SettingsController::LaunchPickedApp(const std::shared_ptr<AppInfo>& appInfo) {
    // A pick may carry no app, in which case nothing is launched.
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
        // A pick that nobody asked for just leads back home. That is the case when the selection
        // was opened through OpenSettings, as CloseSettingsScreen leaves no callback behind.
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
    // A build that is itself a launcher goes straight to the phone's launcher choice; any other
    // explains in a popup and offers the release page.
    if (AppController::IsLauncherBuild()) {
        AndroidLinker::OpenPhoneLauncherSettings();
        return;
    }
    PopupController::ShowPopup(
        "popup.nolauncher", {.onYes =
                                 [] {
                                     // The instance is tested again because the answer comes
                                     // later. With no address set, a yes only closes the popup.
                                     if (_instance && !_instance->releaseAddress.empty())
                                         engine::PhoneBridge::Current().OpenLink(_instance->releaseAddress);
                                     PopupController::ClosePopup();
                                 },
                             .onNo = [] { PopupController::ClosePopup(); }});
}

void SettingsController::OpenMessagingAppSelection() {
    OpenAppSelection([](const std::shared_ptr<AppInfo>& app) {
        // Without an app the stored choice stays as it was and the selection remains open.
        // Otherwise the choice is saved before the popup appears, and the settings close only on
        // its OK.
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
    // Clearing has to come before drawing: it empties the holder that DrawMenu fills, and it hides
    // the version text and the action buttons, which DrawMenu may then show again.
    ClearActiveList();
    self->currentMenu_ = newMenu;
    self->DrawMenu(newMenu);
}

void SettingsController::DrawMenu(SETTINGSMENU menu) {
    // Wraps a menu as a back action, to be opened when the button is tapped rather than while the
    // frame is drawn.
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
            // SetNewMenu has just hidden the version through ClearActiveList; the preference menus
            // are the ones that show it.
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
            // Here the create button opens the action buttons. The clone, export and delete lists
            // pass no create action, which hides that button, and differ from one another only in
            // what a pick does.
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
            // Entered from the shop's upload screen, which picks the kind and takes the animation back;
            // only the user's own animations are offered, and back returns to the shop as it was.
            editorChannelType = ShopController::GetSelectionType();
            DrawFrame(
                ListTitle(), Panel::Selection, Background::Light, [] { ShopController::OpenShop(); },
                nullptr);
            lists_.SetupChannelSelection_Editor(
                false, [](ChannelAnimation& animation) { ShopController::OnSelectedAnimation(&animation); });
            break;
        case CHANNEL_SELECTION_APP:
            DrawFrame(
                editorChannelType == CHANNELTYPE::ICON ? "settings.title.selecticon"
                                                       : "settings.title.selectbanner",
                Panel::Selection, Background::Light,
                [this] {
                    // Back undoes one step of making a channel, whose order is app, icon, banner.
                    // From the icons it forgets the app and returns to the apps; from the banners
                    // it forgets the icon and shows the icons again. The kind is changed before
                    // SetNewMenu because this same menu is drawn for both and tells them apart by
                    // it.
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
            lists_.SetupChannelSelection_App();
            break;
        // Both menus draw the same list. What a pick does is decided by onClickedApp, not by the
        // menu.
        case APP_SELECTION:
        case APP_LAUNCH:
            DrawFrame(
                "settings.title.selectapp", Panel::Selection, Background::Light, [] { ExitSettings(true); },
                nullptr);
            lists_.SetupAppSelection();
            break;
    }
}

// An empty back or create action hides that button, so passing nullptr is how a menu goes without
// one.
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
    lists_.SetupChannelSelection_Editor(true, pick);
}

// Returns a translation id, not the text; SetTitle translates it. It follows editorChannelType,
// which must be set before the list is drawn.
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
    // The kind is set first, as drawing the menu already reads it for the title.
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
    // Each node flips its own state. They stay in step because ClearActiveList hides both on every
    // menu change, so the first tap in a menu shows them and the next hides them.
    for (engine::Node* node : {self->optionsFader_.Get(), self->actionButtons_.Get()})
        SetShown(node, node && !node->ActiveSelf());
}

// --- Screen helpers ---

void SettingsController::SetTitle(const std::string& id) {
    // The id is translated when the title is set, so a title on screen follows a new language only
    // once its menu is drawn again.
    if (_instance && _instance->title_) _instance->title_->SetText(TextController::GetTranslation(id));
}

void SettingsController::SetButtonCallback(engine::Button* button, std::function<void()> action) {
    if (!button) return;
    button->GetNode()->SetActive(static_cast<bool>(action));
    // Both buttons are shared by all menus. Without removing the old listeners, one tap on back
    // would also run the actions of the menus drawn earlier.
    button->onClick.RemoveAllListeners();
    if (action) button->onClick.AddListener(std::move(action));
}

// At most one panel is visible: the matching one is shown and the other three are hidden, and
// Panel::None hides all four.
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
    // Only the vertical pivot changes; the horizontal one is carried over.
    holder.SetPivot({holder.Pivot().x, pivot});
}

void SettingsController::SpawnVoid(float height) {
    engine::Node* holder = _instance ? _instance->OptionsHolder() : nullptr;
    if (!holder) return;
    // The height is cut to a whole number for the name alone: 12.5 gives "Void_12", while the
    // spacer itself stays 12.5 high.
    engine::Node* spacer = engine::Node::Create("Void_" + std::to_string(static_cast<int>(height)), holder);
    spacer->AddComponent<engine::RectTransform>()->SetSizeDelta({100, height});
    auto* element = spacer->AddComponent<engine::LayoutElement>();
    element->SetPreferredHeight(height);
}

void SettingsController::ClearActiveList() {
    SettingsController* self = Instance("ClearActiveList");
    if (!self) return;
    // The list routine is stopped before the holder is emptied, since one still running could go
    // on working with a list that is being torn down.
    self->lists_.StopListRoutine();
    if (engine::Node* holder = self->OptionsHolder()) {
        for (const auto& child : holder->Children()) engine::Destroy(child.get());
    }
    // Each menu starts without the version text, the fader and the action buttons, so an action
    // menu left open does not carry over to the next one.
    AppController::SetVersionShown(false);
    SetShown(self->optionsFader_.Get(), false);
    SetShown(self->actionButtons_.Get(), false);
}

// The editor takes its screen back once it exists; here the animations stop, the home grid goes and the
// shop closes, unless the menu picks an animation for the shop's upload.
void SettingsController::ClearOtherMenus(SETTINGSMENU targetMenu) {
    AnimationController::FreezeGlobalTimer();
    SetShown(AppController::_instance ? AppController::_instance->MainView() : nullptr, false);
    // The upload selection is entered from the shop and goes back to it, so clearing the shop here
    // would lose the screen to return to.
    if (targetMenu != CHANNEL_SELECTION_UPLOAD && ShopController::_instance) ShopController::ClearShop();
}

void SettingsController::PreviewOnHold(engine::Node& entry, const std::string& fileName) {
    SettingsLists::PreviewOnHold(entry, fileName);
}

// --- New channel ---

void SettingsController::SetupNewChannelPosition(int grid, int x, int y) {
    SettingsController* self = Instance("SetupNewChannelPosition");
    if (!self) return;
    // Kept on the instance, so the position outlasts the menu changes between choosing the app,
    // the icon and the banner; closing the settings does not reset it either.
    self->newChannelGrid = grid;
    self->newChannelX = x;
    self->newChannelY = y;
}

void SettingsController::OnAppSelection_CreateChannel(std::shared_ptr<AppInfo> appInfo) {
    SettingsController* self = Instance("OnAppSelection_CreateChannel");
    if (!self) return;
    // The app is kept until the later steps need it, or until back from the icon list drops it.
    // The menu moves on only after the popup's OK, which sets the kind to icon first so that the
    // selection starts with icons.
    self->newChannelApp = std::move(appInfo);
    PopupController::ShowPopup("popup.chooseicon", {.onOk = [] {
                                   if (!_instance) return;
                                   _instance->editorChannelType = CHANNELTYPE::ICON;
                                   SetNewMenu(CHANNEL_SELECTION_APP);
                               }});
}

// --- Management ---

void SettingsController::ClickedCreate() {
    // The management methods pass straight on to AnimationFileActions. They stay static and free
    // of arguments so that BindButtons can hook them to the action buttons by name.
    AnimationFileActions::ClickedCreate();
}

void SettingsController::ClickedImport() {
    AnimationFileActions::ClickedImport();
}

void SettingsController::ClickedExport() {
    AnimationFileActions::ClickedExport();
}

void SettingsController::ClickedDelete() {
    AnimationFileActions::ClickedDelete();
}

void SettingsController::ClickedClone() {
    AnimationFileActions::ClickedClone();
}

// The four OnSelected methods for editing, cloning, exporting and deleting share one signature
// because DrawAnimationList takes its pick as a plain function pointer; a lambda with captures
// would not convert to it.
void SettingsController::OnSelectedEditorChannel(ChannelAnimation& animation) {
    AnimationFileActions::OnSelectedEditorChannel(animation);
}

void SettingsController::OnSelectedCloneChannel(ChannelAnimation& animation) {
    AnimationFileActions::OnSelectedCloneChannel(animation);
}

void SettingsController::OnSelectedExportChannel(ChannelAnimation& animation) {
    AnimationFileActions::OnSelectedExportChannel(animation);
}

void SettingsController::OnSelectedDeleteChannel(ChannelAnimation& animation) {
    AnimationFileActions::OnSelectedDeleteChannel(animation);
}

void SettingsController::ImportPackage(const std::string& path) {
    AnimationFileActions::ImportPackage(path);
}

void SettingsController::ExportPackage(const ChannelAnimation& animation, const std::string& chosenPath) {
    AnimationFileActions::ExportPackage(animation, chosenPath);
}

}  // namespace quilby
