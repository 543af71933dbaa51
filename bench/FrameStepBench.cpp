/*
 * Times the animation work of one frame without drawing: the clock moves on, then the scene, the
 * routines and the tweens are updated in that order. The clock and the tween manager are shared by
 * the process, so both are reset before the setup.
 */
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace {

// An empty behaviour that exists to own the waiting routines.
class Host : public engine::ComponentOf<Host, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "Host";
};

// The wait is far longer than the run's simulated time, so each step finds the routine still
// waiting.
engine::Routine WaitLong() {
    co_await engine::WaitForSeconds(1e9);
}

// The engine's per-frame share for animation: 10,000 running tweens and 1,000 waiting routines.
void BM_FrameStep(benchmark::State& state) {
    const int tweenCount = static_cast<int>(state.range(0));
    engine::Time::Reset();
    engine::TweenManager::Instance().Reset();
    engine::Scene scene;
    auto* host = engine::Node::Create("host", scene.Root())->AddComponent<Host>();
    for (int i = 0; i < 1000; ++i) host->StartRoutine(WaitLong());
    std::vector<float> values(static_cast<size_t>(tweenCount));
    for (int i = 0; i < tweenCount; ++i) {
        // The tweens keep this pointer, so the vector is sized beforehand and must not grow.
        float* value = &values[static_cast<size_t>(i)];
        engine::Tweens::To([value] { return *value; }, [value](float v) { *value = v; }, 100.0f, 2.0f)
            ->SetLoops(-1, engine::LoopType::Yoyo);
    }
    for (auto _ : state) {
        engine::Time::BeginFrame(1.0 / 144.0);
        scene.Update();
        scene.Routines().Step();
        engine::TweenManager::Instance().Update(engine::Time::deltaTime());
        benchmark::DoNotOptimize(values.data());
    }
    // The inverted rate is time per tween, with the routines' share included: a frame of 1 ms with
    // 10,000 tweens gives 100 ns.
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * tweenCount,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    // Drops the tweens before the values they point to are destroyed.
    engine::TweenManager::Instance().Reset();
}
BENCHMARK(BM_FrameStep)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
