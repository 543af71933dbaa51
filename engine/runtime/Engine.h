#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/EngineSettings.h"
#include "engine/runtime/InputScript.h"
#include "engine/ui/RenderList.h"

namespace engine {

class Scene;
class Window;
class Renderer;

// Starts the platform, owns the window, renderer and scene, and runs frames in a fixed order: input and
// pointer events, behaviours' Update, routines, tweens, posted main-thread actions, deferred destroys,
// layout, drawing, routines waiting for the end of the frame.
class Engine {
public:
    explicit Engine(EngineSettings settings);
    ~Engine();
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    static Engine* Instance();
    // The process-wide state the engine owns back to a fresh start: the clock, input, tweens, pointer
    // events and the selection, the kept templates and shared assets, and the assets root (empty: the
    // environment's or the build's). The engine does it as it starts and as it stops; code that runs
    // without an engine (tests of one layer) does it itself.
    static void ResetState(const std::filesystem::path& assetRoot = {});

    // False when the platform could not start; the reason is logged.
    bool Ok() const { return ok_; }
    const EngineSettings& Settings() const { return settings_; }
    const std::filesystem::path& DataDir() const { return dataDir_; }
    Scene& GetScene() { return *scene_; }
    Renderer* GetRenderer() { return renderer_.get(); }
    Window* GetWindow() { return window_.get(); }

    // One frame: of the fixed step when set, else of the time since the last frame.
    void Step();
    void StepFrames(int count);
    // Frames of the fixed step (or of 1/60 s without one) until this much engine time has passed.
    void StepSeconds(double seconds);
    // Runs until a quit is asked for, the window closes, or the run time is over. Returns the exit code.
    int Run();
    void Quit(int exitCode = 0);
    bool QuitRequested() const { return quit_; }

    // The script's times count from the moment it is set (a script set before the first frame, from 0).
    void SetInputScript(InputScript script);
    // No script, or every event of it played and no wait left.
    bool ScriptFinished() const;
    // Saves a PNG of the last frame of the run.
    void SetFinalScreenshot(std::filesystem::path path);
    // Saves a PNG of this frame once it is drawn.
    void ScreenshotAfterDraw(std::filesystem::path path);
    // Called after every frame is drawn.
    void OnFrameDrawn(std::function<void()> callback);
    // Draws the scene into the renderer's output, without saving or presenting it, changed or not.
    void DrawScene();
    bool ScriptIsWaiting();

private:
    bool StartPlatform();
    void OpenDataDir();
    double NextDelta();
    void GatherInput();
    void PlayScript();
    void Draw();
    // Draws the frame unless it shows what the output already holds; returns whether it drew.
    bool Render();
    void SaveDueScreenshots();
    void WaitForFrameRate();
    void HoldClockForWorkers();

    EngineSettings settings_;
    bool ok_ = false;
    // What the renderer was last told about vertical sync (the window opens with Time::VSync()).
    bool vsyncApplied_ = false;
    // A fixed-step run's clock stands still while workers run, since holdingSince_ (SDL ticks; 0: not).
    bool holdClock_ = false;
    std::uint64_t holdingSince_ = 0;
    // Workers ran, or their posts waited, when the last frame began.
    bool workedLastFrame_ = false;
    bool quit_ = false;
    int exitCode_ = 0;
    std::filesystem::path dataDir_;
    std::unique_ptr<Window> window_;
    std::unique_ptr<Renderer> renderer_;
    RenderList drawList_;
    std::unique_ptr<Scene> scene_;
    std::optional<InputScript> script_;
    // When the script was set; a script's wait: the node it waits for, since when, and how long its clock
    // has stood so far.
    double scriptStart_ = 0;
    std::string scriptWaitPath_;
    double scriptWaitStart_ = 0;
    double scriptPausedSeconds_ = 0;
    std::vector<InputScript::Event> heldForNextFrame_;
    std::vector<std::filesystem::path> screenshots_;
    std::filesystem::path finalScreenshot_;
    std::vector<std::function<void()>> frameDrawn_;
    unsigned long long lastCounter_ = 0;
};

}  // namespace engine
