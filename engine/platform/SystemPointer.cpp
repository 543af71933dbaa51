/*
 * Picks the pointer from what the session offers: a candidate's Open returns null when it cannot
 * work, so the choice falls through to the next, and the launcher's own pointer ends the chain.
 */
#include "engine/platform/SystemPointer.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/core/Log.h"
#include "engine/platform/LauncherPointer.h"
#include "engine/platform/UinputPointer.h"
#include "engine/platform/XTestPointer.h"

namespace engine {

namespace {

bool UnderWayland() {
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return wayland && *wayland;
}

glm::ivec2 DesktopSize() {
    SDL_DisplayMode mode{};
    // A size of 0 by 0, given when SDL's video is not up or reports no mode, makes
    // UinputPointer::Open return null.
    if (SDL_WasInit(SDL_INIT_VIDEO) && SDL_GetDesktopDisplayMode(0, &mode) == 0) return {mode.w, mode.h};
    return {0, 0};
}

std::unique_ptr<SystemPointer> ChooseDesktop() {
    if (!UnderWayland()) {
        if (auto pointer = XTestPointer::Open()) return pointer;
    }
    if (auto pointer = UinputPointer::Open(DesktopSize())) return pointer;
    return std::make_unique<LauncherPointer>();
}

}  // namespace

std::unique_ptr<SystemPointer> SystemPointer::Choose(bool headless) {
    std::unique_ptr<SystemPointer> pointer = headless ? std::make_unique<LauncherPointer>() : ChooseDesktop();
    Log::Info(std::string("The main Wii Remote drives ") + pointer->Name());
    return pointer;
}

}  // namespace engine
