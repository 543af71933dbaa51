#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimationBasicInfo.h"
#include "animations/ChannelType.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "settings/SettingsLists.h"

namespace engine {
class Button;
class Image;
class Node;
class RectTransform;
class Text;
class Texture;
}  // namespace engine

namespace quilby {

class AppInfo;
class ChannelAnimation;

// The full-screen settings mode: a small state machine of menus drawn into one shared screen (title,
// back button, an optional create button, one of four button panels or the scrolling list, and a
// background). Entering and leaving cross-fade over the home grid; moving between menus is immediate.
// It also runs the management of the user's animations and the three-step making of a new channel. Its
// list menus are drawn by SettingsLists, the actions on the packages done by AnimationFileActions.
class SettingsController : public engine::ComponentOf<SettingsController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "SettingsController";
    static inline SettingsController* _instance = nullptr;
    static constexpr const char* kLayout = "layouts/settings.json";
    static constexpr const char* kHelpAddressDefault = "https://quilby.app/help";

    enum SETTINGSMENU {
        GENERAL = 0,
        PREFERENCES = 1,
        PREFERENCES_WIIMOTE = 2,
        ANIMATIONS = 3,
        EDITOR_CHANNELTYPE = 4,
        CHANNEL_SELECTION_EDITOR = 5,
        CHANNEL_SELECTION_CLONE = 6,
        CHANNEL_SELECTION_EXPORT = 7,
        CHANNEL_SELECTION_UPLOAD = 8,
        CHANNEL_SELECTION_DELETE = 9,
        CHANNEL_SELECTION_APP = 10,
        APP_SELECTION = 11,
        APP_LAUNCH = 12,
    };

    using AppCallback = std::function<void(std::shared_ptr<AppInfo>)>;
    using AnimationCallback = std::function<void(ChannelAnimation&)>;

    // The cross-fade: the screen is covered from kFadeSeconds on, the menu drawn at kSwapSeconds and the
    // transition over at twice that.
    static constexpr float kFadeSeconds = 1;
    static constexpr float kSwapSeconds = 1.5f;
    static constexpr float kQuickFadeInSeconds = 0.2f;
    static constexpr float kQuickHoldSeconds = 0.1f;
    static constexpr float kQuickFadeOutSeconds = 0.2f;
    static constexpr float kQuickSwapSeconds = 0.25f;
    static constexpr float kRetrievingSeconds = 1;
    static constexpr float kFileActionDelaySeconds = 0.1f;

    // Entering and leaving.
    static void OpenSettings(SETTINGSMENU targetMenu = GENERAL);
    static void ExitSettings(bool toMainMenu);
    static void OpenAppSelection(AppCallback onClickedApp);
    static void OnHoldQuilbyMenu();
    static void OnSelectedApp(const std::shared_ptr<AppInfo>& appInfo);
    static void OpenHelp();
    // The settings screen is up.
    static bool IsOpen();

    // Moving between menus.
    static void SetNewMenu(SETTINGSMENU newMenu);
    static void OnClickedAnimations();
    static void OnSelectedSettings();
    static void OnSelectedEditor();
    static void OnSelectedIcon();
    static void OnSelectedBanner();
    static void ClickedMore();
    static void ClickedCreate();
    static void ClickedImport();
    static void ClickedExport();
    static void ClickedDelete();
    static void ClickedClone();

    // What picking an animation does in each list menu.
    static void OnSelectedEditorChannel(ChannelAnimation& animation);
    static void OnSelectedCloneChannel(ChannelAnimation& animation);
    static void OnSelectedExportChannel(ChannelAnimation& animation);
    static void OnSelectedDeleteChannel(ChannelAnimation& animation);

    // The package file picked for import (after the picker has answered), and the file chosen to export
    // into: the package goes into that path's folder under its own file name.
    static void ImportPackage(const std::string& path);
    static void ExportPackage(const ChannelAnimation& animation, const std::string& chosenPath);

    // New channel: the held cell, then the app selection's callback that starts the icon and banner choice.
    static void SetupNewChannelPosition(int grid, int x, int y);
    static void OnAppSelection_CreateChannel(std::shared_ptr<AppInfo> appInfo);
    // The messages button's choice: the picked app becomes "messaging_app".
    static void OpenMessagingAppSelection();
    // The phone's choice of home app when this build is one, else the offer to download one.
    static void ChangeLauncher();

    // Screen helpers.
    static void SetTitle(const std::string& id);
    static void SetButtonCallback(engine::Button* button, std::function<void()> action);
    static void SetContentPivot(float pivot);
    static void SpawnVoid(float height);
    static void ClearActiveList();
    static void ClearOtherMenus(SETTINGSMENU targetMenu);

    std::string helpAddress = kHelpAddressDefault;
    std::string releaseAddress;

    SETTINGSMENU CurrentMenu() const { return currentMenu_; }
    CHANNELTYPE editorChannelType = CHANNELTYPE::ICON;
    AppCallback onClickedApp;
    std::shared_ptr<AppInfo> newChannelApp;
    ChannelAnimation* newChannelIcon = nullptr;
    ChannelAnimation* newChannelBanner = nullptr;
    int newChannelGrid = 0;
    int newChannelX = 0;
    int newChannelY = 0;

    engine::Node* SettingsView() const { return settingsView_.Get(); }
    engine::Node* OptionsHolder() const;
    static void PreviewOnHold(engine::Node& entry, const std::string& fileName);

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    enum class Panel { None, General, Animations, ChannelType, Selection };
    enum class Background { Dark, Light };

    static SettingsController* Instance(const char* operation);
    void BindButtons();
    void BindButton(engine::Node* panel, const char* name, std::function<void()> action);
    void ShowPanel(Panel panel);
    void SetBackgroundColor(const std::shared_ptr<engine::Texture>& texture);
    void DrawMenu(SETTINGSMENU menu);
    void DrawFrame(const std::string& titleId, Panel panel, Background background, std::function<void()> back,
                   std::function<void()> create);
    void DrawAnimationList(std::function<void()> create, void (*pick)(ChannelAnimation&));
    std::string ListTitle() const;
    engine::Routine OpenRoutine(SETTINGSMENU targetMenu);
    engine::Routine ExitRoutine(bool toMainMenu);
    engine::Routine QuickLaunchRoutine();
    void CloseSettingsScreen();
    static void BringBackHomeGrid();
    static void LaunchPickedApp(const std::shared_ptr<AppInfo>& appInfo);

    engine::Ref<engine::Node> settingsView_;
    engine::Ref<engine::Node> generalButtons_;
    engine::Ref<engine::Node> animationButtons_;
    engine::Ref<engine::Node> channelTypeSelection_;
    engine::Ref<engine::Node> selectionMenu_;
    engine::Ref<engine::RectTransform> optionsHolder_;
    engine::Ref<engine::Image> background_;
    engine::Ref<engine::Button> backButton_;
    engine::Ref<engine::Button> createButton_;
    engine::Ref<engine::Text> title_;
    engine::Ref<engine::Node> optionsFader_;
    engine::Ref<engine::Node> actionButtons_;
    engine::Ref<engine::Button> quilbyMenuButton_;
    std::shared_ptr<engine::Texture> backgroundBlack_;
    std::shared_ptr<engine::Texture> backgroundWhite_;
    SETTINGSMENU currentMenu_ = GENERAL;
    SettingsLists lists_;
};

}  // namespace quilby
