#include <benchmark/benchmark.h>

#include <vector>

#include "engine/tween/Ease.h"
#include "engine/tween/TweenManager.h"
#include "engine/tween/Tweens.h"

namespace {

constexpr float kFrame = 1.f / 60.f;

// Float tweens that never end, so every frame steps all of them; ease picks each tween's curve.
std::vector<float> StartFloatTweens(int count, engine::Ease (*ease)(int index)) {
    engine::TweenManager::Instance().Reset();
    std::vector<float> values(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        float* value = &values[static_cast<size_t>(i)];
        auto tween =
            engine::Tweens::To([value] { return *value; }, [value](float v) { *value = v; }, 100.f, 1.5f);
        tween->SetEase(ease(i)).SetLoops(-1, engine::LoopType::Yoyo);
    }
    return values;
}

void StepFrames(benchmark::State& state, std::vector<float>& values) {
    for (auto _ : state) {
        engine::TweenManager::Instance().Update(kFrame);
        benchmark::DoNotOptimize(values.data());
        benchmark::ClobberMemory();
    }
    state.counters["ns_per_tween"] =
        benchmark::Counter(static_cast<double>(state.iterations()) * static_cast<double>(values.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    engine::TweenManager::Instance().Reset();
}

// The frame loop's tween share with 10,000 running tweens of the default ease.
void BM_FloatTweensDefaultEase(benchmark::State& state) {
    std::vector<float> values =
        StartFloatTweens(static_cast<int>(state.range(0)), [](int) { return engine::kDefaultEase; });
    StepFrames(state, values);
}
BENCHMARK(BM_FloatTweensDefaultEase)->Arg(10000)->Unit(benchmark::kMicrosecond);

// The same with every curve a document can choose in turn (all of them, Unset and the internal ones
// included), the costly Elastic and Flash ones among them.
void BM_FloatTweensEveryEase(benchmark::State& state) {
    std::vector<float> values = StartFloatTweens(static_cast<int>(state.range(0)), [](int i) {
        return static_cast<engine::Ease>(i % engine::kEaseCount);
    });
    StepFrames(state, values);
}
BENCHMARK(BM_FloatTweensEveryEase)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
