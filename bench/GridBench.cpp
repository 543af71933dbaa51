#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "app/MainScene.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSettings.h"
#include "launcher/AppController.h"

namespace {

using quilby::AppController;

// The launcher headless at 1080 x 2400 (five rows, ten cells a page) with 20 pages, and 200 channels to
// fill them.
struct GridScene {
    GridScene() {
        engine::Log::SetConsoleEnabled(false);
        engine::EngineSettings settings;
        settings.headless = true;
        settings.width = 1080;
        settings.height = 2400;
        settings.fixedStep = 1.0 / 60;
        settings.dataDir = "/tmp/quilby-bench-grid";
        engine = std::make_unique<engine::Engine>(settings);
        engine::Prefs::SetInt(AppController::kNumberOfPagesKey, kPages);
        quilby::MainScene::Build(engine->GetScene());
        engine->Step();
        // The home screen as it is once the channels are loaded: the start screen gone.
        AppController::ShowHomeScreen();
        const int perPage = AppController::maxAppsPerScreen();
        for (int page = 0; page < kPages; ++page) {
            for (int cell = 0; cell < perPage; ++cell) {
                auto info = std::make_shared<quilby::AppInfo>("App " + std::to_string(page * perPage + cell),
                                                              "com.example.app" + std::to_string(cell));
                auto channel = std::make_unique<quilby::Channel>(info);
                channel->gridNumber = page;
                channel->xPosition = cell % 2;
                channel->yPosition = cell / 2;
                channels.push_back(std::move(channel));
            }
        }
    }
    ~GridScene() { engine::Log::SetConsoleEnabled(true); }

    void Build() {
        AppController::RefreshGrids();
        for (auto& channel : channels) AppController::InsertChannel(*channel);
    }
    // Back to empty pages, outside the timing.
    void Clear() {
        engine::Prefs::SetInt(AppController::kNumberOfPagesKey, 1);
        AppController::RefreshGrids();
        engine->Step();
        engine::Prefs::SetInt(AppController::kNumberOfPagesKey, kPages);
    }

    static constexpr int kPages = 20;
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::unique_ptr<quilby::Channel>> channels;
};

void BM_BuildTwentyPages(benchmark::State& state) {
    GridScene scene;
    for (auto _ : state) {
        scene.Build();
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
    }
    state.counters["channels"] = static_cast<double>(scene.channels.size());
}
BENCHMARK(BM_BuildTwentyPages)->Unit(benchmark::kMillisecond);

void BM_IdleFrameOfTwentyPages(benchmark::State& state) {
    GridScene scene;
    scene.Build();
    scene.engine->Step();
    for (auto _ : state) scene.engine->Step();
}
BENCHMARK(BM_IdleFrameOfTwentyPages)->Unit(benchmark::kMillisecond);

// The drawing alone, so the frame's own work is the difference.
void BM_DrawTwentyPages(benchmark::State& state) {
    GridScene scene;
    scene.Build();
    scene.engine->Step();
    for (auto _ : state) scene.engine->DrawScene();
    state.counters["layer_pictures"] = static_cast<double>(scene.engine->GetRenderer()->LayerTargetCount());
    state.counters["pictures_made"] = static_cast<double>(scene.engine->GetRenderer()->LayerTargetsMade());
}
BENCHMARK(BM_DrawTwentyPages)->Unit(benchmark::kMillisecond);

}  // namespace
