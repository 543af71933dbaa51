#include "launcher/AppController.h"

#include <algorithm>
#include <cmath>
#include <string>

#include <glm/gtc/matrix_transform.hpp>

#include "animations/AnimationController.h"
#include "animations/StaticUtils.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/CultureOrder.h"
#include "channels/EmptyAppHandler.h"
#include "channels/SaveManager.h"
#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Time.h"
#include "engine/media/Texture.h"
#include "engine/platform/Input.h"
#include "engine/platform/PhoneBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/runtime/Engine.h"
#include "engine/tween/Tweener.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Text.h"
#include "launcher/AndroidLinker.h"
#include "launcher/ArrowController.h"
#include "launcher/AudioController.h"
#include "launcher/CameraController.h"
#include "launcher/FadeController.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"
#include "launcher/SwipeController.h"

namespace quilby {

namespace {
constexpr float kRowHeight = 435;
constexpr const char* kPageTemplate = "Page";
constexpr const char* kEmptyTileTemplate = "EmptyTile";
constexpr const char* kChannelTileTemplate = "ChannelTile";
constexpr const char* kGridChild = "Grid";
constexpr const char* kLiftedChannelTemplate = "LiftedChannel";
constexpr const char* kTileButton = "Mask/Click";
constexpr const char* kVersionPrefix = "Quilby v";
constexpr float kPopupExtraSize = 300;
// The lifted channel's delete area and the arrows it can rest on.
constexpr float kDeleteFadeSeconds = 0.3f;
constexpr float kDeleteHoverScale = 1.75f;
constexpr float kDeleteHoverSeconds = 0.25f;
constexpr float kArrowRestSeconds = 1.0f;
constexpr float kArrowRepeatSeconds = 0.5f;
// The messages button's launch: the screen covers, the app starts under the cover, then it lifts.
constexpr float kMessagesFadeInSeconds = 1.0f;
constexpr float kMessagesLaunchDelay = 1.2f;
constexpr float kMessagesUncoverDelay = 0.25f;
constexpr float kMessagesFadeOutSeconds = 0.1f;
// The desktop window's size at scale 1, and how much of the display it may take.
constexpr float kWindowWidth = 450;
constexpr float kWindowHeight = 800;
constexpr float kDisplayFit = 0.975f;
constexpr float kDisplayShare = 0.95f;

const std::vector<engine::Ref<EmptyAppHandler>> kNoEmptyChannels;
}  // namespace

AppController* AppController::Instance(const char* operation) {
    return SingleInstance<AppController>::Require(operation);
}

void AppController::Awake() {
    if (!SingleInstance<AppController>::Claim(this)) return;
    if (!gridHolder_) engine::Log::Error("AppController has no grid holder for its pages");
    if (!scrollRect_) engine::Log::Error("AppController has no scroll view for its pages");
    SetUpDisplay();
    SetUpScreens();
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

void AppController::OnDestroy() {
    if (!SingleInstance<AppController>::Release(this)) return;
    if (running_.scroll) running_.scroll->Kill();
    if (running_.deleteFade) running_.deleteFade->Kill();
    if (running_.deleteScale) running_.deleteScale->Kill();
    ArrowController::navigation.isBusy = nullptr;
    ArrowController::navigation.changeGrid = nullptr;
    SwipeController::gate.isInMainMenu = nullptr;
    SwipeController::gate.isLiftingChannel = nullptr;
}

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
    if (reader.Has("deleteButtonImage")) deleteButtonImage_ = reader.NodeRef("deleteButtonImage");
    if (reader.Has("defaultIconTexture")) defaultIconTexture_ = reader.TextureAsset("defaultIconTexture");
    numberOfApps_ = std::max(0, reader.Int("numberOfApps", numberOfApps_));
    defaultNumberOfGrids_ = std::max(1, reader.Int("defaultNumberOfGrids", defaultNumberOfGrids_));
}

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
    deleteButtonImage_ = map.Remap(deleteButtonImage_);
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
    events.SetDragThreshold(std::max(
        threshold, static_cast<int>(engine::Screen::Dpi() * static_cast<float>(threshold) / 160.0f)));
}

