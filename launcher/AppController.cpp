/*
 * Builds and runs the home screen: it sizes the desktop window, creates the pages, fills their
 * cells with tiles and turns the pages. Awake claims the single instance and hands the arrows and
 * the swipe code their callbacks; Start then builds the pages, and Update refits them when the
 * screen's shape changes. Most entry points are static and do nothing when there is no controller.
 * A tile's cell is its index among its page's children, so adding or removing a tile has to keep
 * the children in cell order. The page turn is a routine paired with a scroll tween, and a new
 * turn replaces both.
 */
#include "launcher/AppController.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "animations/AnimationController.h"
#include "animations/StaticUtils.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/EmptyAppHandler.h"
#include "channels/SaveManager.h"
#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/runtime/Engine.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "launcher/AndroidLinker.h"
#include "launcher/ArrowController.h"
#include "launcher/AudioController.h"
#include "launcher/CameraController.h"
#include "launcher/FadeController.h"
#include "launcher/PageCountChange.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"
#include "launcher/SwipeController.h"
#include "settings/SettingsController.h"

namespace quilby {

namespace {
constexpr float kRowHeight = 435;
constexpr const char* kPageTemplate = "Page";
constexpr const char* kEmptyTileTemplate = "EmptyTile";
constexpr const char* kChannelTileTemplate = "ChannelTile";
constexpr const char* kGridChild = "Grid";
constexpr const char* kTileButton = "Mask/Click";
constexpr const char* kVersionPrefix = "Quilby v";
constexpr float kPopupExtraSize = 300;
// The messages button's launch: the screen covers, the app starts under the cover, then it lifts.
constexpr float kMessagesFadeInSeconds = 1.0f;
// Longer than the fade in, so the screen is fully covered 0.2 seconds before the app starts.
constexpr float kMessagesLaunchDelay = 1.2f;
constexpr float kMessagesUncoverDelay = 0.25f;
constexpr float kMessagesFadeOutSeconds = 0.1f;
// The desktop window's size at scale 1, and how much of the display it may take.
constexpr float kWindowWidth = 450;
constexpr float kWindowHeight = 800;
constexpr float kDisplayFit = 0.975f;
constexpr float kDisplayShare = 0.95f;

// Lets EmptyChannels return a reference for a page that has no list.
const std::vector<engine::Ref<EmptyAppHandler>> kNoEmptyChannels;
}  // namespace

AppController* AppController::Instance(const char* operation) {
    return SingleInstance<AppController>::Require(operation);
}

// The claim comes first because SetUpDisplay reaches RefreshScale, which looks the instance up. An
// object whose claim fails returns before wiring anything, so it does not replace the callbacks of
// the controller in charge.
void AppController::Awake() {
    if (!SingleInstance<AppController>::Claim(this)) return;
    if (!gridHolder_) engine::Log::Error("AppController has no grid holder for its pages");
    if (!scrollRect_) engine::Log::Error("AppController has no scroll view for its pages");
    // The window gets its size before the canvas is fitted to the height; a shape that changes
    // later is picked up by FollowScreenShape.
    SetUpDisplay();
    SetUpScreens();
    lift_.Awake(*this);
    WireArrows();
    WireSwipes();
}

// Before the first frame: the grid is built, the icons wait for the home screen, and the version shows.
void AppController::Start() {
    RefreshGrids();
    AnimationController::FreezeGlobalTimer();
    ShowVersion();
    AndroidLinker::CheckPackagesPerm();
    engine::Log::Info("Loaded Quilby!");
}

// Only the object that held the instance cleans up; another one going away must not clear
// callbacks still in use. They are emptied here so that the arrows and swipes stop asking a
// controller that is gone.
void AppController::OnDestroy() {
    if (!SingleInstance<AppController>::Release(this)) return;
    if (running_.scroll) running_.scroll->Kill();
    lift_.OnDestroy();
    ArrowController::navigation.isBusy = nullptr;
    ArrowController::navigation.changeGrid = nullptr;
    SwipeController::gate.isInMainMenu = nullptr;
    SwipeController::gate.isLiftingChannel = nullptr;
}

// A property the layout leaves out keeps its current value.
void AppController::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("gridHolder")) gridHolder_ = reader.NodeRef("gridHolder");
    if (reader.Has("scrollRect")) scrollRect_ = reader.ComponentRef<engine::ScrollRect>("scrollRect");
    if (reader.Has("leftArrow")) leftArrow_ = reader.ComponentRef<ArrowController>("leftArrow");
    if (reader.Has("rightArrow")) rightArrow_ = reader.ComponentRef<ArrowController>("rightArrow");
    if (reader.Has("versionText")) versionText_ = reader.ComponentRef<engine::Text>("versionText");
    if (reader.Has("mainView")) mainView_ = reader.NodeRef("mainView");
    if (reader.Has("warningView")) warningView_ = reader.NodeRef("warningView");
    if (reader.Has("channelView")) channelView_ = reader.NodeRef("channelView");
    if (reader.Has("gameCanvas")) gameCanvas_ = reader.ComponentRef<engine::RectTransform>("gameCanvas");
    lift_.ReadProperties(reader);
    apps_.ReadProperties(reader);
    // At least one page, whatever the layout says, since this is the fallback for the page count.
    defaultNumberOfGrids_ = std::max(1, reader.Int("defaultNumberOfGrids", defaultNumberOfGrids_));
    isLauncherBuild_ = reader.Bool("isLauncherBuild", isLauncherBuild_);
}

