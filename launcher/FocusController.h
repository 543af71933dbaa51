#pragma once

#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/FocusNavigator.h"

namespace engine {
class Node;
class RectTransform;
}  // namespace engine

namespace quilby {

// A living-room user's hands: a game controller's D-pad or left stick moves the focus over the buttons a
// tap could reach (a tile shows it as its hover: ring, grow and name tag), A presses what has the focus,
// B is Back, and the shoulder buttons turn pages or change the open channel. On the home grid, left and
// right walk a page's tiles in reading order and go on to the next or previous page at its ends. The
// arrow keys move the same focus: up and down always (but into no text field being edited), left and
// right once the focus shows, before which they keep turning pages. Using a pointer hides the focus.
// What covers the focused button (a popup, the open channel) takes the focus while it shows, and gives
// it back when it goes. Any button but a channel's tile shows the focus with the ring focusRing laid around
// it, and the mouse's cursor hides while it shows.
class FocusController : public engine::ComponentOf<FocusController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "FocusController";
    static inline FocusController* _instance = nullptr;
    // A held direction moves once, then again after the delay, then at the interval.
    static constexpr float kRepeatDelay = 0.4f;
    static constexpr float kRepeatInterval = 0.12f;
    // How far the stick must lean to move the focus.
    static constexpr float kStickThreshold = 0.5f;

    using Direction = engine::FocusNavigator::Direction;

    // Moves the focus, showing it first where it was last or on the first button if it is not shown.
    static void Move(Direction direction);

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    static std::optional<Direction> HeldPadDirection();
    std::optional<Direction> PadMove();
    static std::optional<Direction> KeyMove();
    static bool TextFieldHasFocus();
    void MoveFocus(Direction direction);
    // Left and right over the tiles of the home page shown; false when the focus is not on one.
    bool MoveAlongPage(Direction direction);
    bool ShowFocus();
    void KeepFocusReachable();
    void PressButtons();
    void PlaceRing();
    void HideCursorWhileFocused();

    engine::Ref<engine::RectTransform> focusRing_;
    engine::Ref<engine::Node> covered_;
    std::optional<Direction> held_;
    bool cursorHidden_ = false;
    float repeatIn_ = 0;
};

}  // namespace quilby
