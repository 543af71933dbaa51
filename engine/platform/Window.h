#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
struct SDL_Rect;

namespace engine {

struct WindowSettings {
    std::string title = "Window";
    // Rendering size in pixels; 0 picks a portrait window that fits the desktop.
    int width = 0;
    int height = 0;
    // Draws into memory with the software renderer: no display needed.
    bool headless = false;
    bool vsync = false;
};

// The platform window (or, headless, an off-screen surface) and the SDL renderer that draws into it.
class Window {
public:
    static std::unique_ptr<Window> Open(const WindowSettings& settings);
    // The main display's refresh rate and size in pixels; none where there is no display to ask.
    static std::optional<int> DisplayRefreshRate();
    static std::optional<glm::ivec2> DisplaySize();
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool Headless() const { return !window_; }
    SDL_Window* Handle() const { return window_; }
    // Hands the renderer over to its owner; made once.
    SDL_Renderer* TakeRenderer();
    glm::ivec2 PixelSize() const;
    void Resize(int width, int height);
    // Full screen at the desktop's own resolution, or back to a window.
    void SetFullScreen(bool fullScreen);
    // False for a headless window.
    bool FullScreen() const;
    void SetTitle(const std::string& title);
    // Shows what was drawn; only the damage rectangles (SDL pixels) when the renderer drew only those,
    // into the window's own pixels as the software renderer does.
    void Present(const std::vector<SDL_Rect>& damage);

private:
    Window() = default;
    bool OpenDesktop(const WindowSettings& settings);
    bool OpenHeadless(const WindowSettings& settings);

    SDL_Window* window_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    bool rendererTaken_ = false;
};

}  // namespace engine