// Without this, a cloned controller would go on using the nodes and components of the one it was
// copied from.
void AppController::RemapReferences(const engine::CloneMap& map) {
    gridHolder_ = map.Remap(gridHolder_);
    scrollRect_ = map.Remap(scrollRect_);
    leftArrow_ = map.Remap(leftArrow_);
    rightArrow_ = map.Remap(rightArrow_);
    versionText_ = map.Remap(versionText_);
    mainView_ = map.Remap(mainView_);
    warningView_ = map.Remap(warningView_);
    channelView_ = map.Remap(channelView_);
    gameCanvas_ = map.Remap(gameCanvas_);
    lift_.RemapReferences(map);
}

// The frame rate follows the display up to 144 frames a second; a phone's drag threshold grows with its
// screen's density so that a finger resting on a tile still taps it.
void AppController::SetUpDisplay() {
    engine::Time::SetVSync(true);
    engine::Time::SetTargetFrameRate(std::min(DisplayRefreshRate(), kMaxFrameRate));
    RefreshScale();
    if (!engine::Platform::IsPhone()) return;
    engine::EventSystem& events = engine::EventSystem::Current();
    int threshold = events.DragThreshold();
    // The threshold is taken as meant for 160 dots per inch: 10 becomes 30 at 480 dpi. At 120 dpi
    // the formula gives 7, and the maximum keeps 10, so the threshold is never lowered.
    events.SetDragThreshold(std::max(
        threshold, static_cast<int>(engine::Screen::Dpi() * static_cast<float>(threshold) / 160.0f)));
}

// The display's refresh rate, or the engine's current target where there is no display to ask.
int AppController::DisplayRefreshRate() {
    return engine::Window::DisplayRefreshRate().value_or(engine::Time::TargetFrameRate());
}

// The start screen is switched on here, which keeps IsInMainMenu false until ShowHomeScreen
// switches it off.
void AppController::SetUpScreens() {
    if (engine::Node* warning = warningView_.Get()) warning->SetActive(true);
    FitCanvasToScreen();
}

void AppController::ShowVersion() {
    if (engine::Text* text = versionText_.Get()) text->SetText(std::string(kVersionPrefix) + QUILBY_VERSION);
}

bool AppController::IsLauncherBuild() {
    return _instance && _instance->isLauncherBuild_;
}

void AppController::SetVersionShown(bool shown) {
    if (engine::Text* text = _instance ? _instance->versionText_.Get() : nullptr)
        text->GetNode()->SetActive(shown);
}

