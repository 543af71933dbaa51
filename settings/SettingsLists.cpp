/*
 * Fills the settings screen's shared list with entries for animations or installed apps, and takes
 * a new channel from its icon to its banner and creation. Animation lists are read for the
 * controller's current editorChannelType and sorted by name; a click looks the animation up by
 * file name and hands it to the menu's callback. Lists behind a "retrieving" popup are built by a
 * routine on the controller, whose handle is kept so it can be stopped. Picks for a new channel
 * are stored on the controller until the final popup is confirmed.
 */
#include "settings/SettingsLists.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <utility>

#include "animations/ChannelAnimation.h"
#include "animations/PreviewController.h"
#include "channels/AppInfo.h"
#include "channels/ChannelController.h"
#include "channels/CultureOrder.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"
#include "settings/LongClickButton.h"
#include "settings/SettingsController.h"

namespace quilby {
namespace {

// Year/month/day in local time without leading zeros, as in 2023/7/4.
std::string ShortDate(DateTime time) {
    const std::time_t seconds =
        std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(time));
    std::tm local{};
    // A time that cannot be converted gives an empty string, so the entry is still drawn, with a
    // blank detail.
    if (!localtime_r(&seconds, &local)) return "";
    // tm counts years from 1900 and months from 0: a tm_year of 123, tm_mon of 6 and tm_mday of 4
    // become 2023/7/4.
    return std::to_string(local.tm_year + 1900) + "/" + std::to_string(local.tm_mon + 1) + "/" +
           std::to_string(local.tm_mday);
}

}  // namespace

void SettingsLists::Awake(SettingsController& settings) {
    // Settings() dereferences this pointer without a null test, so this has to run before a menu
    // is drawn. A copy starts with null and needs its own Awake.
    running_.settings = &settings;
}

void SettingsLists::StopListRoutine() {
    if (!running_.listRoutine) return;
    Settings().StopRoutine(running_.listRoutine);
    // Clearing the handle makes a second call return early. The routines clear it themselves when
    // they finish, so a set handle means a list is still pending.
    running_.listRoutine = {};
}

// Returns null when there is no holder or the template cannot be instantiated, so callers test the
// result. A template without one of the named texts or a button just goes without that part.
engine::Node* SettingsLists::SpawnEntry(const char* templateName, const std::string& name,
                                        const std::string& detail, std::function<void()> onClick) {
    engine::Node* holder = Settings().OptionsHolder();
    engine::Node* entry =
        holder ? engine::Layouts::Instantiate(SettingsController::kLayout, templateName, holder) : nullptr;
    if (!entry) return nullptr;
    if (auto* text = entry->Find<engine::Text>("Name")) text->SetText(name);
    if (auto* text = entry->Find<engine::Text>("Detail")) text->SetText(detail);
    if (auto* button = entry->GetComponent<engine::Button>()) {
        // An entry nothing can be done with does not look pressable.
        button->SetInteractable(static_cast<bool>(onClick));
        // The move leaves onClick unspecified, so the interactable state has to be taken from it
        // beforehand.
        if (onClick) button->onClick.AddListener(std::move(onClick));
    }
    return entry;
}

void SettingsLists::SetupChannelSelection_Editor(bool includeOnline, AnimationCallback action) {
    running_.listRoutine = Settings().StartRoutine(ChannelSelectionRoutine(includeOnline, std::move(action)));
}

// The action is taken by value so that it lives in the coroutine frame; a reference to the
// caller's argument would dangle after the wait.
engine::Routine SettingsLists::ChannelSelectionRoutine(bool includeOnline, AnimationCallback action) {
    PopupController::ShowPopup("popup.retrievinganimations", {.okButton = false});
    // Nothing after this wait suspends again, so a stop during it comes before the first entry is
    // spawned, never halfway through the list.
    co_await engine::WaitForSeconds(SettingsController::kRetrievingSeconds);
    SpawnAnimationList(includeOnline, action);
    PopupController::ClosePopup();
    running_.listRoutine = {};
}

// The kind is read at the moment of the call, so editorChannelType has to be set before the list
// is built. Names that compare equal keep the order they arrived in.
std::vector<AnimationBasicInfo> SettingsLists::SortedChannelInfo() const {
    std::vector<AnimationBasicInfo> infos =
        ChannelController::GetAllChannelInfo(Settings().editorChannelType);
    std::stable_sort(infos.begin(), infos.end(),
                     [](const AnimationBasicInfo& a, const AnimationBasicInfo& b) {
                         return CultureOrder::Less(a.animationName, b.animationName);
                     });
    return infos;
}

void SettingsLists::SpawnAnimationList(bool includeOnline, const AnimationCallback& action) {
    SettingsController::SetContentPivot(1);
    for (const AnimationBasicInfo& info : SortedChannelInfo()) {
        if (info.isOnline && !includeOnline) continue;
        SpawnChannelAnimation(info, action);
    }
}

