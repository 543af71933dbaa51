#include <benchmark/benchmark.h>

#include "bench/AllocationCounter.h"
#include "bench/IconGridScene.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"

namespace {

// One whole engine frame of the real home screen with 200 tiles whose icons play, drawing included: the
// tiles of the page on screen are drawn, the others stepped. Timed within one loop of the icons (the
// first frames, where every layer is put on screen, and the loop's start, where the layers are built
// afresh, are counted apart).
void BM_PlaybackFrame200Tiles(benchmark::State& state) {
    IconGridScene scene(true);
    scene.PlaceChannels();
    engine::Engine& engine = scene.Engine();
    engine.StepFrames(10);
    const long long drawnBefore = engine.GetRenderer()->FramesDrawn();
    long long frames = 0, allocations = 0, loopAllocations = 0, loopStarts = 0;
    for (auto _ : state) {
        const float timeBefore = scene.IconTime();
        const long long before = AllocationCounter::Count();
        engine.Step();
        const long long made = AllocationCounter::Count() - before;
        if (scene.IconTime() < timeBefore) {
            loopAllocations += made;
            ++loopStarts;
            continue;
        }
        allocations += made;
        ++frames;
    }
    const bool counted = AllocationCounter::Available();
    state.counters["allocations_per_frame"] =
        counted && frames > 0 ? static_cast<double>(allocations) / static_cast<double>(frames) : -1;
    state.counters["allocations_per_loop_start"] =
        counted && loopStarts > 0 ? static_cast<double>(loopAllocations) / static_cast<double>(loopStarts)
                                  : -1;
    state.counters["frames_drawn"] = static_cast<double>(engine.GetRenderer()->FramesDrawn() - drawnBefore);
    state.counters["draw_calls"] = engine.GetRenderer()->DrawCallsLastFrame();
    state.counters["tiles"] = scene.Tiles();
}
BENCHMARK(BM_PlaybackFrame200Tiles)->Unit(benchmark::kMicrosecond)->Iterations(600);

// The same frame as a headless run from the command line steps it: nothing drawn.
void BM_PlaybackFrame200TilesUndrawn(benchmark::State& state) {
    IconGridScene scene(false);
    scene.PlaceChannels();
    engine::Engine& engine = scene.Engine();
    engine.StepFrames(10);
    const long long before = AllocationCounter::Count();
    long long frames = 0;
    for (auto _ : state) {
        engine.Step();
        ++frames;
    }
    const long long allocations = AllocationCounter::Count() - before;
    state.counters["allocations_per_frame"] =
        AllocationCounter::Available() ? static_cast<double>(allocations) / static_cast<double>(frames) : -1;
}
BENCHMARK(BM_PlaybackFrame200TilesUndrawn)->Unit(benchmark::kMicrosecond)->Iterations(280);

}  // namespace
