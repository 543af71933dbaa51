#include "launcher/FocusController.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "channels/AppHandler.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"
#include "launcher/AppController.h"
#include "launcher/InputController.h"
#include "launcher/KeyboardController.h"
#include "launcher/SingleInstance.h"

namespace quilby {

namespace {

using engine::EventSystem;
using engine::FocusNavigator;
using engine::Input;
using engine::Node;
using engine::PadButton;

// How far the ring reaches past the focused button, in its canvas's units.
constexpr float kRingMargin = 10;

// The node of a tile that takes its taps.
constexpr const char* kTileButton = "Mask/Click";

bool PadHeld(PadButton button) {
    return Input::GetPadButton(button) || Input::GetPadButtonDown(button);
}

bool IsHorizontal(FocusController::Direction direction) {
    return direction == FocusController::Direction::Left || direction == FocusController::Direction::Right;
}

// The buttons of a page's tiles, in reading order.
std::vector<Node*> TileButtons(const Node& page) {
    std::vector<Node*> buttons;
    for (const auto& tile : page.Children()) {
        Node* button = tile->ActiveSelf() ? tile->Find(kTileButton) : nullptr;
        if (button) buttons.push_back(button);
    }
    FocusNavigator::SortInReadingOrder(buttons);
    return buttons;
}

}  // namespace

void FocusController::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("focusRing")) focusRing_ = reader.ComponentRef<engine::RectTransform>("focusRing");
}

void FocusController::RemapReferences(const engine::CloneMap& map) {
    focusRing_ = map.Remap(focusRing_);
}

void FocusController::Awake() {
    SingleInstance<FocusController>::Claim(this);
}

void FocusController::OnDestroy() {
    SingleInstance<FocusController>::Release(this);
}

void FocusController::Update() {
    KeepFocusReachable();
    const std::optional<Direction> padMove = PadMove();
    if (padMove) MoveFocus(*padMove);
    if (const std::optional<Direction> keyMove = KeyMove(); keyMove && !padMove) MoveFocus(*keyMove);
    PressButtons();
    PlaceRing();
    HideCursorWhileFocused();
}

// Only as the focus comes and goes, so that the cursor is otherwise the InputController's.
void FocusController::HideCursorWhileFocused() {
    const bool focused = EventSystem::Current().IsFocusShown();
    if (focused == cursorHidden_) return;
    cursorHidden_ = focused;
    engine::RectTransform* cursor =
        InputController::_instance ? InputController::_instance->MainCursor() : nullptr;
    if (cursor) cursor->GetNode()->SetActive(!focused && InputController::IsDesktop());
}

// The ring lies on its own canvas around where the focused button is drawn, whichever canvas and
// camera draw it; a channel's tile shows its own hover instead.
void FocusController::PlaceRing() {
    engine::RectTransform* ring = focusRing_.Get();
    if (!ring) return;
    Node* focus = EventSystem::Current().Focused();
    const engine::RectTransform* rect = focus ? engine::RectTransform::Of(focus) : nullptr;
    const engine::RectTransform* parent = engine::RectTransform::Of(ring->GetNode()->Parent());
    const bool onTile = focus && focus->Parent() && focus->Parent()->Parent() &&
                        focus->Parent()->Parent()->GetComponent<AppHandler>();
    glm::vec2 low{0}, high{0};
    bool placed = rect && parent && EventSystem::Current().IsFocusShown() && !onTile;
    if (placed) {
        const engine::RectTransform::Rect area = rect->GetRect();
        glm::vec2 screenLow, screenHigh, localLow, localHigh;
        placed = engine::RectUtility::LocalToScreen(*rect, area.min, screenLow) &&
                 engine::RectUtility::LocalToScreen(*rect, area.Max(), screenHigh) &&
                 engine::RectUtility::ScreenToLocal(*parent, screenLow, localLow) &&
                 engine::RectUtility::ScreenToLocal(*parent, screenHigh, localHigh);
        low = glm::min(localLow, localHigh);
        high = glm::max(localLow, localHigh);
    }
    ring->GetNode()->SetActive(placed);
    if (!placed) return;
    const glm::vec2 parentCentre = parent->GetRect().Center();
    ring->SetAnchors({0.5f, 0.5f}, {0.5f, 0.5f});
    ring->SetAnchoredPosition((low + high) * 0.5f - parentCentre);
    ring->SetSizeDelta(high - low + glm::vec2(2 * kRingMargin));
}

void FocusController::Move(Direction direction) {
    if (auto* self = SingleInstance<FocusController>::Require("Move")) self->MoveFocus(direction);
}

std::optional<FocusController::Direction> FocusController::HeldPadDirection() {
    if (PadHeld(PadButton::DpadUp)) return Direction::Up;
    if (PadHeld(PadButton::DpadDown)) return Direction::Down;
    if (PadHeld(PadButton::DpadLeft)) return Direction::Left;
    if (PadHeld(PadButton::DpadRight)) return Direction::Right;
    const glm::vec2 stick = Input::PadStick();
    if (std::max(std::abs(stick.x), std::abs(stick.y)) < kStickThreshold) return std::nullopt;
    if (std::abs(stick.x) > std::abs(stick.y)) return stick.x > 0 ? Direction::Right : Direction::Left;
    return stick.y > 0 ? Direction::Up : Direction::Down;
}

