#include "launcher/AppController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "channels/AppHandler.h"
#include "channels/Channel.h"
#include "channels/EmptyAppHandler.h"
#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "launcher/ArrowController.h"
#include "launcher/CameraController.h"
#include "launcher/SingleInstance.h"

namespace quilby {

namespace {
constexpr float kRowHeight = 435;
constexpr const char* kPageTemplate = "Page";
constexpr const char* kEmptyTileTemplate = "EmptyTile";
constexpr const char* kChannelTileTemplate = "ChannelTile";
constexpr const char* kGridChild = "Grid";

const std::vector<engine::Ref<EmptyAppHandler>> kNoEmptyChannels;
}  // namespace

AppController* AppController::Instance(const char* operation) {
    return SingleInstance<AppController>::Require(operation);
}

void AppController::Awake() {
    if (!SingleInstance<AppController>::Claim(this)) return;
    if (!gridHolder_) engine::Log::Error("AppController has no grid holder for its pages");
    if (!scrollRect_) engine::Log::Error("AppController has no scroll view for its pages");
    WireArrows();
}

void AppController::Start() {
    RefreshGrids();
}

void AppController::OnDestroy() {
    if (!SingleInstance<AppController>::Release(this)) return;
    if (running_.scroll) running_.scroll->Kill();
    ArrowController::navigation.isBusy = nullptr;
    ArrowController::navigation.changeGrid = nullptr;
}

void AppController::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("gridHolder")) gridHolder_ = reader.NodeRef("gridHolder");
    if (reader.Has("scrollRect")) scrollRect_ = reader.ComponentRef<engine::ScrollRect>("scrollRect");
    if (reader.Has("leftArrow")) leftArrow_ = reader.ComponentRef<ArrowController>("leftArrow");
    if (reader.Has("rightArrow")) rightArrow_ = reader.ComponentRef<ArrowController>("rightArrow");
    defaultNumberOfGrids_ = std::max(1, reader.Int("defaultNumberOfGrids", defaultNumberOfGrids_));
}

void AppController::RemapReferences(const engine::CloneMap& map) {
    gridHolder_ = map.Remap(gridHolder_);
    scrollRect_ = map.Remap(scrollRect_);
    leftArrow_ = map.Remap(leftArrow_);
    rightArrow_ = map.Remap(rightArrow_);
}

// The arrows turn one page in half a second and wait while a page or the screen changes.
void AppController::WireArrows() {
    ArrowController::navigation.isBusy = [] { return IsBusy(); };
    ArrowController::navigation.changeGrid = [](bool forward) {
        if (!_instance) return;
        ChangeGrid(_instance->currentGrid_ + (forward ? 1 : -1), false, 0.5f);
    };
}

int AppController::maxAppsPerScreen() {
    return 2 * static_cast<int>(std::floor(CameraController::GetFixedHeight() / kRowHeight));
}

int AppController::GetNumberOfGrids() {
    int fallback = _instance ? _instance->defaultNumberOfGrids_ : 4;
    return std::max(1, engine::Prefs::GetInt(kNumberOfPagesKey, fallback));
}

engine::Node* AppController::Grid(int gridNumber) const {
    if (gridNumber < 0 || gridNumber >= GridCount()) return nullptr;
    return grids_[static_cast<std::size_t>(gridNumber)].Get();
}

engine::Node* AppController::GridContent(int gridNumber) const {
    engine::Node* page = Grid(gridNumber);
    return page ? page->Find(kGridChild) : nullptr;
}

const std::vector<engine::Ref<EmptyAppHandler>>& AppController::EmptyChannels(int gridNumber) const {
    auto it = emptyChannels_.find(gridNumber);
    return it == emptyChannels_.end() ? kNoEmptyChannels : it->second;
}

// Tiles waiting for their deferred destruction sit at the end and no longer count.
int AppController::CellCount(const engine::Node& grid) {
    return static_cast<int>(std::count_if(grid.Children().begin(), grid.Children().end(),
                                          [](const auto& child) { return !child->IsDestroyed(); }));
}

