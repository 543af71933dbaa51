/*
 * Opens and closes SDL controllers as their device events arrive, keeping the handles in a map
 * shared by the whole program.
 */
#include "engine/platform/GameControllers.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"

namespace engine {

void GameControllers::HandleEvent(const SDL_Event& event) {
    if (event.type == SDL_CONTROLLERDEVICEADDED) {
        // On arrival the event carries a device index, while on removal it carries the instance
        // id, so the map is keyed by the id asked for below.
        SDL_GameController* controller = SDL_GameControllerOpen(event.cdevice.which);
        if (!controller) {
            Log::Warning(std::string("Could not open a game controller: ") + SDL_GetError());
            return;
        }
        const SDL_JoystickID id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(controller));
        if (open_.count(id)) {
            // SDL counts opens of the same device, so this gives back only the extra one.
            SDL_GameControllerClose(controller);
            return;
        }
        open_[id] = controller;
        const char* name = SDL_GameControllerName(controller);
        Log::Info(std::string("Game controller connected: ") + (name ? name : "unnamed"));
    }
    if (event.type == SDL_CONTROLLERDEVICEREMOVED) {
        auto it = open_.find(event.cdevice.which);
        if (it == open_.end()) return;
        SDL_GameControllerClose(it->second);
        open_.erase(it);
        Log::Info("Game controller disconnected");
    }
}

void GameControllers::CloseAll() {
    for (auto& [id, controller] : open_) SDL_GameControllerClose(controller);
    // Emptied so that a later removal event does not close a handle twice.
    open_.clear();
}

}  // namespace engine
