#pragma once

#include <SDL_keycode.h>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "launcher/NavigationArrows.h"

namespace engine {
class Button;
class CloneMap;
class Node;
}  // namespace engine

namespace quilby {

// The keys a desktop user reaches for. Escape and Backspace (and a phone's back key) act as Back: the
// popup's no or OK, else closing the open channel. Left and Right turn pages, or change the open
// channel. Enter starts the open channel. F11 switches full screen and stores it. Each key presses what
// the pointer would, only where the pointer could: a button under a popup, a fade or a hidden arrow
// takes no key either. A focused text field keeps Backspace, the arrows and Enter for itself. While the
// focus shows (FocusController), the arrows move it and Enter presses what has it instead.
class KeyboardController : public engine::ComponentOf<KeyboardController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "KeyboardController";
    static inline KeyboardController* _instance = nullptr;

    // Back: the popup's no or OK, else closing the open channel.
    void Back();
    // The next or previous page, or the open channel's neighbour, as its arrow would.
    void Turn(bool forward);

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    void Update() override;

private:
    static bool Pressed(SDL_Keycode key);
    static bool TextFieldHasFocus();
    // Whether a tap at the node's centre would reach it, through whatever covers it.
    static bool Reachable(const engine::Node& node);
    static bool PressButton(engine::Button* button);
    static void ToggleFullScreen();

    void StartChannel();

    engine::Ref<engine::Button> backButton_;
    engine::Ref<engine::Button> startButton_;
    NavigationArrows arrows_;
};

}  // namespace quilby
