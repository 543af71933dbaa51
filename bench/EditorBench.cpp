/*
 * Times how long the editor takes to rebuild the rows of its layer list, of one layer's menu and
 * of the effect list. EditorScene brings up the launcher and opens the editor on a generated
 * banner; RebuildMenu then calls SetNewMenu repeatedly and steps a frame after each call with the
 * clock paused. The controllers are reached through static members, so the scene has to be alive
 * while a menu is rebuilt.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "animations/AnimatedImage.h"
#include "animations/AnimationLister.h"
#include "animations/ChannelAnimation.h"
#include "app/MainScene.h"
#include "channels/ChannelController.h"
#include "editor/EditorController.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/media/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSettings.h"
#include "launcher/AppController.h"
#include "launcher/PopupController.h"

namespace {

using quilby::EditorController;

constexpr int kLayers = 20;
constexpr int kEffectsPerLayer = 5;

// The launcher headless at 1080 x 1920 with the editor open on a banner of 20 picture layers, each with
// five effects of the catalogue.
struct EditorScene {
    EditorScene() {
        // The console log stays off until the destructor turns it on again, so that messages do
        // not mix with the benchmark's output.
        engine::Log::SetConsoleEnabled(false);
        engine::EngineSettings settings;
        settings.headless = true;
        settings.width = 1080;
        settings.height = 1920;
        settings.fixedStep = 1.0 / 60;
        // The frames between rebuilds only let the old rows go: nothing needs drawing.
        settings.drawOnlySavedFrames = true;
        settings.dataDir = "/tmp/quilby-bench-editor";
        engine = std::make_unique<engine::Engine>(settings);
        // Stored before the scene is built and the editor opened, so that both already find the
        // key set.
        engine::Prefs::SetInt(EditorController::kHasOpenedEditorKey, 1);
        quilby::MainScene::Build(engine->GetScene());
        engine->Step();
        quilby::AppController::ShowHomeScreen();
        auto made = std::make_unique<quilby::ChannelAnimation>(quilby::CHANNELTYPE::BANNER);
        made->RunFirstSetup();
        const auto catalogue = quilby::AnimationLister::GetAllAnimations();
        for (int i = 0; i < kLayers; ++i) {
            auto layer = std::make_unique<quilby::AnimatedImage>();
            layer->imageName = "layer" + std::to_string(i) + ".png";
            layer->image = engine::Texture::Solid(64, 64, {0.2f, 0.6f, 1, 1});
            // Takes the catalogue's first five entries and starts again at the front if it has
            // fewer: with 3, effects 3 and 4 are entries 0 and 1. The catalogue must not be empty,
            // as its size is the divisor.
            for (int e = 0; e < kEffectsPerLayer; ++e)
                layer->AddAnimation(catalogue[static_cast<std::size_t>(e) % catalogue.size()].create());
            made->AddImage(std::move(layer));
        }
        document = quilby::ChannelController::LoadChannelAnimation(std::move(made));
        EditorController::OpenEditor(*document);
        // At the fixed step of 1/60 this is about 192 frames, run before the popup is destroyed
        // and timing begins.
        engine->StepSeconds(3.2);
        quilby::PopupController::DestroyCurrentPopup();
        engine->Step();
    }
    ~EditorScene() { engine::Log::SetConsoleEnabled(true); }

    std::unique_ptr<engine::Engine> engine;
    // Not owned here: LoadChannelAnimation took the banner over and gave this pointer back.
    quilby::ChannelAnimation* document = nullptr;
};

// One rebuild of a menu's rows and their layout; the rows it replaced go at the end of a frame, outside
// the timing.
void RebuildMenu(benchmark::State& state, EditorController::MENU menu) {
    EditorScene scene;
    // Selects a layer before the first rebuild; the banner has 20, so front() exists.
    EditorController::_instance->currentImage = scene.document->images.front().get();
    for (auto _ : state) {
        EditorController::SetNewMenu(menu);
        state.PauseTiming();
        scene.engine->Step();
        state.ResumeTiming();
    }
    // Read after the last untimed frame, when the replaced rows are gone, so only the current rows
    // count.
    state.counters["rows"] =
        static_cast<double>(EditorController::_instance->OptionsHolder()->Children().size());
}

void BM_RebuildLayerList(benchmark::State& state) {
    RebuildMenu(state, EditorController::IMAGE_LIST);
}
void BM_RebuildLayerEdit(benchmark::State& state) {
    RebuildMenu(state, EditorController::IMAGE_EDIT);
}
void BM_RebuildEffectList(benchmark::State& state) {
    RebuildMenu(state, EditorController::ANIMATION_LIST);
}

// The paused frames do not count towards the library's minimum time, so the number of rebuilds is
// fixed and not left to it.
BENCHMARK(BM_RebuildLayerList)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_RebuildLayerEdit)->Unit(benchmark::kMillisecond)->Iterations(200);
BENCHMARK(BM_RebuildEffectList)->Unit(benchmark::kMillisecond)->Iterations(200);

}  // namespace
