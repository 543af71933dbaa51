#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimationBasicInfo.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Routine.h"

namespace engine {
class Node;
}  // namespace engine

namespace quilby {

class AppInfo;
class ChannelAnimation;
class SettingsController;

// The list menus of the settings mode, drawn as entries into the shared list: the user's animations of
// the current kind, the icon and banner a new channel picks from, and the installed apps. The settings
// controller owns it and runs its routines; a new menu stops the one building the shown list.
class SettingsLists {
public:
    using AnimationCallback = std::function<void(ChannelAnimation&)>;

    // From the owner's Awake: the owner becomes the behaviour the lists' routines run on.
    void Awake(SettingsController& settings);
    void StopListRoutine();

    void SetupChannelSelection_Editor(bool includeOnline, AnimationCallback action);
    void SetupChannelSelection_App();
    void SetupAppSelection();
    static void PreviewOnHold(engine::Node& entry, const std::string& fileName);

private:
    SettingsController& Settings() const { return *running_.settings; }
    engine::Routine ChannelSelectionRoutine(bool includeOnline, AnimationCallback action);
    std::vector<AnimationBasicInfo> SortedChannelInfo() const;
    void SpawnAnimationList(bool includeOnline, const AnimationCallback& action);
    void OnSelectedNewChannelAnimation(ChannelAnimation& animation);
    engine::Routine RetrieveAppsRoutine();
    void SpawnAllApps();
    void SpawnApp(const std::shared_ptr<AppInfo>& appInfo);
    void SpawnChannelAnimation(const AnimationBasicInfo& info, const AnimationCallback& callback);
    engine::Node* SpawnEntry(const char* templateName, const std::string& name, const std::string& detail,
                             std::function<void()> onClick);

    // What a copy does not take over: it starts with no owner and no list being built.
    struct Running {
        // The controller whose member these lists are, from its Awake: they cannot outlive it.
        SettingsController* settings = nullptr;
        engine::RoutineHandle listRoutine;
    };
    engine::FreshOnCopy<Running> running_;
};

}  // namespace quilby