// Reads the wanted scale, lowers it if the window would not fit the display, applies it and stores
// the result. Full screen, or a display of unknown size, skips the fitting and uses the scale as
// it is.
void AppController::RefreshScale() {
    AppController* self = Instance("RefreshScale");
    if (!self || (engine::Platform::IsPhone() && !engine::Platform::IsDevelopment())) return;
    engine::Engine* engine = engine::Engine::Instance();
    engine::Window* window = engine ? engine->GetWindow() : nullptr;
    if (!window || window->Headless()) return;
    float scale = engine::Prefs::GetFloat(kScaleKey, 1);
    // Written as a negation so that a stored NaN falls back to 1 too; a test for scale <= 0 would
    // let it through.
    if (!(scale > 0)) scale = 1;
    bool fullScreen = StaticUtils::GetSettingBoolean(kFullScreenKey, 0);
    const auto display = engine::Window::DisplaySize();
    if (!fullScreen && display) {
        // On a display 1080 high, scale 1.5 asks for 1200, more than 1080 * 0.975 = 1053, so the
        // scale becomes 1080 / 800 * 0.95 = 1.2825 and the window about 577 by 1026. The share is
        // smaller than the fit limit, so a window already shrunk passes this check next time and
        // does not shrink again.
        if (static_cast<float>(display->y) * kDisplayFit < std::floor(kWindowHeight * scale))
            scale = static_cast<float>(display->y) / kWindowHeight * kDisplayShare;
        else if (static_cast<float>(display->x) * kDisplayFit < std::floor(kWindowWidth * scale))
            scale = static_cast<float>(display->x) / kWindowWidth * kDisplayShare;
    }
    self->scale_ = scale;
    window->SetFullScreen(fullScreen);
    window->Resize(static_cast<int>(kWindowWidth * scale), static_cast<int>(kWindowHeight * scale));
    // The fitted scale replaces the preference, so a value lowered for a small display stays
    // lowered when a larger one is used later.
    engine::Prefs::SetFloat(kScaleKey, scale);
}

void AppController::StartMainMenu() {
    AnimationController::RestartIconAnimations();
    AudioController::PlayBackgroundAudio();
    // From here on only a first run continues; the icons and the music above start over every
    // time.
    if (!IsFirstLoad()) return;
    // A first run that could not copy every default stays one, so the next start copies what is missing.
    if (!SaveManager::_instance || !SaveManager::_instance->defaultsMissing) {
        engine::Prefs::SetInt(kFirstTimeOpeningKey, 0);
        engine::Prefs::Save();
    }
    PopupController::ShowPopup("popup.welcome", {.extraSize = kPopupExtraSize});
}

// A missing home view counts as not shown, while a missing start screen counts as gone, so a
// layout without a start screen still reaches the main menu.
bool AppController::IsInMainMenu() {
    if (!_instance) return false;
    engine::Node* main = _instance->mainView_.Get();
    engine::Node* warning = _instance->warningView_.Get();
    bool homeUp = main && main->ActiveInHierarchy();
    bool startScreenGone = !warning || !warning->ActiveInHierarchy();
    return homeUp && startScreenGone && !FadeController::IsFading();
}

// The simulation switch wins over the preference, so with it on the welcome comes back even after
// StartMainMenu has cleared the flag. A preference never written counts as a first run.
bool AppController::IsFirstLoad() {
    if (SaveManager::_instance && SaveManager::_instance->simulateFirstLoad) return true;
    return StaticUtils::GetSettingBoolean(kFirstTimeOpeningKey, 1);
}

void AppController::ShowHomeScreen() {
    AppController* self = Instance("ShowHomeScreen");
    if (!self) return;
    if (engine::Node* main = self->mainView_.Get()) main->SetActive(true);
    if (engine::Node* warning = self->warningView_.Get()) warning->SetActive(false);
}

