#include "engine/runtime/Engine.h"

#include <SDL.h>

#include <algorithm>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Node.h"
#include "engine/core/OutsideWork.h"
#include "engine/core/Prefs.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/core/Worker.h"
#include "engine/media/AudioMixer.h"
#include "engine/platform/GameControllers.h"
#include "engine/platform/Input.h"
#include "engine/platform/PickAnswers.h"
#include "engine/platform/Screen.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/tween/TweenManager.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/FileDialogs.h"
#include "engine/ui/LayoutRebuilder.h"

namespace engine {
namespace {

Engine* g_engine = nullptr;
// A stall (a debugger, a slow disk) must not make everything jump.
constexpr double kMaxDelta = 0.25;

}  // namespace

Engine::Engine(EngineSettings settings) : settings_(std::move(settings)) {
    g_engine = this;
    if (!settings_.logFile.empty() && !Log::SetFile(settings_.logFile))
        Log::Error("Could not open the log file " + settings_.logFile.string());
    MainThread::Bind();
    ResetState(settings_.assetRoot);
    ok_ = StartPlatform();
    OpenDataDir();
    scene_ = std::make_unique<Scene>();
    lastCounter_ = SDL_GetPerformanceCounter();
}

Engine::~Engine() {
    // Long work leaves early rather than being waited for. What a finished worker posts may launch another
    // (a sound decoded once its package is read).
    Worker::RequestStop();
    do {
        Worker::JoinAll();
        MainThread::RunPending();
    } while (!Worker::AllJoined());
    Worker::ClearStopRequest();
    scene_.reset();
    renderer_.reset();
    window_.reset();
    // Cached textures and sounds must go before the platform does.
    ResetState();
    AudioMixer::Close();
    Prefs::Close();
    SDL_Quit();
    Log::CloseFile();
    if (g_engine == this) g_engine = nullptr;
}

Engine* Engine::Instance() {
    return g_engine;
}

void Engine::ResetState(const std::filesystem::path& assetRoot) {
    Time::Reset();
    Input::Reset();
    TweenManager::Instance().Reset();
    EventSystem::Reset();
    PickAnswers::Clear();
    FileDialogs::Reset();
    Layouts::ClearCache();
    Assets::ClearCaches();
    if (assetRoot.empty())
        Assets::ResetRoot();
    else
        Assets::SetRoot(assetRoot.string());
    // Layouts name the engine's own components whether or not an engine runs.
    RegisterEngineComponents();
}

bool Engine::StartPlatform() {
    if (settings_.headless) SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
    // Wii Remotes are left to the launcher's own driver rather than taken for game controllers. A headless
    // run reads no controller of the machine's; its controller events come through the queue.
    SDL_SetHint(SDL_HINT_JOYSTICK_HIDAPI_WII, "0");
    Uint32 systems = SDL_INIT_EVENTS | SDL_INIT_TIMER |
                     (settings_.headless ? 0 : SDL_INIT_VIDEO | SDL_INIT_GAMECONTROLLER);
    if (SDL_Init(systems) != 0) {
        Log::Error(std::string("Could not start SDL: ") + SDL_GetError());
        return false;
    }
    WindowSettings windowSettings{settings_.title, settings_.width, settings_.height, settings_.headless,
                                  Time::VSync()};
    vsyncApplied_ = Time::VSync();
    window_ = Window::Open(windowSettings);
    if (!window_) return false;
    renderer_ = std::make_unique<Renderer>(window_->TakeRenderer());
    glm::ivec2 size = window_->PixelSize();
    Screen::SetSize(size.x, size.y);
    if (float dpi = 0; !settings_.headless && SDL_GetDisplayDPI(0, &dpi, nullptr, nullptr) == 0)
        Screen::SetDpi(dpi);
    return true;
}

void Engine::OpenDataDir() {
    dataDir_ = settings_.dataDir;
    if (dataDir_.empty()) {
        if (char* path = SDL_GetPrefPath(settings_.organization.c_str(), settings_.application.c_str())) {
            dataDir_ = path;
            SDL_free(path);
        } else {
            dataDir_ = std::filesystem::current_path() / "data";
        }
    }
    std::error_code error;
    std::filesystem::create_directories(dataDir_, error);
    if (error) Log::Error("Could not make the data folder " + dataDir_.string() + ": " + error.message());
    Prefs::Open(dataDir_ / "prefs.json");
}

double Engine::NextDelta() {
    Uint64 now = SDL_GetPerformanceCounter();
    double real =
        static_cast<double>(now - lastCounter_) / static_cast<double>(SDL_GetPerformanceFrequency());
    lastCounter_ = now;
    if (settings_.fixedStep > 0) return holdClock_ ? 0.0 : settings_.fixedStep;
    return std::clamp(real, 0.0, kMaxDelta);
}

void Engine::Step() {
    Time::BeginFrame(NextDelta());
    // The frame that reaches the run time is the last one, and it is still drawn.
    if (settings_.runFor > 0 && Time::time() + 1e-6 >= settings_.runFor) quit_ = true;
    GatherInput();
    Canvas::FitOverlays(*GetScene().Root());
    EventSystem::Current().Process(GetScene());
    scene_->Update();
    scene_->Routines().Step();
    TweenManager::Instance().Update(Time::deltaTime());
    MainThread::RunPending();
    scene_->FlushDestroyed();
    LayoutRebuilder::RebuildAll(GetScene());
    Draw();
    scene_->Routines().StepEndOfFrame();
    scene_->FlushDestroyed();
    Prefs::SaveIfChanged();
}

void Engine::StepFrames(int count) {
    for (int i = 0; i < count && !quit_; ++i) Step();
}

void Engine::StepSeconds(double seconds) {
    double step = settings_.fixedStep > 0 ? settings_.fixedStep : 1.0 / 60.0;
    double saved = settings_.fixedStep;
    settings_.fixedStep = step;
    double end = Time::time() + seconds - 1e-6;
    while (Time::time() < end && !quit_) Step();
    settings_.fixedStep = saved;
}

void Engine::GatherInput() {
    Input::BeginFrame();
    Input::ApplyInjected();
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) quit_ = true;
        if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && window_) {
            glm::ivec2 size = window_->PixelSize();
            Screen::SetSize(size.x, size.y);
        }
        GameControllers::HandleEvent(event);
        // The window's pixels may be gone (uncovered, resized, shown again): the next frame draws them.
        if (event.type == SDL_WINDOWEVENT && renderer_) renderer_->Invalidate();
        if (event.type == SDL_RENDER_TARGETS_RESET || event.type == SDL_RENDER_DEVICE_RESET ||
            event.type == SDL_APP_DIDENTERFOREGROUND) {
            if (renderer_) renderer_->Invalidate();
        }
        Input::HandleEvent(event);
    }
    PlayScript();
    Input::ApplyInjected();
}

