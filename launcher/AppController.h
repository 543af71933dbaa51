#pragma once

#include <map>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Node;
class ScrollRect;
template <class T>
class Tweener;
}  // namespace engine

namespace quilby {

class AppHandler;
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
    static inline AppController* _instance = nullptr;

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

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

private:
    static AppController* Instance(const char* operation);
    static int CellCount(const engine::Node& grid);
    static int CellIndex(int x, int y) { return x + 2 * y; }
    static bool IsChannelTile(const engine::Node& tile);
    engine::Routine _ChangeGrid(int grid, float duration);
    void RemoveGridsFrom(int count);
    void AddGridsUpTo(int count);
    void ClearHoverOn(int gridNumber);
    void MoveScrollTo(float position, float duration);
    float ScrollPositionOf(int grid) const;
    void WireArrows();
    void UpdateArrows();

    engine::Ref<engine::Node> gridHolder_;
    engine::Ref<engine::ScrollRect> scrollRect_;
    engine::Ref<ArrowController> leftArrow_;
    engine::Ref<ArrowController> rightArrow_;
    int defaultNumberOfGrids_ = 4;
    std::vector<engine::Ref<engine::Node>> grids_;
    int currentGrid_ = -1;
    bool isChangingGrid_ = false;
    bool isTransitioning_ = false;
    std::map<int, std::vector<engine::Ref<EmptyAppHandler>>> emptyChannels_;
    // The running page turn; a copy of the controller starts with none.
    struct Running {
        Running() = default;
        Running(const Running&) {}
        Running& operator=(const Running&) { return *this; }
        engine::RoutineHandle changeGrid;
        std::shared_ptr<engine::Tweener<float>> scroll;
    };
    Running running_;
};

}  // namespace quilby
