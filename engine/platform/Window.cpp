/*
 * Opens either a desktop window or an in-memory surface and makes the SDL renderer that draws into
 * it. Open picks the path; the headless one leaves window_ null, and the window operations test
 * that and do nothing. TakeRenderer passes on the duty to destroy the renderer, while PixelSize
 * and Present go on using it. Present then shows either the whole frame or just the rectangles
 * that changed.
 */
#include "engine/platform/Window.h"

#include <SDL.h>

#include <algorithm>
#include <string_view>

#include "engine/core/Log.h"

namespace engine {
namespace {

// A 9:16 window as tall as most of the desktop allows.
glm::ivec2 FittingPortraitSize() {
    SDL_Rect usable{0, 0, 1920, 1080};
    SDL_GetDisplayUsableBounds(0, &usable);
    // With 1080 usable rows the height is 972 and the width 972 * 9 / 16 = 546 after integer
    // division. The floor of 480 wins on very low desktops.
    int height = std::max(480, usable.h * 9 / 10);
    return {height * 9 / 16, height};
}

std::optional<SDL_DisplayMode> MainDisplayMode() {
    SDL_DisplayMode mode;
    if (SDL_WasInit(SDL_INIT_VIDEO) == 0 || SDL_GetCurrentDisplayMode(0, &mode) != 0) return std::nullopt;
    return mode;
}

}  // namespace

std::unique_ptr<Window> Window::Open(const WindowSettings& settings) {
    // The constructor is private, so make_unique cannot be used. When opening fails half way, the
    // destructor releases whatever was already made.
    std::unique_ptr<Window> window(new Window());
    bool opened = settings.headless ? window->OpenHeadless(settings) : window->OpenDesktop(settings);
    if (!opened) return nullptr;
    return window;
}

bool Window::OpenHeadless(const WindowSettings& settings) {
    // Each side falls back on its own here, while OpenDesktop uses the settings only when both
    // sides are given.
    int width = settings.width > 0 ? settings.width : 1080;
    int height = settings.height > 0 ? settings.height : 1920;
    surface_ = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_RGBA32);
    if (!surface_) {
        Log::Error(std::string("Could not make the off-screen surface: ") + SDL_GetError());
        return false;
    }
    // This renderer draws straight into surface_, so the surface has to outlive it.
    renderer_ = SDL_CreateSoftwareRenderer(surface_);
    if (!renderer_) {
        Log::Error(std::string("Could not make the software renderer: ") + SDL_GetError());
        return false;
    }
    return true;
}

bool Window::OpenDesktop(const WindowSettings& settings) {
    glm::ivec2 size = settings.width > 0 && settings.height > 0 ? glm::ivec2(settings.width, settings.height)
                                                                : FittingPortraitSize();
    window_ = SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, size.x,
                               size.y, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        Log::Error(std::string("Could not open the window: ") + SDL_GetError());
        return false;
    }
    // On X11 a software renderer draws into the window's own pixels, which then go to the display as they
    // are (only the changed parts, see Present), rather than through a second, accelerated renderer that
    // would send the whole window every frame. Other video drivers may have no such pixels of their own.
    // Only the window's pixels use this; the user's setting wins.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::string_view(driver) == "x11")
        SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
    Uint32 flags = SDL_RENDERER_ACCELERATED | SDL_RENDERER_TARGETTEXTURE;
    if (settings.vsync) flags |= SDL_RENDERER_PRESENTVSYNC;
    renderer_ = SDL_CreateRenderer(window_, -1, flags);
    if (!renderer_) {
        Log::Warning(std::string("No accelerated renderer, drawing in software: ") + SDL_GetError());
        // The second try asks for software alone, dropping vsync and render targets from the
        // request.
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    }
    if (!renderer_) {
        Log::Error(std::string("Could not make a renderer: ") + SDL_GetError());
        return false;
    }
    return true;
}

Window::~Window() {
    // The renderer goes before the surface or window it draws into. Once taken, it is left to its
    // new owner.
    if (!rendererTaken_ && renderer_) SDL_DestroyRenderer(renderer_);
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
}

SDL_Renderer* Window::TakeRenderer() {
    // renderer_ keeps its value because PixelSize and Present still need it, so neither may be
    // called once the new owner has destroyed it.
    rendererTaken_ = true;
    return renderer_;
}

glm::ivec2 Window::PixelSize() const {
    int width = 0, height = 0;
    if (renderer_) SDL_GetRendererOutputSize(renderer_, &width, &height);
    return {width, height};
}

std::optional<int> Window::DisplayRefreshRate() {
    const auto mode = MainDisplayMode();
    // SDL reports a rate of 0 when it does not know it, which becomes no value here.
    if (!mode || mode->refresh_rate <= 0) return std::nullopt;
    return mode->refresh_rate;
}

std::optional<glm::ivec2> Window::DisplaySize() {
    const auto mode = MainDisplayMode();
    if (!mode || mode->w <= 0 || mode->h <= 0) return std::nullopt;
    return glm::ivec2(mode->w, mode->h);
}

void Window::SetFullScreen(bool fullScreen) {
    if (window_) SDL_SetWindowFullscreen(window_, fullScreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
}

bool Window::FullScreen() const {
    // The desktop full-screen flag that SetFullScreen passes contains the SDL_WINDOW_FULLSCREEN
    // bit, so this test finds it.
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
}

void Window::Resize(int width, int height) {
    if (window_) SDL_SetWindowSize(window_, width, height);
}

void Window::SetTitle(const std::string& title) {
    if (window_) SDL_SetWindowTitle(window_, title.c_str());
}

void Window::Present(const std::vector<SDL_Rect>& damage) {
    if (!renderer_) return;
    // An empty list means the whole frame is shown, not that nothing changed.
    if (damage.empty() || !window_) {
        SDL_RenderPresent(renderer_);
        return;
    }
    // SDL batches draw commands, so they must be carried out before the window's pixels are sent;
    // otherwise the rectangles could show the previous drawing.
    SDL_RenderFlush(renderer_);
    if (SDL_UpdateWindowSurfaceRects(window_, damage.data(), static_cast<int>(damage.size())) != 0)
        SDL_RenderPresent(renderer_);
}

}  // namespace engine
