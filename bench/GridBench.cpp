#include <benchmark/benchmark.h>

#include "bench/IconGridScene.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"

namespace {

// Placing 200 channels with their icons on 20 pages of the real home grid at 1080 x 2400: their tiles
// drawn, their icons' layers put on every tile. Each iteration in a scene of its own.
void BM_BuildTwentyPages(benchmark::State& state) {
    int tiles = 0;
    for (auto _ : state) {
        state.PauseTiming();
        {
            IconGridScene scene(true);
            state.ResumeTiming();
            scene.PlaceChannels();
            scene.Engine().Step();
            state.PauseTiming();
            tiles = scene.Tiles();
        }
        state.ResumeTiming();
    }
    state.counters["channels"] = tiles;
}
BENCHMARK(BM_BuildTwentyPages)->Unit(benchmark::kMillisecond)->Iterations(5);

// One whole engine frame of that grid with the home screen up and the icons playing, drawing included.
void BM_FrameOfTwentyPages(benchmark::State& state) {
    IconGridScene scene(true);
    scene.PlaceChannels();
    scene.Engine().StepFrames(10);
    for (auto _ : state) scene.Engine().Step();
    state.counters["draw_calls"] = scene.Engine().GetRenderer()->DrawCallsLastFrame();
}
BENCHMARK(BM_FrameOfTwentyPages)->Unit(benchmark::kMillisecond);

// The drawing of that frame alone, software renderer, drawn afresh each time.
void BM_DrawTwentyPages(benchmark::State& state) {
    IconGridScene scene(true);
    scene.PlaceChannels();
    scene.Engine().StepFrames(10);
    for (auto _ : state) scene.Engine().DrawScene();
    engine::Renderer& renderer = *scene.Engine().GetRenderer();
    state.counters["layer_pictures"] = static_cast<double>(renderer.LayerTargetCount());
    state.counters["pictures_made"] = static_cast<double>(renderer.LayerTargetsMade());
    state.counters["draw_calls"] = renderer.DrawCallsLastFrame();
}
BENCHMARK(BM_DrawTwentyPages)->Unit(benchmark::kMillisecond);

}  // namespace