void Engine::PlayScript() {
    // Releases that finish last frame's taps and key presses.
    for (const auto& held : heldForNextFrame_) {
        glm::vec2 at = Screen::FromDesignTopLeft(held.position);
        if (held.kind == InputScript::Event::Kind::Tap)
            Input::InjectMouseButton(MouseButton::Left, false, at);
        if (held.kind == InputScript::Event::Kind::Key) Input::InjectKey(held.key, false);
    }
    heldForNextFrame_.clear();
    if (!script_ || ScriptIsWaiting()) return;
    using Kind = InputScript::Event::Kind;
    for (const auto& event : script_->TakeDue(Time::time() - scriptStart_ - scriptPausedSeconds_)) {
        glm::vec2 at = Screen::FromDesignTopLeft(event.position);
        MouseButton button = event.rightButton ? MouseButton::Right : MouseButton::Left;
        switch (event.kind) {
            case Kind::Tap:
                Input::InjectMouseButton(MouseButton::Left, true, at);
                heldForNextFrame_.push_back(event);
                break;
            case Kind::Down:
                Input::InjectMouseButton(button, true, at);
                break;
            case Kind::Up:
                Input::InjectMouseButton(button, false, at);
                break;
            case Kind::Move:
                Input::InjectMouseMove(at);
                break;
            case Kind::Touch: {
                Touch::Phase phase = event.touchPhase == 0   ? Touch::Phase::Began
                                     : event.touchPhase == 1 ? Touch::Phase::Moved
                                                             : Touch::Phase::Ended;
                Input::InjectTouch(event.touchId, phase, at);
                break;
            }
            case Kind::Key:
                Input::InjectKey(event.key, true);
                heldForNextFrame_.push_back(event);
                break;
            case Kind::Text:
                Input::InjectText(event.text);
                break;
            case Kind::Screenshot:
                screenshots_.emplace_back(event.text);
                break;
            case Kind::Pick:
                PickAnswers::Queue(event.text == "-" ? PickAnswers::Answer{}
                                                     : PickAnswers::Answer{event.text});
                break;
            // The frame is still drawn, so a screenshot of the same time sees it.
            case Kind::Quit:
                quit_ = true;
                break;
            case Kind::Wait:
                scriptWaitPath_ = event.text;
                scriptWaitStart_ = Time::time();
                break;
        }
    }
}

// While a wait lasts the script's clock stands; the run fails once it has waited too long.
bool Engine::ScriptIsWaiting() {
    if (scriptWaitPath_.empty()) return false;
    const Node* node = scene_ ? scene_->Root()->Find(scriptWaitPath_) : nullptr;
    const double waited = Time::time() - scriptWaitStart_;
    if (node && node->ActiveInHierarchy()) {
        scriptPausedSeconds_ += waited;
        scriptWaitPath_.clear();
        return false;
    }
    if (waited > InputScript::kWaitLimitSeconds) {
        Log::Error("The input script waited " +
                   std::to_string(static_cast<int>(InputScript::kWaitLimitSeconds)) + " s for " +
                   scriptWaitPath_ + " to be active; the run fails");
        scriptWaitPath_.clear();
        script_.reset();
        Quit(1);
    }
    return true;
}