// The callbacks capture nothing and ask the static functions each time, so they hold no pointer to
// this controller.
void AppController::WireSwipes() {
    SwipeController::gate.isInMainMenu = [] { return IsInMainMenu(); };
    SwipeController::gate.isLiftingChannel = [] { return IsLiftingChannel(); };
}

// The arrows turn one page in half a second and wait while a page or the screen changes.
void AppController::WireArrows() {
    ArrowController::navigation.isBusy = [] { return IsBusy(); };
    // The turn is not forced, so going forward from the last page or back from the first is
    // refused by ChangeGrid; the pages do not wrap around.
    ArrowController::navigation.changeGrid = [](bool forward) {
        if (!_instance) return;
        ChangeGrid(_instance->currentGrid_ + (forward ? 1 : -1), false, 0.5f);
    };
}

// A design height of 1920 holds floor(1920 / 435) = 4 rows, so 8 tiles. The result changes with
// the window's shape and is 0 below a height of 435, so callers must not divide by the row count
// unchecked.
int AppController::maxAppsPerScreen() {
    return 2 * static_cast<int>(std::floor(CameraController::GetFixedHeight() / kRowHeight));
}

// The layout's own default passes through the same limits: a stored 0 gives 1 page, and 500 gives
// 20.
int AppController::GetNumberOfGrids() {
    int fallback = _instance ? _instance->defaultNumberOfGrids_ : 4;
    // The settings offer up to 20; a larger number in a damaged preference file would build pages for ever.
    return std::clamp(engine::Prefs::GetInt(kNumberOfPagesKey, fallback), 1, kMaxNumberOfGrids);
}

// Null for a number out of range and also for a page whose node no longer exists, so callers check
// the result even inside a loop over GridCount.
engine::Node* AppController::Grid(int gridNumber) const {
    if (gridNumber < 0 || gridNumber >= GridCount()) return nullptr;
    return grids_[static_cast<std::size_t>(gridNumber)].Get();
}

engine::Node* AppController::GridContent(int gridNumber) const {
    engine::Node* page = Grid(gridNumber);
    return page ? page->Find(kGridChild) : nullptr;
}

// Looks the page up without adding an entry. The reference is to the live list, which
// DestroyEmptyChannel and SpawnEmptyChannel change, so do not call either while iterating over it.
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
    // Runs while the pages about to go still exist; RemoveGridsFrom destroys them next.
    PageCountChange::LeaveRemovedPages(count);
    self->RemoveGridsFrom(count);
    self->AddGridsUpTo(count);
    // FitRowsIn divides up the measured height of each grid, so the layout has to be worked out
    // before the loop below reads it.
    if (auto* rect = engine::RectTransform::Of(self->gridHolder_.Get()))
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    for (int g = 0; g < self->GridCount(); ++g)
        if (engine::Node* grid = self->GridContent(g)) FitRowsIn(*grid);
    // Empty tiles come before the channels, because InsertChannel puts a tile on its cell only
    // when the page already has that many tiles.
    FillEmptySpaces();
    PageCountChange::PlaceChannels(count);
    // Forced, because page 0 may already be the current one while its scroll position and the
    // arrows still have to match the new page count.
    ChangeGrid(0, true, 0);
}

// A page has a row for every 435 units of screen height, but on some screen shapes the room between the
// top and the clock bar is less than that many rows of full tiles: the rows get shorter rather than run
// into the clock.
void AppController::FitRowsIn(engine::Node& grid) {
    auto* layout = grid.GetComponent<engine::GridLayoutGroup>();
    const engine::RectTransform* rect = engine::RectTransform::Of(&grid);
    const int rows = maxAppsPerScreen() / 2;
    if (!layout || !rect || rows <= 0) return;
    // With 4 rows in a grid 1700 high and a spacing of 20, each row gets (1700 - 3 * 20) / 4 =
    // 410. The clamp below keeps that if the template's height is 435, and stops at 435 when there
    // is more room. Its lower bound of 1 keeps cells positive in a grid without height, and
    // std::clamp needs the template's height to be no less than that.
    const float room =
        (rect->Size().y - layout->Spacing().y * static_cast<float>(rows - 1)) / static_cast<float>(rows);
    const glm::vec2 cell = layout->CellSize();
    layout->SetCellSize({cell.x, std::clamp(room, 1.0f, NaturalCellHeight())});
}