std::optional<FocusController::Direction> FocusController::PadMove() {
    const std::optional<Direction> held = HeldPadDirection();
    if (!held) {
        held_.reset();
        return std::nullopt;
    }
    if (held != held_) {
        held_ = held;
        repeatIn_ = kRepeatDelay;
        return held;
    }
    repeatIn_ -= engine::Time::deltaTime();
    if (repeatIn_ > 0) return std::nullopt;
    repeatIn_ += kRepeatInterval;
    return held;
}

// A text field being edited keeps the arrows; left and right turn pages until the focus shows.
std::optional<FocusController::Direction> FocusController::KeyMove() {
    if (TextFieldHasFocus()) return std::nullopt;
    if (Input::GetKeyDown(SDLK_UP)) return Direction::Up;
    if (Input::GetKeyDown(SDLK_DOWN)) return Direction::Down;
    if (!EventSystem::Current().IsFocusShown()) return std::nullopt;
    if (Input::GetKeyDown(SDLK_LEFT)) return Direction::Left;
    if (Input::GetKeyDown(SDLK_RIGHT)) return Direction::Right;
    return std::nullopt;
}

bool FocusController::TextFieldHasFocus() {
    Node* selected = EventSystem::Current().CurrentSelected();
    auto* field = selected ? selected->GetComponent<engine::InputField>() : nullptr;
    return field && field->IsFocused();
}

// Not while the screen changes, as the arrows do not: what has the focus may be sliding in.
void FocusController::MoveFocus(Direction direction) {
    if (AppController::IsBusy()) return;
    EventSystem& events = EventSystem::Current();
    Node* focus = events.Focused();
    if (!focus || !events.IsReachable(*focus)) {
        ShowFocus();
        return;
    }
    if (IsHorizontal(direction) && MoveAlongPage(direction)) return;
    // A list walks its own entries first, scrolling to those it hides.
    Node* next = FocusNavigator::NextInScrollView(*focus, direction);
    if (!next)
        next = FocusNavigator::Next(*focus, direction,
                                    FocusNavigator::Reachable(*GetNode()->GetScene()->Root()));
    if (next) events.SetFocus(next);
}

// Past a page's last tile the next page turns, through the arrow a tap would use, and its first tile
// takes the focus as it slides in.
bool FocusController::MoveAlongPage(Direction direction) {
    AppController* app = AppController::_instance;
    Node* focus = EventSystem::Current().Focused();
    Node* tile = focus->Parent() ? focus->Parent()->Parent() : nullptr;
    const Node* page = app ? app->GridContent(app->CurrentGrid()) : nullptr;
    if (!page || !tile || tile->Parent() != page) return false;
    const std::vector<Node*> buttons = TileButtons(*page);
    const auto at = std::find(buttons.begin(), buttons.end(), focus);
    if (at == buttons.end()) return false;
    const bool forward = direction == Direction::Right;
    const auto index = at - buttons.begin() + (forward ? 1 : -1);
    if (index >= 0 && index < static_cast<std::ptrdiff_t>(buttons.size())) {
        EventSystem::Current().SetFocus(buttons[static_cast<std::size_t>(index)]);
        return true;
    }
    const int from = app->CurrentGrid();
    if (KeyboardController::_instance) KeyboardController::_instance->Turn(forward);
    const Node* next = app->CurrentGrid() != from ? app->GridContent(app->CurrentGrid()) : nullptr;
    const std::vector<Node*> nextButtons = next ? TileButtons(*next) : std::vector<Node*>{};
    if (!nextButtons.empty())
        EventSystem::Current().SetFocus(forward ? nextButtons.front() : nextButtons.back());
    return true;
}

// Where the focus was last, when a tap could still reach it; else the first button in reading order.
bool FocusController::ShowFocus() {
    EventSystem& events = EventSystem::Current();
    if (Node* last = covered_.Get(); last && events.IsReachable(*last)) {
        covered_ = nullptr;
        events.SetFocus(last);
        return true;
    }
    const std::vector<Node*> reachable = FocusNavigator::Reachable(*GetNode()->GetScene()->Root());
    if (reachable.empty()) return false;
    events.SetFocus(reachable.front());
    return true;
}

// Checked only between transitions: a page sliding in or a channel zooming is not yet where a tap would
// reach it.
void FocusController::KeepFocusReachable() {
    EventSystem& events = EventSystem::Current();
    if (!events.IsFocusShown() || AppController::IsBusy()) {
        if (!events.IsFocusShown()) covered_ = nullptr;
        return;
    }
    Node* focus = events.Focused();
    if (focus && events.IsReachable(*focus)) return;
    Node* covered = covered_.Get();
    const bool coveredWaits = covered && covered->ActiveInHierarchy();
    if (ShowFocus() && !coveredWaits && focus && focus->ActiveInHierarchy()) covered_ = focus;
}

void FocusController::PressButtons() {
    EventSystem& events = EventSystem::Current();
    if (Input::GetPadButtonDown(PadButton::A)) {
        if (!events.IsFocusShown())
            ShowFocus();
        else
            events.SubmitFocus();
    }
    // Return submits the selection itself; a focused text field is selected only when submitted.
    const bool enter = Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER);
    if (enter && events.IsFocusShown() && events.Focused() != events.CurrentSelected() &&
        !TextFieldHasFocus())
        events.SubmitFocus();
    KeyboardController* keys = KeyboardController::_instance;
    if (!keys) return;
    if (Input::GetPadButtonDown(PadButton::B)) keys->Back();
    if (Input::GetPadButtonDown(PadButton::LeftShoulder)) keys->Turn(false);
    if (Input::GetPadButtonDown(PadButton::RightShoulder)) keys->Turn(true);
}

}  // namespace quilby