// A frame that shows what the last one showed is not drawn or presented again. One that is saved or
// handed to a callback is drawn whatever it holds, so that what reads it sees this frame's own pixels.
void Engine::Draw() {
    if (!renderer_) return;
    if (quit_ && !finalScreenshot_.empty()) screenshots_.push_back(finalScreenshot_);
    const bool read = !screenshots_.empty() || !frameDrawn_.empty();
    const bool unseen = settings_.headless && settings_.drawOnlySavedFrames && !read;
    if (!unseen) {
        if (read) renderer_->Invalidate();
        const bool drew = Render();
        SaveDueScreenshots();
        for (auto& callback : frameDrawn_) callback();
        if (drew && window_) window_->Present(renderer_->DamageLastFrame());
    }
    WaitForFrameRate();
}

bool Engine::Render() {
    drawList_.Build(*scene_, Camera::Main(), glm::vec2(renderer_->OutputSize()));
    return renderer_->Render(drawList_);
}

void Engine::DrawScene() {
    if (!renderer_) return;
    renderer_->Invalidate();
    Render();
}

void Engine::SaveDueScreenshots() {
    for (const auto& path : screenshots_) {
        if (renderer_->SaveScreenshot(path))
            Log::Info("Saved a screenshot to " + path.string());
        else
            Log::Error("Could not save a screenshot to " + path.string());
    }
    screenshots_.clear();
}

// Vertical sync paces presenting at the display's rate; the target frame rate still caps a faster display.
// A headless run on the real clock keeps to the target frame rate too, rather than spinning a core.
void Engine::WaitForFrameRate() {
    if (settings_.fixedStep > 0) return;
    if (!settings_.headless && Time::VSync() != vsyncApplied_ && renderer_) {
        if (!renderer_->SetVSync(Time::VSync()))
            Log::Warning(std::string("No vertical sync: ") + SDL_GetError());
        vsyncApplied_ = Time::VSync();
    }
    if (Time::TargetFrameRate() <= 0) return;
    double frame = 1.0 / Time::TargetFrameRate();
    double spent = static_cast<double>(SDL_GetPerformanceCounter() - lastCounter_) /
                   static_cast<double>(SDL_GetPerformanceFrequency());
    if (spent < frame) SDL_Delay(static_cast<Uint32>((frame - spent) * 1000));
}

int Engine::Run() {
    long long frames = 0;
    while (!quit_) {
        HoldClockForWorkers();
        Step();
        ++frames;
    }
    if (renderer_)
        Log::Info("Drew " + std::to_string(renderer_->FramesDrawn()) + " of " + std::to_string(frames) +
                  " frames");
    return exitCode_;
}

// A fixed-step run repeats exactly: while a worker runs (loading the channels), what it posted has yet
// to run, or outside work is in flight (the service's answers), frames go on but its clock holds still,
// so that work takes none of the run's time however fast the machine or the network is, and its results
// land at the same engine time in every run. A routine awaiting a result resumes the frame after the
// result is posted, so the clock holds one frame more. Work that never ends lets the clock go after a
// while.
void Engine::HoldClockForWorkers() {
    constexpr Uint64 kLongestHoldMs = 30000;
    const bool working = settings_.fixedStep > 0 &&
                         (Worker::Running() > 0 || MainThread::HasPending() || OutsideWork::InFlight() > 0);
    const bool settling = workedLastFrame_;
    workedLastFrame_ = working;
    if (!working && !settling) {
        holdingSince_ = 0;
        holdClock_ = false;
        return;
    }
    if (holdingSince_ == 0) holdingSince_ = SDL_GetTicks64();
    holdClock_ = SDL_GetTicks64() - holdingSince_ < kLongestHoldMs;
    if (!holdClock_) return;
    // The worker may need this core.
    SDL_Delay(1);
}

void Engine::Quit(int exitCode) {
    quit_ = true;
    exitCode_ = exitCode;
}

void Engine::SetInputScript(InputScript script) {
    script_ = std::move(script);
    scriptWaitPath_.clear();
    scriptStart_ = Time::time();
    scriptPausedSeconds_ = 0;
}

bool Engine::ScriptFinished() const {
    return !script_ || (script_->Finished() && scriptWaitPath_.empty());
}

void Engine::SetFinalScreenshot(std::filesystem::path path) {
    finalScreenshot_ = std::move(path);
}

void Engine::ScreenshotAfterDraw(std::filesystem::path path) {
    screenshots_.push_back(std::move(path));
}

void Engine::OnFrameDrawn(std::function<void()> callback) {
    frameDrawn_.push_back(std::move(callback));
}

}  // namespace engine
