/*
 * Turns SDL events and injected ones into the input state of one frame. Both go through the same
 * Apply methods, which update what is held now, the edges of this frame (pressed, released) and
 * the ordered lists of mouse and touch events. BeginFrame has to run before the frame's events, as
 * it clears the edges and lists that the getters read. The state is static and shared without a
 * lock. SDL's y is turned over on the way in, so stored positions count from the bottom.
 */
#include "engine/platform/Input.h"

#include <SDL.h>

#include <algorithm>

#include "engine/platform/Screen.h"

namespace engine {

// HandleEvent casts SDL's button numbers straight to PadButton, so the two enums must run alike
// from first to last.
static_assert(static_cast<int>(PadButton::A) == SDL_CONTROLLER_BUTTON_A);
static_assert(static_cast<int>(PadButton::DpadRight) == SDL_CONTROLLER_BUTTON_DPAD_RIGHT);

// Adds an entry for a key not seen yet. The reference lasts only until keys_ next grows or is
// erased from.
Input::KeyState& Input::Key(SDL_Keycode key) {
    for (auto& state : keys_) {
        if (state.key == key) return state;
    }
    return keys_.emplace_back(KeyState{key, false, false, false});
}

// Unlike Key, a query adds nothing: an unknown key gives null, which the getters read as not held,
// pressed or released.
const Input::KeyState* Input::FindKey(SDL_Keycode key) {
    for (const auto& state : keys_) {
        if (state.key == key) return &state;
    }
    return nullptr;
}

bool Input::GetKey(SDL_Keycode key) {
    auto* state = FindKey(key);
    return state && state->held;
}
bool Input::GetKeyDown(SDL_Keycode key) {
    auto* state = FindKey(key);
    return state && state->pressed;
}
bool Input::GetKeyUp(SDL_Keycode key) {
    auto* state = FindKey(key);
    return state && state->released;
}
bool Input::PointerPressedThisFrame() {
    if (GetMouseButtonDown(MouseButton::Left)) return true;
    return std::any_of(touchEvents_.begin(), touchEvents_.end(),
                       [](const Touch& touch) { return touch.phase == Touch::Phase::Began; });
}

bool Input::ShiftHeld() {
    return GetKey(SDLK_LSHIFT) || GetKey(SDLK_RSHIFT);
}

// With a screen 600 high, SDL's y of 150 from the top becomes 450 from the bottom.
glm::vec2 Input::FromSdlPixels(float x, float y) {
    return {x, static_cast<float>(Screen::Height()) - y};
}

// Clears what belonged to the last frame and keeps what is still held: buttons, keys, touches, the
// stick and the pointer's position carry over.
void Input::BeginFrame() {
    for (auto& button : buttons_) button.pressed = button.released = false;
    for (auto& button : padButtons_) button.pressed = button.released = false;
    scroll_ = glm::vec2(0);
    text_.clear();
    touchEvents_.clear();
    mouseEvents_.clear();
    std::erase_if(keys_, [](const KeyState& state) { return !state.held && !state.pressed; });
    for (auto& key : keys_) key.pressed = key.released = false;
    // Ended touches stayed visible for the frame in which they ended. They must go before the loop
    // below, which would turn them into stationary ones.
    std::erase_if(touches_, [](const Touch& touch) {
        return touch.phase == Touch::Phase::Ended || touch.phase == Touch::Phase::Canceled;
    });
    for (auto& touch : touches_) {
        touch.phase = Touch::Phase::Stationary;
        touch.delta = glm::vec2(0);
    }
}

// Forgets held state too, without reporting releases, and drops injected events that were not
// applied yet.
void Input::Reset() {
    mousePosition_ = glm::vec2(0);
    mousePresent_ = false;
    for (auto& button : buttons_) button = ButtonState{false, false, false};
    for (auto& button : padButtons_) button = ButtonState{false, false, false};
    padStick_ = glm::vec2(0);
    scroll_ = glm::vec2(0);
    touches_.clear();
    touchEvents_.clear();
    mouseEvents_.clear();
    keys_.clear();
    text_.clear();
    composition_.clear();
    injected_.clear();
}

void Input::InjectMouseMove(glm::vec2 position) {
    // The position is captured by value, as the event runs only at ApplyInjected, after this call
    // has returned.
    injected_.push_back([=] { ApplyMouseMove(position); });
}
void Input::InjectMouseButton(MouseButton button, bool down, glm::vec2 position) {
    injected_.push_back([=] { ApplyMouseButton(button, down, position); });
}
void Input::InjectTouch(long long id, Touch::Phase phase, glm::vec2 position) {
    injected_.push_back([=] { ApplyTouch(id, phase, position); });
}
void Input::InjectKey(SDL_Keycode key, bool down) {
    injected_.push_back([=] { ApplyKey(key, down, false); });
}
void Input::InjectText(const std::string& text) {
    injected_.push_back([=] { text_ += text; });
}

void Input::ApplyInjected() {
    // The list is emptied before its events run, so an event injected meanwhile would wait for the
    // next call instead of changing the list being walked.
    auto events = std::move(injected_);
    injected_.clear();
    for (auto& apply : events) apply();
}

void Input::ApplyMouseMove(glm::vec2 position) {
    mousePosition_ = position;
    mousePresent_ = true;
    // Moves in a row come to the last of them: only where the pointer went between presses matters.
    if (!mouseEvents_.empty() && mouseEvents_.back().kind == MouseEvent::Kind::Move)
        mouseEvents_.back().position = position;
    else
        mouseEvents_.push_back({MouseEvent::Kind::Move, MouseButton::Left, position});
}

void Input::ApplyMouseButton(MouseButton button, bool down, glm::vec2 position) {
    // Moving first puts the pointer where the button changed. A press at (5, 5) released at (9, 5)
    // is listed as Move, Press, Move, Release.
    ApplyMouseMove(position);
    auto& state = buttons_[Index(button)];
    // A repeated press or release is no new edge; only its move counts.
    if (down == state.held) return;
    if (down)
        state.pressed = true;
    else
        state.released = true;
    // Only held changes back on release: a click within one frame ends with pressed and released
    // both true and held false.
    state.held = down;
    mouseEvents_.push_back({down ? MouseEvent::Kind::Press : MouseEvent::Kind::Release, button, position});
}

// Keeps two views of a touch: touches_ holds one entry per id with the frame's total, touchEvents_
// one entry per change.
void Input::ApplyTouch(long long id, Touch::Phase phase, glm::vec2 position) {
    auto it =
        std::find_if(touches_.begin(), touches_.end(), [&](const Touch& touch) { return touch.id == id; });
    if (phase == Touch::Phase::Began || it == touches_.end()) {
        // A new start for an id still tracked replaces the old touch, so that an id is never
        // listed twice.
        if (it != touches_.end()) touches_.erase(it);
        touches_.push_back({id, position, glm::vec2(0), Touch::Phase::Began});
        touchEvents_.push_back(touches_.back());
        return;
    }
    // The event carries its own step, the touch the sum of the frame. From (10, 10) to (13, 14)
    // and then (15, 14), the events have deltas (3, 4) and (2, 0), the touch (5, 4). The step must
    // be taken before the position is overwritten.
    touchEvents_.push_back({id, position, position - it->position, phase});
    it->delta += position - it->position;
    it->position = position;
    // A touch that began this frame stays "began" until the next one, whatever else happens to it.
    if (it->phase != Touch::Phase::Began || phase == Touch::Phase::Ended || phase == Touch::Phase::Canceled)
        it->phase = phase;
}

void Input::ApplyPadButton(PadButton button, bool down) {
    auto& state = padButtons_[Index(button)];
    // Letting go of a button that is not held does nothing, which lets controller removal release
    // the whole set without false release edges.
    if (down == state.held) return;
    if (down)
        state.pressed = true;
    else
        state.released = true;
    state.held = down;
}

void Input::ApplyPadAxis(int axis, float value) {
    // The axis runs from -32768 to 32767, so the lowest value divides to just under -1 and is
    // clamped.
    const float unit = std::clamp(value / SDL_JOYSTICK_AXIS_MAX, -1.0f, 1.0f);
    // SDL's y grows downwards.
    if (axis == SDL_CONTROLLER_AXIS_LEFTX) padStick_.x = unit;
    if (axis == SDL_CONTROLLER_AXIS_LEFTY) padStick_.y = -unit;
}

void Input::ApplyKey(SDL_Keycode key, bool down, bool repeat) {
    // A release of an unknown key adds an entry that is neither held nor pressed; the next
    // BeginFrame drops it.
    auto& state = Key(key);
    // A held key's repeats count as presses, so a held backspace keeps deleting.
    if (down && (!state.held || repeat)) state.pressed = true;
    if (!down && state.held) state.released = true;
    state.held = down;
}

void Input::HandleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_MOUSEMOTION:
            // SDL also makes mouse events out of touches. They are skipped, as the finger events
            // below already report the touch.
            if (event.motion.which != SDL_TOUCH_MOUSEID)
                ApplyMouseMove(
                    FromSdlPixels(static_cast<float>(event.motion.x), static_cast<float>(event.motion.y)));
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP: {
            if (event.button.which == SDL_TOUCH_MOUSEID) break;
            MouseButton button = event.button.button == SDL_BUTTON_RIGHT    ? MouseButton::Right
                                 : event.button.button == SDL_BUTTON_MIDDLE ? MouseButton::Middle
                                                                            : MouseButton::Left;
            ApplyMouseButton(
                button, event.type == SDL_MOUSEBUTTONDOWN,
                FromSdlPixels(static_cast<float>(event.button.x), static_cast<float>(event.button.y)));
            break;
        }
        case SDL_MOUSEWHEEL:
            // Several wheel events in one frame add up; the precise values keep fractions of a
            // step.
            scroll_ += glm::vec2(event.wheel.preciseX, event.wheel.preciseY);
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            Touch::Phase phase = event.type == SDL_FINGERDOWN ? Touch::Phase::Began
                                 : event.type == SDL_FINGERUP ? Touch::Phase::Ended
                                                              : Touch::Phase::Moved;
            // SDL gives finger positions as fractions of the window: x 0.25 on a width of 800 is
            // pixel 200.
            glm::vec2 pixels(event.tfinger.x * static_cast<float>(Screen::Width()),
                             event.tfinger.y * static_cast<float>(Screen::Height()));
            ApplyTouch(static_cast<long long>(event.tfinger.fingerId), phase,
                       FromSdlPixels(pixels.x, pixels.y));
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            // SDL numbers further buttons after the d-pad; they have no slot in padButtons_ and
            // are left out.
            if (event.cbutton.button < kPadButtons)
                ApplyPadButton(static_cast<PadButton>(event.cbutton.button),
                               event.type == SDL_CONTROLLERBUTTONDOWN);
            break;
        case SDL_CONTROLLERAXISMOTION:
            ApplyPadAxis(event.caxis.axis, static_cast<float>(event.caxis.value));
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            // What the controller held is let go.
            for (size_t i = 0; i < kPadButtons; ++i) ApplyPadButton(static_cast<PadButton>(i), false);
            padStick_ = glm::vec2(0);
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
            ApplyKey(event.key.keysym.sym, event.type == SDL_KEYDOWN, event.key.repeat != 0);
            break;
        case SDL_TEXTINPUT:
            // Added rather than assigned, as one frame can bring several text events. The
            // committed text takes the place of the composition.
            text_ += event.text.text;
            composition_.clear();
            break;
        case SDL_TEXTEDITING:
            composition_ = event.edit.text;
            break;
        default:
            break;
    }
}

}  // namespace engine