// The display's refresh rate, or the engine's current target where there is no display to ask.
int AppController::DisplayRefreshRate() {
    return engine::Window::DisplayRefreshRate().value_or(engine::Time::TargetFrameRate());
}

void AppController::SetUpScreens() {
    if (engine::Node* warning = warningView_.Get()) warning->SetActive(true);
    if (engine::RectTransform* canvas = gameCanvas_.Get())
        canvas->SetSizeDelta({engine::Screen::kDesignWidth, CameraController::GetFixedHeight()});
    if (engine::Node* area = deleteButtonImage_.Get()) {
        deleteButtonTransform_ = engine::RectTransform::Of(area);
        deleteButtonGroup_ = area->GetComponent<engine::CanvasGroup>();
        if (engine::CanvasGroup* group = deleteButtonGroup_.Get()) group->SetAlpha(0);
    }
}

void AppController::ShowVersion() {
    if (engine::Text* text = versionText_.Get()) text->SetText(std::string(kVersionPrefix) + QUILBY_VERSION);
}

void AppController::RefreshScale() {
    AppController* self = Instance("RefreshScale");
    if (!self || (engine::Platform::IsPhone() && !engine::Platform::IsDevelopment())) return;
    engine::Engine* engine = engine::Engine::Instance();
    engine::Window* window = engine ? engine->GetWindow() : nullptr;
    if (!window || window->Headless()) return;
    float scale = engine::Prefs::GetFloat(kScaleKey, 1);
    if (!(scale > 0)) scale = 1;
    bool fullScreen = StaticUtils::GetSettingBoolean(kFullScreenKey, 0);
    const auto display = engine::Window::DisplaySize();
    if (!fullScreen && display) {
        if (static_cast<float>(display->y) * kDisplayFit < std::floor(kWindowHeight * scale))
            scale = static_cast<float>(display->y) / kWindowHeight * kDisplayShare;
        else if (static_cast<float>(display->x) * kDisplayFit < std::floor(kWindowWidth * scale))
            scale = static_cast<float>(display->x) / kWindowWidth * kDisplayShare;
    }
    self->scale_ = scale;
    window->SetFullScreen(fullScreen);
    window->Resize(static_cast<int>(kWindowWidth * scale), static_cast<int>(kWindowHeight * scale));
    engine::Prefs::SetFloat(kScaleKey, scale);
}

void AppController::StartMainMenu() {
    AnimationController::RestartIconAnimations();
    AudioController::PlayBackgroundAudio();
    if (!IsFirstLoad()) return;
    // A first run that could not copy every default stays one, so the next start copies what is missing.
    if (!SaveManager::_instance || !SaveManager::_instance->defaultsMissing) {
        engine::Prefs::SetInt(kFirstTimeOpeningKey, 0);
        engine::Prefs::Save();
    }
    PopupController::ShowPopup("popup.welcome", true, {}, kPopupExtraSize, true);
}

bool AppController::IsInMainMenu() {
    if (!_instance) return false;
    engine::Node* main = _instance->mainView_.Get();
    engine::Node* warning = _instance->warningView_.Get();
    bool homeUp = main && main->ActiveInHierarchy();
    bool startScreenGone = !warning || !warning->ActiveInHierarchy();
    return homeUp && startScreenGone && !FadeController::IsFading();
}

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