void AppController::RefreshGrids() {
    AppController* self = Instance("RefreshGrids");
    if (!self || !self->gridHolder_) return;
    int count = GetNumberOfGrids();
    self->RemoveGridsFrom(count);
    self->AddGridsUpTo(count);
    if (auto* rect = engine::RectTransform::Of(self->gridHolder_.Get()))
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    FillEmptySpaces();
    ChangeGrid(0, true, 0);
}

void AppController::RemoveGridsFrom(int count) {
    while (GridCount() > count) {
        int last = GridCount() - 1;
        if (engine::Node* page = Grid(last)) engine::Destroy(page);
        grids_.pop_back();
        emptyChannels_.erase(last);
    }
}

void AppController::AddGridsUpTo(int count) {
    while (GridCount() < count) {
        engine::Node* page = engine::Layouts::Instantiate(kHomeLayout, kPageTemplate, gridHolder_.Get());
        if (!page || !page->Find(kGridChild)) {
            engine::Log::Error(std::string("AppController: no page template with a \"Grid\" in ") +
                               kHomeLayout);
            if (page) engine::Destroy(page);
            return;
        }
        page->SetName("Page " + std::to_string(GridCount()));
        grids_.emplace_back(page);
    }
}

void AppController::FillEmptySpaces() {
    AppController* self = Instance("FillEmptySpaces");
    if (!self) return;
    for (int g = 0; g < self->GridCount(); ++g) {
        engine::Node* grid = self->GridContent(g);
        if (!grid) continue;
        for (int k = CellCount(*grid); k < maxAppsPerScreen(); ++k) SpawnEmptyChannel(g, k % 2, k / 2);
    }
}

void AppController::SpawnEmptyChannel(int gridNumber, int x, int y) {
    AppController* self = Instance("SpawnEmptyChannel");
    if (!self) return;
    engine::Node* grid = self->GridContent(gridNumber);
    if (!grid) {
        engine::Log::Error("AppController.SpawnEmptyChannel: there is no page " + std::to_string(gridNumber));
        return;
    }
    engine::Node* tile = engine::Layouts::Instantiate(kHomeLayout, kEmptyTileTemplate, grid);
    auto* handler = tile ? tile->GetComponent<EmptyAppHandler>() : nullptr;
    if (!handler) {
        engine::Log::Error(std::string("AppController: no empty tile template in ") + kHomeLayout);
        if (tile) engine::Destroy(tile);
        return;
    }
    tile->SetSiblingIndex(std::min(CellIndex(x, y), CellCount(*grid) - 1));
    handler->gridNumber = gridNumber;
    handler->xPosition = x;
    handler->yPosition = y;
    self->emptyChannels_[gridNumber].emplace_back(handler);
}

void AppController::DestroyEmptyChannel(int gridNumber, int x, int y) {
    AppController* self = Instance("DestroyEmptyChannel");
    if (!self) return;
    engine::Node* grid = self->GridContent(gridNumber);
    int index = CellIndex(x, y);
    if (!grid || index < 0 || index >= CellCount(*grid)) return;
    engine::Node* tile = grid->Child(index);
    tile->SetAsLastSibling();
    auto* handler = tile->GetComponent<EmptyAppHandler>();
    if (!handler) return;
    handler->StopAnimations();
    auto& list = self->emptyChannels_[gridNumber];
    std::erase_if(list, [handler](const engine::Ref<EmptyAppHandler>& ref) { return ref.Get() == handler; });
    engine::Destroy(tile);
}

bool AppController::IsChannelTile(const engine::Node& tile) {
    return !tile.IsDestroyed() && tile.GetComponent<AppHandler>();
}

AppHandler* AppController::InsertChannel(Channel& channel) {
    AppController* self = Instance("InsertChannel");
    if (!self) return nullptr;
    const std::string where = "Grid=" + std::to_string(channel.gridNumber) +
                              ", X=" + std::to_string(channel.xPosition) +
                              ", Y=" + std::to_string(channel.yPosition);
    engine::Node* grid = self->GridContent(channel.gridNumber);
    if (!grid) {
        engine::Log::Error("AppController.InsertChannel: there is no page for " + channel.info->name + " (" +
                           where + ")");
        return nullptr;
    }
    int cell = channel.CellIndex();
    int cells = CellCount(*grid);
    bool onThisScreen = cell >= 0 && cell < cells;
    if (onThisScreen && IsChannelTile(*grid->Child(cell))) {
        engine::Log::Info("There are 2 (or more!) channels in the position:\n" + where);
        return nullptr;
    }
    engine::Node* tile = engine::Layouts::Instantiate(kHomeLayout, kChannelTileTemplate, grid);
    auto* handler = tile ? tile->GetComponent<AppHandler>() : nullptr;
    if (!handler || !handler->Draw(channel)) {
        engine::Log::Error("AppController.InsertChannel: could not draw the tile of " + channel.info->name);
        if (tile) engine::Destroy(tile);
        return nullptr;
    }
    if (onThisScreen) {
        DestroyEmptyChannel(channel.gridNumber, channel.xPosition, channel.yPosition);
        tile->SetSiblingIndex(cell);
    }
    return handler;
}

