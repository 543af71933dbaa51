#pragma once

#include <SDL_keycode.h>

#include <functional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

union SDL_Event;

namespace engine {

enum class MouseButton { Left = 0, Right = 1, Middle = 2 };

// The buttons of a game controller, in the one layout SDL's game controller API gives every controller.
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Guide,
    Start,
    LeftStick,
    RightStick,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight
};

struct Touch {
    enum class Phase { Began, Moved, Stationary, Ended, Canceled };
    long long id;
    glm::vec2 position;  // screen pixels from the bottom-left
    glm::vec2 delta;
    Phase phase;
};

// A mouse event of this frame, in the order it happened.
struct MouseEvent {
    enum class Kind { Move, Press, Release };
    Kind kind;
    MouseButton button;  // Left for moves
    glm::vec2 position;  // screen pixels from the bottom-left
};

// The pointer, touch and key state of this frame, gathered from the platform's events (or from injected
// ones: scripts and tests go through the same path). Positions are screen pixels from the bottom-left.
class Input {
public:
    static glm::vec2 MousePosition() { return mousePosition_; }
    static bool MousePresent() { return mousePresent_; }
    static bool GetMouseButton(MouseButton button) { return buttons_[Index(button)].held; }
    static bool GetMouseButtonDown(MouseButton button) { return buttons_[Index(button)].pressed; }
    static bool GetMouseButtonUp(MouseButton button) { return buttons_[Index(button)].released; }
    static glm::vec2 MouseScrollDelta() { return scroll_; }
    // This frame's moves, presses and releases in order: a click that began and ended within one frame
    // is still a press then a release, each where it happened.
    static const std::vector<MouseEvent>& MouseEvents() { return mouseEvents_; }

    static int TouchCount() { return static_cast<int>(touches_.size()); }
    static const Touch& GetTouch(int index) { return touches_[static_cast<size_t>(index)]; }
    static const std::vector<Touch>& Touches() { return touches_; }
    // Every phase change of every touch this frame, in order, with where it happened: a touch that began
    // and ended within one frame shows here as both, though Touches() keeps only its last phase.
    static const std::vector<Touch>& TouchEvents() { return touchEvents_; }
    // Whether a touch began or the left button was pressed this frame.
    static bool PointerPressedThisFrame();

    // Game controllers, all of them as one: a button is held while any controller holds it; the left
    // stick is the last one moved, each axis -1 to 1 with y up.
    static bool GetPadButton(PadButton button) { return padButtons_[Index(button)].held; }
    static bool GetPadButtonDown(PadButton button) { return padButtons_[Index(button)].pressed; }
    static glm::vec2 PadStick() { return padStick_; }

    static bool GetKey(SDL_Keycode key);
    static bool GetKeyDown(SDL_Keycode key);
    static bool GetKeyUp(SDL_Keycode key);
    static bool ShiftHeld();
    // Text typed this frame, and the text being composed by an input method.
    static const std::string& InputString() { return text_; }
    static const std::string& CompositionString() { return composition_; }

    // Frame loop: ages last frame's state; then each event of this frame is handled, and the injected
    // ones are applied.
    static void BeginFrame();
    static void HandleEvent(const SDL_Event& event);
    static void ApplyInjected();
    static void Reset();

    // Injected events in screen pixels (from the bottom-left), taking effect in the next frame's input.
    static void InjectMouseMove(glm::vec2 position);
    static void InjectMouseButton(MouseButton button, bool down, glm::vec2 position);
    static void InjectTouch(long long id, Touch::Phase phase, glm::vec2 position);
    static void InjectKey(SDL_Keycode key, bool down);
    static void InjectText(const std::string& text);

private:
    static void ApplyMouseMove(glm::vec2 position);
    static void ApplyMouseButton(MouseButton button, bool down, glm::vec2 position);
    static void ApplyTouch(long long id, Touch::Phase phase, glm::vec2 position);
    static void ApplyKey(SDL_Keycode key, bool down, bool repeat);
    static void ApplyPadButton(PadButton button, bool down);
    static void ApplyPadAxis(int axis, float value);

    struct ButtonState {
        bool held, pressed, released;
    };
    struct KeyState {
        SDL_Keycode key;
        bool held, pressed, released;
    };
    static size_t Index(MouseButton button) { return static_cast<size_t>(button); }
    static size_t Index(PadButton button) { return static_cast<size_t>(button); }
    static constexpr size_t kPadButtons = static_cast<size_t>(PadButton::DpadRight) + 1;
    static KeyState& Key(SDL_Keycode key);
    static const KeyState* FindKey(SDL_Keycode key);
    static glm::vec2 FromSdlPixels(float x, float y);

    static inline glm::vec2 mousePosition_{0};
    static inline bool mousePresent_ = false;
    static inline ButtonState buttons_[3] = {};
    static inline glm::vec2 scroll_{0};
    static inline std::vector<Touch> touches_;
    static inline std::vector<Touch> touchEvents_;
    static inline std::vector<MouseEvent> mouseEvents_;
    static inline std::vector<KeyState> keys_;
    static inline ButtonState padButtons_[kPadButtons] = {};
    static inline glm::vec2 padStick_{0};
    static inline std::string text_;
    static inline std::string composition_;
    static inline std::vector<std::function<void()>> injected_;
};

}  // namespace engine