void AppController::WireSwipes() {
    SwipeController::gate.isInMainMenu = [] { return IsInMainMenu(); };
    SwipeController::gate.isLiftingChannel = [] { return IsLiftingChannel(); };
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
    // The settings offer up to 20; a larger number in a damaged preference file would build pages for ever.
    return std::clamp(engine::Prefs::GetInt(kNumberOfPagesKey, fallback), 1, kMaxNumberOfGrids);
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
    for (int g = 0; g < self->GridCount(); ++g)
        if (engine::Node* grid = self->GridContent(g)) FitRowsIn(*grid);
    FillEmptySpaces();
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
    const float room =
        (rect->Size().y - layout->Spacing().y * static_cast<float>(rows - 1)) / static_cast<float>(rows);
    const glm::vec2 cell = layout->CellSize();
    if (room < cell.y) layout->SetCellSize({cell.x, std::max(room, 1.0f)});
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
    if (engine::Node* click = tile->Find(kTileButton))
        if (auto* button = click->GetComponent<engine::Button>())
            button->onLongPress.AddListener(
                [gridNumber, x, y] { ChannelController::OnHoldEmptyChannel(gridNumber, x, y); });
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
    const bool onThisScreen =
        inColumns && channel.yPosition >= 0 && channel.yPosition < cells && channel.CellIndex() < cells;
    const int cell = onThisScreen ? channel.CellIndex() : cells;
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

// --- Lifting a channel ---

bool AppController::IsLiftingChannel() {
    return _instance && _instance->currentLiftingChannel_;
}

bool AppController::RefusesLift() const {
    return currentLiftingChannel_ || isTransitioning_ || isChangingGrid_ ||
           ChannelController::CurrentChannel() || PopupController::IsPopupOpen();
}

void AppController::LiftChannel(AppHandler& appHandler) {
    AppController* self = Instance("LiftChannel");
    Channel* channel = appHandler.GetChannel();
    if (!self || !channel || self->RefusesLift()) return;
    self->currentLiftingChannel_ = channel;
    channel->UnlinkAnimations();
    channel->appHandler = nullptr;
    engine::Node* tile = appHandler.GetNode();
    tile->SetAsLastSibling();
    engine::Destroy(tile);
    if (channel->CellIndex() < maxAppsPerScreen())
        SpawnEmptyChannel(channel->gridNumber, channel->xPosition, channel->yPosition);
    self->PlaceLiftingImage(*channel);
    self->TweenDeleteFade(1, kDeleteFadeSeconds);
    ChannelController::CoverChannels();
    PopupController::ShowBlocker();
}

// The picture follows the pointer over everything in the home screen but its last two parts.
void AppController::PlaceLiftingImage(const Channel& channel) {
    engine::Node* main = mainView_.Get();
    if (!main) {
        engine::Log::Error("AppController has no main view to lift a channel in");
        return;
    }
    engine::Node* image = engine::Layouts::Instantiate(kHomeLayout, kLiftedChannelTemplate, main);
    if (!image) {
        engine::Log::Error(std::string("AppController: no lifted channel template in ") + kHomeLayout);
        return;
    }
    image->SetSiblingIndex(std::max(0, main->ChildCount() - 3));
    if (engine::Node* label = image->Find("Card/Label"))
        if (auto* text = label->GetComponent<engine::Text>())
            text->SetText(AppHandler::ShortLabel(channel.info->name));
    if (engine::Node* icon = image->Find("Card/Icon"))
        if (auto* picture = icon->GetComponent<engine::Image>()) {
            picture->SetTexture(channel.info->Icon());
            icon->SetActive(channel.info->Icon() != nullptr);
        }
    liftingImage_ = image;
    FollowPointer(CameraController::GetMiddleCursor());
}

void AppController::Update() {
    if (!currentLiftingChannel_) return;
    if (IsPointerReleased()) {
        LayDownChannel();
        return;
    }
    glm::vec2 position = CameraController::GetMiddleCursor();
    FollowPointer(position);
    CheckChannelOverEmptyTiles(position);
    CheckChannelOverDelete(position);
    CheckChannelOverArrow(position);
}

// A phone lets go when no finger is left; a desktop when neither of the two buttons is held.
bool AppController::IsPointerReleased() const {
    if (engine::Platform::IsPhone()) return engine::Input::TouchCount() == 0;
    return !engine::Input::GetMouseButton(engine::MouseButton::Left) &&
           !engine::Input::GetMouseButton(engine::MouseButton::Right);
}

void AppController::FollowPointer(glm::vec2 position) {
    engine::RectTransform* rect = engine::RectTransform::Of(liftingImage_.Get());
    engine::RectTransform* parent = rect ? engine::RectTransform::Of(rect->GetNode()->Parent()) : nullptr;
    if (!rect) return;
    glm::vec4 world(position, 0, 1);
    glm::vec3 local = parent ? glm::vec3(glm::inverse(parent->WorldMatrix()) * world) : glm::vec3(world);
    rect->SetLocalPosition({local.x, local.y, 0});
}

void AppController::CheckChannelOverEmptyTiles(glm::vec2 position) {
    for (const auto& ref : EmptyChannels(currentGrid_)) {
        EmptyAppHandler* tile = ref.Get();
        if (!tile) continue;
        bool over = tile->ButtonContainsPosition(position);
        if (over && !tile->IsBeingHovered()) {
            tile->SetBeingHovered(true);
            tile->ShowBlueBorder();
        } else if (!over && tile->IsBeingHovered()) {
            tile->ClearHover();
        }
    }
}

void AppController::CheckChannelOverDelete(glm::vec2 position) {
    bool over = StaticUtils::IsBeingHovered(deleteButtonTransform_.Get(), position);
    if (over == isOverDelete_) return;
    isOverDelete_ = over;
    TweenDeleteScale(over ? kDeleteHoverScale : 1, kDeleteHoverSeconds);
}

// Resting on an arrow turns the page after a second, then again half a second after each turn ends.
void AppController::CheckChannelOverArrow(glm::vec2 position) {
    if (arrowTimer_ > kArrowRestSeconds) {
        if (ArrowController* held = holdingArrow_.Get()) held->ClickedArrow();
        arrowTimer_ -= kArrowRepeatSeconds;
    }
    if (isChangingGrid_) return;
    ArrowController* over = nullptr;
    for (ArrowController* arrow : {leftArrow_.Get(), rightArrow_.Get()})
        if (!over && arrow && StaticUtils::IsBeingHovered(arrow->ChannelHitbox(), position)) over = arrow;
    ArrowController* held = holdingArrow_.Get();
    if (!over) {
        if (held) held->MouseLeave();
        isOverArrow_ = false;
        holdingArrow_ = nullptr;
        arrowTimer_ = 0;
    } else if (!held) {
        holdingArrow_ = over;
        isOverArrow_ = true;
        over->MouseEnter();
    } else if (over == held) {
        arrowTimer_ += engine::Time::deltaTime();
    } else {
        held->MouseLeave();
        over->MouseEnter();
        holdingArrow_ = over;
        arrowTimer_ = 0;
    }
}

void AppController::LayDownChannel() {
    AppController* self = Instance("LayDownChannel");
    if (!self || !self->currentLiftingChannel_) return;
    Channel* channel = self->currentLiftingChannel_;
    self->currentLiftingChannel_ = nullptr;
    if (self->isOverDelete_) {
        ChannelController::DeleteChannel(*channel);
    } else {
        engine::RectTransform* image = engine::RectTransform::Of(self->liftingImage_.Get());
        glm::vec2 position = image ? glm::vec2(image->WorldPosition()) : CameraController::GetMiddleCursor();
        self->PutDownLiftedChannel(*channel, position);
    }
    self->FinishLift();
}

EmptyAppHandler* AppController::EmptyTileAt(glm::vec2 position) const {
    for (const auto& ref : EmptyChannels(currentGrid_))
        if (EmptyAppHandler* tile = ref.Get(); tile && tile->ButtonContainsPosition(position)) return tile;
    return nullptr;
}

// On the empty tile under the picture, else back on its own cell.
void AppController::PutDownLiftedChannel(Channel& channel, glm::vec2 position) {
    if (EmptyAppHandler* tile = EmptyTileAt(position)) {
        channel.gridNumber = tile->gridNumber;
        channel.xPosition = tile->xPosition;
        channel.yPosition = tile->yPosition;
    }
    InsertChannel(channel);
    channel.LinkAnimations();
    if (!channel.Save())
        engine::Log::Error("AppController: could not save the moved channel " + channel.info->name);
    AnimationController::RestartIconAnimations();
}

void AppController::FinishLift() {
    if (engine::Node* image = liftingImage_.Get()) engine::Destroy(image);
    liftingImage_ = nullptr;
    isOverDelete_ = false;
    if (ArrowController* held = holdingArrow_.Get()) held->MouseLeave();
    holdingArrow_ = nullptr;
    isOverArrow_ = false;
    arrowTimer_ = 0;
    ClearHoverOn(currentGrid_);
    TweenDeleteScale(1, kDeleteFadeSeconds);
    TweenDeleteFade(0, kDeleteFadeSeconds);
    ChannelController::UncoverChannels();
    PopupController::CloseBlocker();
}

void AppController::TweenDeleteFade(float alpha, float duration) {
    if (running_.deleteFade) running_.deleteFade->Kill();
    running_.deleteFade.reset();
    if (engine::CanvasGroup* group = deleteButtonGroup_.Get())
        running_.deleteFade = engine::RectTweens::Fade(group, alpha, duration);
}

void AppController::TweenDeleteScale(float scale, float duration) {
    if (running_.deleteScale) running_.deleteScale->Kill();
    running_.deleteScale.reset();
    if (engine::RectTransform* rect = deleteButtonTransform_.Get())
        running_.deleteScale = engine::RectTweens::Scale(rect, {scale, scale, 1}, duration);
}

// --- The installed apps ---

const std::vector<std::shared_ptr<AppInfo>>& AppController::Apps() {
    static const std::vector<std::shared_ptr<AppInfo>> none;
    return _instance ? _instance->apps_ : none;
}

bool AppController::HasSampleApps() {
    return !engine::Platform::IsPhone() || engine::Platform::IsDevelopment();
}

void AppController::FindAllApps() {
    AppController* self = Instance("FindAllApps");
    if (!self) return;
    if (HasSampleApps()) {
        self->AddSampleApps();
        return;
    }
    auto activities = engine::PhoneBridge::Current().QueryLauncherActivities();
    if (!activities) {
        engine::Log::Error("AppController.FindAllApps: the launcher activities could not be listed");
        return;
    }
    int count = static_cast<int>(activities->size());
    if (count == self->cachedAppLength_) return;
    self->apps_.clear();
    self->cachedAppLength_ = count;
    for (const std::string& package : *activities)
        if (auto app = GetAppInfo(package)) self->apps_.push_back(std::move(app));
    std::stable_sort(self->apps_.begin(), self->apps_.end(),
                     [](const auto& a, const auto& b) { return CultureOrder::Less(a->name, b->name); });
}

void AppController::AddSampleApps() {
    if (!apps_.empty()) return;
    for (int i = 0; i < numberOfApps_; ++i)
        apps_.push_back(std::make_shared<AppInfo>("App nº" + std::to_string(i),
                                                  "com.test." + std::to_string(i), defaultIconTexture_));
}

std::shared_ptr<AppInfo> AppController::GetAppInfo(const std::string& packageName) {
    engine::PhoneBridge& phone = engine::PhoneBridge::Current();
    auto label = phone.GetApplicationLabel(packageName);
    if (!label) {
        engine::Log::Error("AppController.GetAppInfo: no label for " + packageName);
        return nullptr;
    }
    auto bytes = phone.GetIcon(packageName);
    auto icon = bytes ? engine::Texture::Decode(*bytes) : nullptr;
    if (!icon) {
        engine::Log::Error("AppController.GetAppInfo: no icon for " + packageName);
        return nullptr;
    }
    return std::make_shared<AppInfo>(*label, packageName, std::move(icon));
}

bool AppController::IsAppCountAccurate() {
    AppController* self = Instance("IsAppCountAccurate");
    if (!self) return false;
    if (HasSampleApps()) return !self->apps_.empty();
    auto activities = engine::PhoneBridge::Current().QueryLauncherActivities();
    return activities && static_cast<int>(activities->size()) == self->cachedAppLength_;
}

// --- The messages button ---

void AppController::OnClickMessages() {
    AppController* self = Instance("OnClickMessages");
    if (!self) return;
    if (!engine::Prefs::HasKey(kMessagingAppKey)) {
        OnHoldMessages();
        return;
    }
    self->StartRoutine(self->_LaunchMessagingApp(engine::Prefs::GetString(kMessagingAppKey)));
}

// The app starts under the cover, which lifts once the launcher is left behind.
engine::Routine AppController::_LaunchMessagingApp(std::string package) {
    FadeController::FadeIn(kMessagesFadeInSeconds);
    co_await engine::WaitForSeconds(kMessagesLaunchDelay);
    AndroidLinker::LaunchApp(package, std::function<void()>());
    co_await engine::WaitForSeconds(kMessagesUncoverDelay);
    FadeController::FadeOut(kMessagesFadeOutSeconds);
}

void AppController::OnHoldMessages() {
    if (IsTransitioning()) return;
    PopupController::ShowPopup("popup.messagingapp.1");
}

}  // namespace quilby