void SettingsLists::SpawnChannelAnimation(const AnimationBasicInfo& info, const AnimationCallback& callback) {
    std::function<void()> onClick;
    if (callback) {
        // The file name is copied because info belongs to a list that is gone by the time of a
        // click. If no animation comes back, the click does nothing.
        onClick = [fileName = info.animationFileName, callback] {
            if (ChannelAnimation* animation =
                    ChannelController::GetOrLoadChannelAnimation(fileName, true, false))
                callback(*animation);
        };
    }
    engine::Node* entry = nullptr;
    if (info.isOnline) {
        const auto online = ChannelController::GetOnlineInfo(info.animationFileName, true, false);
        // Online entries show their author, blank when no online info is found; the others show
        // the date of their last edit.
        entry = SpawnEntry("OnlineAnimationEntry", info.animationName, online ? online->authorName : "",
                           std::move(onClick));
    } else {
        entry = SpawnEntry("AnimationEntry", info.animationName, ShortDate(info.animationLastEdited),
                           std::move(onClick));
    }
    if (entry) PreviewOnHold(*entry, info.animationFileName);
}

// Holding an entry shows its animation alone on the preview stage until the entry is let go.
void SettingsLists::PreviewOnHold(engine::Node& entry, const std::string& fileName) {
    auto* hold = entry.GetComponent<LongClickButton>();
    if (!hold) return;
    // The animation is looked up only once the hold fires, so drawing the list does not load it
    // for the preview.
    hold->onLongClick.AddListener([fileName] {
        if (ChannelAnimation* animation = ChannelController::GetOrLoadChannelAnimation(fileName, true, false))
            PreviewController::ShowDecoy(animation, false, false, false);
    });
    hold->onRelease.AddListener([] { PreviewController::HideDecoy(false); });
}

// Unlike the editor list, this one is drawn at once, without popup or wait, and does not filter
// out online animations.
void SettingsLists::SetupChannelSelection_App() {
    SettingsController::SetContentPivot(1);
    for (const AnimationBasicInfo& info : SortedChannelInfo())
        SpawnChannelAnimation(
            info, [this](ChannelAnimation& animation) { OnSelectedNewChannelAnimation(animation); });
}

// The kind of the picked animation decides the step: a banner completes the channel.
void SettingsLists::OnSelectedNewChannelAnimation(ChannelAnimation& animation) {
    if (animation.type == CHANNELTYPE::ICON) {
        // Only the address is kept, so the animation has to stay loaded until CreateNewChannel
        // receives it.
        Settings().newChannelIcon = &animation;
        PopupController::ShowPopup(
            "popup.choosebanner", {.onOk = [this] {
                // The kind has to change before the menu is set: the list is sorted from it when
                // drawn, and would otherwise offer icons again.
                Settings().editorChannelType = CHANNELTYPE::BANNER;
                SettingsController::SetNewMenu(SettingsController::CHANNEL_SELECTION_APP);
            }});
        return;
    }
    SettingsController& settings = Settings();
    settings.newChannelBanner = &animation;
    // The capture refers to the controller itself, not to the local name, so it holds after this
    // method returns. The stored picks are read when OK is pressed.
    PopupController::ShowPopup("popup.appdone", {.onOk = [&settings] {
                                   ChannelController::CreateNewChannel(
                                       settings.newChannelApp, settings.newChannelIcon,
                                       settings.newChannelBanner, settings.newChannelGrid,
                                       settings.newChannelX, settings.newChannelY);
                                   SettingsController::ExitSettings(true);
                               }});
}

void SettingsLists::SetupAppSelection() {
    SettingsController::SetContentPivot(1);
    if (!AppController::IsAppCountAccurate()) {
        running_.listRoutine = Settings().StartRoutine(RetrieveAppsRoutine());
        return;
    }
    // With an accurate count no routine runs, so a popup still showing is closed here, before the
    // entries appear.
    PopupController::ClosePopup();
    SpawnAllApps();
}

engine::Routine SettingsLists::RetrieveAppsRoutine() {
    PopupController::ShowPopup("popup.retrievingapps", {.okButton = false});
    co_await engine::WaitForSeconds(SettingsController::kRetrievingSeconds);
    // The search has to come before SpawnAllApps, which reads whatever Apps() holds at that
    // moment.
    AppController::FindAllApps();
    PopupController::ClosePopup();
    SpawnAllApps();
    running_.listRoutine = {};
}

void SettingsLists::SpawnAllApps() {
    for (const auto& app : AppController::Apps()) SpawnApp(app);
}

void SettingsLists::SpawnApp(const std::shared_ptr<AppInfo>& appInfo) {
    if (!appInfo) return;
    // The click handler holds its own shared_ptr, so the app info lives at least as long as the
    // handler.
    engine::Node* entry =
        SpawnEntry("AppEntry", appInfo->name, "", [appInfo] { SettingsController::OnSelectedApp(appInfo); });
    if (auto* icon = entry ? entry->Find<engine::Image>("Icon") : nullptr) icon->SetTexture(appInfo->Icon());
}

}  // namespace quilby