void AppController::FitCanvasToScreen() {
    // Recorded even when there is no canvas; otherwise FollowScreenShape would see a change on
    // every frame.
    shapeHeight_ = CameraController::GetFixedHeight();
    if (engine::RectTransform* canvas = gameCanvas_.Get())
        canvas->SetSizeDelta({engine::Screen::kDesignWidth, shapeHeight_});
}

// The row height of the page template, which short screens shrink and taller ones give back.
float AppController::NaturalCellHeight() {
    // Read from the template and not from a page, whose own cell height FitRowsIn may already have
    // reduced.
    const engine::Node* page = engine::Layouts::Template(kHomeLayout, kPageTemplate);
    const engine::Node* grid = page ? page->Find(kGridChild) : nullptr;
    const auto* layout = grid ? grid->GetComponent<engine::GridLayoutGroup>() : nullptr;
    // Without a template there is no upper limit, and the rows take all the room.
    return layout ? layout->CellSize().y : std::numeric_limits<float>::max();
}

void AppController::RemoveGridsFrom(int count) {
    while (GridCount() > count) {
        int last = GridCount() - 1;
        if (engine::Node* page = Grid(last)) engine::Destroy(page);
        grids_.pop_back();
        // A page added later under the same number must not start with the old page's tiles in its
        // list.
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
            // Leaving is needed, as the page count has not grown and the loop would otherwise try
            // the same template for ever.
            return;
        }
        // The count is taken before the page is added, so the names start at "Page 0" and match
        // the page numbers.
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
        // Counts on the live tiles filling the cells from 0 without gaps, so the count is also the
        // first free cell. With 5 tiles and room for 8, it adds cells 5, 6 and 7, which are (1,
        // 2), (0, 3) and (1, 3).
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
    // The new tile is already among the children, so the last live index is the count less one.
    // This moves it ahead of tiles awaiting destruction, and a cell past the end lands right after
    // the last live tile: cell 6 on a page that had 3 becomes index 3.
    tile->SetSiblingIndex(std::min(CellIndex(x, y), CellCount(*grid) - 1));
    // The listener keeps the cell's numbers by value, so they stay those given at creation. A tile
    // without this button still holds its cell, but does not answer a long press.
    if (engine::Node* click = tile->Find(kTileButton))
        if (auto* button = click->GetComponent<engine::Button>())
            button->onLongPress.AddListener(
                [gridNumber, x, y] { ChannelController::OnHoldEmptyChannel(gridNumber, x, y); });
    handler->gridNumber = gridNumber;
    handler->xPosition = x;
    handler->yPosition = y;
    self->emptyChannels_[gridNumber].emplace_back(handler);
}

// Removing a tile leaves the page one short: with 8 tiles, taking out cell 2 moves cells 3 to 7
// down to 2 to 6. The caller has to put a tile back at that index, as InsertChannel does, or
// remove from the last cell backwards, as FollowScreenShape does.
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
    // A cell outside the two columns, or above the first row, counts as one beyond this screen's rows.
    const int cells = CellCount(*grid);
    const bool inColumns = channel.xPosition == 0 || channel.xPosition == 1;
    // The row is compared with the tile count before CellIndex is called, so a huge row from
    // damaged data is turned away before it enters any arithmetic.
    const bool onThisScreen =
        inColumns && channel.yPosition >= 0 && channel.yPosition < cells && channel.CellIndex() < cells;
    const int cell = onThisScreen ? channel.CellIndex() : cells;
    engine::Node* tile = engine::Layouts::Instantiate(kHomeLayout, kChannelTileTemplate, grid);
    auto* handler = tile ? tile->GetComponent<AppHandler>() : nullptr;
    // The tile is drawn before the empty one is touched, so a failure here leaves the page as it
    // was.
    if (!handler || !handler->Draw(channel)) {
        engine::Log::Error("AppController.InsertChannel: could not draw the tile of " + channel.info->name);
        if (tile) engine::Destroy(tile);
        return nullptr;
    }
    if (onThisScreen) {
        // Taking the empty tile away moves the later tiles down by one, and inserting the new tile
        // at the same index moves them back, so every other tile keeps its cell. A channel beyond
        // the screen skips this and stays at the end, where it was added.
        DestroyEmptyChannel(channel.gridNumber, channel.xPosition, channel.yPosition);
        tile->SetSiblingIndex(cell);
    }
    return handler;
}

