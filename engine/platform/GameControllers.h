#pragma once

#include <SDL_events.h>
#include <SDL_gamecontroller.h>

#include <map>

namespace engine {

// The game controllers plugged in: each is opened as SDL announces it, so that its buttons and sticks
// arrive as events, and closed when it goes.
class GameControllers {
public:
    static void HandleEvent(const SDL_Event& event);
    static void CloseAll();
    static int Count() { return static_cast<int>(open_.size()); }

private:
    // By joystick instance id.
    static inline std::map<SDL_JoystickID, SDL_GameController*> open_;
};

}  // namespace engine
