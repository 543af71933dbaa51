#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "launcher/ChannelLift.h"
#include "launcher/InstalledApps.h"

namespace engine {
class Node;
class RectTransform;
class ScrollRect;
class Text;
template <class T>
class Tweener;
}  // namespace engine

namespace quilby {

class AppHandler;
class AppInfo;
class ArrowController;
class Channel;
class EmptyAppHandler;

// The home grid: a row of pages side by side in a horizontal scroll view, each a two-column grid of
// tiles (child i of a page's "Grid" sits in column i mod 2, row i div 2). It keeps every free cell
// filled with an empty tile, places channel tiles and turns the pages with the arrows.
class AppController : public engine::ComponentOf<AppController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "AppController";
    static constexpr const char* kHomeLayout = "layouts/home.json";
    static constexpr const char* kNumberOfPagesKey = "NumberOfPages";
    static constexpr int kMaxNumberOfGrids = 20;
    static constexpr const char* kFirstTimeOpeningKey = "FirstTimeOpening";
    static constexpr const char* kMessagingAppKey = "messaging_app";
    static constexpr const char* kScaleKey = "Scale";
    static constexpr const char* kFullScreenKey = "FullScreen";
    static constexpr int kMaxFrameRate = 144;
    static inline AppController* _instance = nullptr;

    // Start-up's last step: the icons and the music start over, and the first run greets the user.
    static void StartMainMenu();
    // The home screen is up, no fade runs and the start screen is gone.
    static bool IsInMainMenu();
    // Storage simulates a first run, or "FirstTimeOpening" is still 1.
    static bool IsFirstLoad();
    // The home screen replaces the start screen.
    static void ShowHomeScreen();
    // Desktop window sizing from "Scale" and "FullScreen"; nothing on a phone or without a window.
    static void RefreshScale();
    // This build declares itself a home-screen app to the phone (a layout setting, false by default).
    static bool IsLauncherBuild();
    // The version label shows only where the settings ask for it.
    static void SetVersionShown(bool shown);

    // Moving a channel (see ChannelLift).
    static bool IsLiftingChannel();
    static void LiftChannel(AppHandler& appHandler);
    static void LayDownChannel();

    // The installed apps (see InstalledApps).
    static void FindAllApps();
    static std::shared_ptr<AppInfo> GetAppInfo(const std::string& packageName);
    static bool IsAppCountAccurate();
    static const std::vector<std::shared_ptr<AppInfo>>& Apps();

    // The messages button beside the clock.
    static void OnClickMessages();
    static void OnHoldMessages();

    // Two tiles a row, as many rows of 435 units as the screen's height holds.
    static int maxAppsPerScreen();
    // The "NumberOfPages" preference, or the default when it is not set.
    static int GetNumberOfGrids();
    // Pages to match GetNumberOfGrids(), free cells filled, page 0 shown at once.
    static void RefreshGrids();
    static void FillEmptySpaces();
    static void SpawnEmptyChannel(int gridNumber, int x, int y);
    static void DestroyEmptyChannel(int gridNumber, int x, int y);
    // Puts the channel's tile on its cell, or after the page's last tile when its row is beyond this
    // screen's. Null (logged) when the page is missing, the cell holds another channel or the tile
    // cannot draw it.
    static AppHandler* InsertChannel(Channel& channel);
    // Turns to a page over duration seconds; unless forced, a page out of range or already shown is
    // refused.
    static void ChangeGrid(int grid, bool force, float duration);
    static void ShowArrows();
    static void HideArrows();
    static bool IsTransitioning();
    static void SetTransitioning(bool transitioning);
    // A page change or a full-screen transition is under way.
    static bool IsBusy();

    int CurrentGrid() const { return currentGrid_; }
    bool IsChangingGrid() const { return isChangingGrid_; }
    int GridCount() const { return static_cast<int>(grids_.size()); }
    // Page g's object, or null.
    engine::Node* Grid(int gridNumber) const;
    // The tiles' parent of page g ("Grid"), or null.
    engine::Node* GridContent(int gridNumber) const;
    // The empty tiles of page g; an empty list for a page without any.
    const std::vector<engine::Ref<EmptyAppHandler>>& EmptyChannels(int gridNumber) const;
    engine::ScrollRect* Scroll() const { return scrollRect_.Get(); }
    // The opened-channel view, for the channel controller.
    engine::Node* ChannelView() const { return channelView_.Get(); }
    engine::Node* MainView() const { return mainView_.Get(); }
    ArrowController* LeftArrow() const { return leftArrow_.Get(); }
    ArrowController* RightArrow() const { return rightArrow_.Get(); }
    const ChannelLift& Lift() const { return lift_; }
    float Scale() const { return scale_; }
    // Page g's empty tiles light no more.
    void ClearHoverOn(int gridNumber);

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void Start() override;
    void Update() override;
    void OnDestroy() override;

private:
    static AppController* Instance(const char* operation);
    static int CellCount(const engine::Node& grid);
    static int CellIndex(int x, int y) { return x + 2 * y; }
    engine::Routine ChangeGridRoutine(int grid, float duration);
    static void FitRowsIn(engine::Node& grid);
    static float NaturalCellHeight();
    void FollowScreenShape();
    void RemoveGridsFrom(int count);
    void AddGridsUpTo(int count);
    void MoveScrollTo(float position, float duration);
    float ScrollPositionOf(int grid) const;
    void WireArrows();
    void WireSwipes();
    void UpdateArrows();
    void SetUpDisplay();
    static int DisplayRefreshRate();
    void SetUpScreens();
    void FitCanvasToScreen();
    void ShowVersion();
    engine::Routine LaunchMessagingAppRoutine(std::string package);

    engine::Ref<engine::Node> gridHolder_;
    engine::Ref<engine::ScrollRect> scrollRect_;
    engine::Ref<ArrowController> leftArrow_;
    engine::Ref<ArrowController> rightArrow_;
    engine::Ref<engine::Text> versionText_;
    engine::Ref<engine::Node> mainView_;
    engine::Ref<engine::Node> warningView_;
    engine::Ref<engine::Node> channelView_;
    engine::Ref<engine::RectTransform> gameCanvas_;
    int defaultNumberOfGrids_ = 4;
    bool isLauncherBuild_ = false;
    std::vector<engine::Ref<engine::Node>> grids_;
    int currentGrid_ = -1;
    bool isChangingGrid_ = false;
    bool isTransitioning_ = false;
    std::map<int, std::vector<engine::Ref<EmptyAppHandler>>> emptyChannels_;
    InstalledApps apps_;
    ChannelLift lift_;
    float scale_ = 1;
    // The design height the screens and pages were last laid out for.
    float shapeHeight_ = -1;
    // The running page turn; a copy of the controller starts with none.
    struct Running {
        engine::RoutineHandle changeGrid;
        std::shared_ptr<engine::Tweener<float>> scroll;
    };
    engine::FreshOnCopy<Running> running_;
};

}  // namespace quilby