bool AppController::IsTransitioning() {
    return _instance && _instance->isTransitioning_;
}

// A plain flag and not a count: the last call decides, however many transitions were announced.
void AppController::SetTransitioning(bool transitioning) {
    if (AppController* self = Instance("SetTransitioning")) self->isTransitioning_ = transitioning;
}

bool AppController::IsBusy() {
    return _instance && (_instance->isChangingGrid_ || _instance->isTransitioning_);
}

// Positions run from 0 to 1 across the pages: with 5 pages, page 1 is at 1 / 4 = 0.25 and page 4
// at 1. A single page would divide by zero, so it stays at 0.
float AppController::ScrollPositionOf(int grid) const {
    int pages = GridCount();
    return pages < 2 ? 0.0f : static_cast<float>(grid) / static_cast<float>(pages - 1);
}

// Force skips both the range check and the check for the page already shown, so a forced caller
// has to pass a page that exists.
void AppController::ChangeGrid(int grid, bool force, float duration) {
    AppController* self = Instance("ChangeGrid");
    if (!self) return;
    bool outside = grid < 0 || grid >= self->GridCount();
    if (!force && (outside || grid == self->currentGrid_)) return;
    // The old turn is stopped before its closing steps, so the changing flag stays set until the
    // newest turn ends and an early clear cannot let the arrows through.
    if (self->running_.changeGrid) self->StopRoutine(self->running_.changeGrid);
    self->running_.changeGrid = self->StartRoutine(self->ChangeGridRoutine(grid, std::max(0.0f, duration)));
}