bool AppController::IsTransitioning() {
    return _instance && _instance->isTransitioning_;
}

void AppController::SetTransitioning(bool transitioning) {
    if (AppController* self = Instance("SetTransitioning")) self->isTransitioning_ = transitioning;
}

bool AppController::IsBusy() {
    return _instance && (_instance->isChangingGrid_ || _instance->isTransitioning_);
}

float AppController::ScrollPositionOf(int grid) const {
    int pages = GridCount();
    return pages < 2 ? 0.0f : static_cast<float>(grid) / static_cast<float>(pages - 1);
}

void AppController::ChangeGrid(int grid, bool force, float duration) {
    AppController* self = Instance("ChangeGrid");
    if (!self) return;
    bool outside = grid < 0 || grid >= self->GridCount();
    if (!force && (outside || grid == self->currentGrid_)) return;
    if (self->running_.changeGrid) self->StopRoutine(self->running_.changeGrid);
    self->running_.changeGrid = self->StartRoutine(self->_ChangeGrid(grid, std::max(0.0f, duration)));
}

engine::Routine AppController::_ChangeGrid(int grid, float duration) {
    ClearHoverOn(currentGrid_);
    isChangingGrid_ = true;
    currentGrid_ = grid;
    MoveScrollTo(ScrollPositionOf(grid), duration);
    if (duration > 0) co_await engine::WaitForSeconds(duration);
    isChangingGrid_ = false;
    running_.changeGrid = {};
    UpdateArrows();
}

void AppController::ClearHoverOn(int gridNumber) {
    for (const auto& empty : EmptyChannels(gridNumber))
        if (EmptyAppHandler* handler = empty.Get()) handler->ClearHover();
}

void AppController::MoveScrollTo(float position, float duration) {
    if (running_.scroll) running_.scroll->Kill();
    running_.scroll.reset();
    engine::ScrollRect* scroll = scrollRect_.Get();
    if (!scroll) return;
    if (duration <= 0) {
        scroll->SetHorizontalNormalizedPosition(position);
        return;
    }
    engine::Ref<engine::ScrollRect> ref(scroll);
    running_.scroll = engine::Tweens::To([ref] { return ref ? ref->HorizontalNormalizedPosition() : 0.0f; },
                                         [ref](float value) {
                                             if (ref) ref->SetHorizontalNormalizedPosition(value);
                                         },
                                         position, duration);
    if (running_.scroll) running_.scroll->SetTarget(*scroll);
}

// The back arrow everywhere but on the first page, the forward one everywhere but on the last.
void AppController::UpdateArrows() {
    int last = GridCount() - 1;
    if (ArrowController* left = leftArrow_.Get()) currentGrid_ > 0 ? left->Show() : left->Hide();
    if (ArrowController* right = rightArrow_.Get()) currentGrid_ < last ? right->Show() : right->Hide();
}

void AppController::ShowArrows() {
    AppController* self = Instance("ShowArrows");
    if (!self) return;
    if (ArrowController* left = self->leftArrow_.Get(); left && self->currentGrid_ > 0) left->Show();
    if (ArrowController* right = self->rightArrow_.Get(); right && self->currentGrid_ < self->GridCount() - 1)
        right->Show();
}

void AppController::HideArrows() {
    AppController* self = Instance("HideArrows");
    if (!self) return;
    if (ArrowController* left = self->leftArrow_.Get()) left->Hide();
    if (ArrowController* right = self->rightArrow_.Get()) right->Hide();
}

}  // namespace quilby