engine::Routine AppController::ChangeGridRoutine(int grid, float duration) {
    // Must precede the change of currentGrid_, as it is the page being left that loses its
    // highlight. On the first turn the number is -1, which simply gives an empty list.
    ClearHoverOn(currentGrid_);
    isChangingGrid_ = true;
    // Set at the start of the turn, so CurrentGrid already names the destination while the scroll
    // is still moving.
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
    // Two tweens alive at once would pull the scroll view towards different pages.
    if (running_.scroll) running_.scroll->Kill();
    running_.scroll.reset();
    engine::ScrollRect* scroll = scrollRect_.Get();
    if (!scroll) return;
    if (duration <= 0) {
        scroll->SetHorizontalNormalizedPosition(position);
        return;
    }
    // The tween may outlive the scroll view, so its functions hold a checked reference instead of
    // the raw pointer.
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

// Unlike UpdateArrows, this only shows the arrows that lead somewhere and does not hide the other;
// it undoes HideArrows.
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

// --- Lifting a channel ---

bool AppController::IsLiftingChannel() {
    return _instance && _instance->lift_.IsLifting();
}

void AppController::LiftChannel(AppHandler& appHandler) {
    if (AppController* self = Instance("LiftChannel")) self->lift_.Lift(appHandler);
}

void AppController::LayDownChannel() {
    if (AppController* self = Instance("LayDownChannel")) self->lift_.LayDown();
}

void AppController::Update() {
    FollowScreenShape();
    lift_.Update();
}

// A window resized to another shape gets a design space of that shape: the camera, the canvas and the
// pages' rows follow it, so that a taller window shows more rows and nothing is cut off.
void AppController::FollowScreenShape() {
    const float height = CameraController::GetFixedHeight();
    // An exact comparison is enough, since the stored height came from the same function. On most
    // frames nothing has changed and the work ends here.
    if (height == shapeHeight_) return;
    FitCanvasToScreen();
    CameraController::CalculateOrtoSizes();
    if (!ChannelController::CurrentChannel()) CameraController::FixCameraFOV();
    const int cells = maxAppsPerScreen();
    for (int g = 0; g < GridCount(); ++g) {
        // The cells are gathered first because DestroyEmptyChannel erases from the very list being
        // read. Only empty tiles are dropped; channels on rows that no longer fit keep their
        // tiles.
        std::vector<glm::ivec2> beyond;
        for (const auto& ref : EmptyChannels(g))
            if (const EmptyAppHandler* tile = ref.Get();
                tile && CellIndex(tile->xPosition, tile->yPosition) >= cells)
                beyond.emplace_back(tile->xPosition, tile->yPosition);
        // From the last cell back: a destroyed tile moves to the end of its page until the frame ends.
        std::sort(beyond.begin(), beyond.end(),
                  [](glm::ivec2 a, glm::ivec2 b) { return CellIndex(a.x, a.y) > CellIndex(b.x, b.y); });
        // Going from 8 cells to 6 removes cell 7 and then 6. In the other order, removing 6 would
        // move the tile of cell 7 into its place, and index 7 would no longer point at it.
        for (const glm::ivec2 cell : beyond) DestroyEmptyChannel(g, cell.x, cell.y);
        if (engine::Node* grid = GridContent(g)) FitRowsIn(*grid);
    }
    // A taller shape gets its new cells here.
    FillEmptySpaces();
}

// --- The installed apps ---

void AppController::FindAllApps() {
    if (AppController* self = Instance("FindAllApps")) self->apps_.FindAll();
}

std::shared_ptr<AppInfo> AppController::GetAppInfo(const std::string& packageName) {
    return InstalledApps::GetAppInfo(packageName);
}

bool AppController::IsAppCountAccurate() {
    AppController* self = Instance("IsAppCountAccurate");
    return self && self->apps_.IsAppCountAccurate();
}

// The static empty list gives callers a valid reference when there is no controller.
const std::vector<std::shared_ptr<AppInfo>>& AppController::Apps() {
    static const std::vector<std::shared_ptr<AppInfo>> none;
    return _instance ? _instance->apps_.Apps() : none;
}

// --- The messages button ---

void AppController::OnClickMessages() {
    AppController* self = Instance("OnClickMessages");
    if (!self) return;
    // With no app chosen yet, a tap does what holding the button does and offers the choice.
    if (!engine::Prefs::HasKey(kMessagingAppKey)) {
        OnHoldMessages();
        return;
    }
    self->StartRoutine(self->LaunchMessagingAppRoutine(engine::Prefs::GetString(kMessagingAppKey)));
}

// The app starts under the cover, which lifts once the launcher is left behind.
engine::Routine AppController::LaunchMessagingAppRoutine(std::string package) {
    FadeController::FadeIn(kMessagesFadeInSeconds);
    co_await engine::WaitForSeconds(kMessagesLaunchDelay);
    // The explicit empty function selects the overload that takes an action for a missing app, and
    // gives it none. A launch that fails returns normally, so the cover still lifts below.
    AndroidLinker::LaunchApp(package, std::function<void()>());
    co_await engine::WaitForSeconds(kMessagesUncoverDelay);
    FadeController::FadeOut(kMessagesFadeOutSeconds);
}

void AppController::OnHoldMessages() {
    // A click without a chosen app also comes through here, so neither way opens the popup during
    // a transition.
    if (IsTransitioning()) return;
    // OK leaves the popup to the app selection's own.
    PopupController::ShowPopup(
        "popup.messagingapp.1",
        {.onOk = [] { SettingsController::OpenMessagingAppSelection(); }, .closeOnOk = false});
}

}  // namespace quilby
