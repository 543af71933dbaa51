// The launcher started on a data folder of many channels (made by tools/make_channel_folder.py, named by
// QUILBY_SCALE_FOLDER, drawn at QUILBY_SCALE_SIZE, "1080x1920" unless set): the time from the start
// screen's tap to the grid, the single-core floor of decoding the first page's icons, and how long a
// channel whose banner was not decoded yet waits for it. bench/media_at_scale.py runs them for each folder
// and on one core and on four.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "app/MainScene.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "channels/ZipPackage.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/media/GifDecoder.h"
#include "engine/media/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSettings.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using quilby::SaveManager;

// The channel clock starts 0.6 s after the tap (0.15 s before the zoom, 0.45 s into it); the zoom ends at
// 0.7 s. A banner not in by then holds its clock; one not in by the end of the zoom starts late.
constexpr double kClockStartSeconds = 0.6;
constexpr double kZoomEndSeconds = 0.7;

fs::path Folder() {
    const char* folder = std::getenv("QUILBY_SCALE_FOLDER");
    return folder ? fs::path(folder) : fs::path();
}

std::pair<int, int> Size() {
    const char* size = std::getenv("QUILBY_SCALE_SIZE");
    const std::string text = size ? size : "1080x1920";
    const auto x = text.find('x');
    return {std::stoi(text.substr(0, x)), std::stoi(text.substr(x + 1))};
}

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The launcher's scene headless in real time, waiting on the start screen.
struct ScaleScene {
    ScaleScene() {
        engine::EngineSettings settings;
        settings.headless = true;
        std::tie(settings.width, settings.height) = Size();
        settings.dataDir = Folder();
        settings.drawOnlySavedFrames = true;
        engine = std::make_unique<engine::Engine>(settings);
        quilby::MainScene::Build(engine->GetScene());
        engine->Step();
    }

    // The tap's work: every channel read and placed, the first page's icons decoded.
    void LoadChannels() {
        SaveManager::LoadAllChannels();
        while (SaveManager::_instance->isLoadingApps) engine->Step();
    }

    std::unique_ptr<engine::Engine> engine;
};

bool HasFolder(benchmark::State& state) {
    if (!Folder().empty()) return true;
    state.SkipWithError("QUILBY_SCALE_FOLDER names no folder (bench/media_at_scale.py makes them)");
    return false;
}

void BM_TapToGrid(benchmark::State& state) {
    if (!HasFolder(state)) return;
    engine::Log::SetConsoleEnabled(false);
    std::size_t placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<ScaleScene>();
        state.ResumeTiming();
        scene->LoadChannels();
        state.PauseTiming();
        placed = quilby::ChannelController::LoadedChannels().size();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["channels"] = static_cast<double>(placed);
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_TapToGrid)->Unit(benchmark::kMillisecond)->Iterations(3)->Repetitions(3)->UseRealTime();

// The icon packages of the channels on the first page.
std::vector<fs::path> FirstPageIcons() {
    std::vector<fs::path> icons;
    for (const fs::path& file : SaveManager::FilesWithExtension(Folder() / "Channels", ".json")) {
        const auto text = engine::ReadWholeFile(file);
        const auto channel = text ? quilby::Channel::Deserialize(*text) : nullptr;
        if (!channel || channel->gridNumber != 0 || !channel->IconAnimation()) continue;
        const fs::path package = Folder() / "Animations" / "Icons" / *channel->IconAnimation();
        if (std::find(icons.begin(), icons.end(), package) == icons.end()) icons.push_back(package);
    }
    return icons;
}

// The floor: the first page's icon media inflated from their packages and decoded, one after another
// on the calling thread.
void BM_FirstPageIconsDecodeFloor(benchmark::State& state) {
    if (!HasFolder(state)) return;
    const std::vector<fs::path> icons = FirstPageIcons();
    std::size_t media = 0;
    for (auto _ : state) {
        media = 0;
        for (const fs::path& package : icons) {
            const auto text = quilby::ZipPackage::ReadEntry(package, "animation.json");
            const auto document = text ? quilby::DeserializeChannelAnimation(*text) : nullptr;
            if (!document) continue;
            for (const auto& layer : document->images) {
                if (!layer->imageName || layer->isIcon || layer->isVideo) continue;
                const auto bytes = quilby::ZipPackage::ReadEntry(package, *layer->imageName);
                if (!bytes) continue;
                ++media;
                if (layer->isGif) {
                    benchmark::DoNotOptimize(engine::GifDecoder::Decode(*bytes));
                } else {
                    benchmark::DoNotOptimize(engine::Texture::Decode(*bytes));
                }
            }
        }
    }
    state.counters["icons"] = static_cast<double>(icons.size());
    state.counters["media"] = static_cast<double>(media);
}
BENCHMARK(BM_FirstPageIconsDecodeFloor)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->Repetitions(3)
    ->UseRealTime();

// Each placed channel's banner asked for as an opening channel asks for it (the frames go on meanwhile),
// timed until it is in, then let go again so that the next one starts from nothing decoded.
void BM_OpenUndecodedBanner(benchmark::State& state) {
    if (!HasFolder(state)) return;
    engine::Log::SetConsoleEnabled(false);
    ScaleScene scene;
    scene.LoadChannels();
    std::vector<double> waits;
    for (auto _ : state) {
        waits.clear();
        for (const auto& channel : quilby::ChannelController::LoadedChannels()) {
            quilby::ChannelAnimation* banner = channel->BannerAnimationLink();
            if (!banner || banner->FinishedLoading()) continue;
            const auto start = Clock::now();
            while (!banner->RequestMedia()) scene.engine->Step();
            waits.push_back(SecondsSince(start));
            banner->Media().DropDecoded();
        }
    }
    std::sort(waits.begin(), waits.end());
    const auto past = [&waits](double seconds) {
        return static_cast<double>(
            std::count_if(waits.begin(), waits.end(), [&](double s) { return s > seconds; }));
    };
    state.counters["banners"] = static_cast<double>(waits.size());
    state.counters["median_s"] = waits.empty() ? 0 : waits[waits.size() / 2];
    state.counters["max_s"] = waits.empty() ? 0 : waits.back();
    state.counters["waits"] = past(kClockStartSeconds);
    state.counters["late"] = past(kZoomEndSeconds);
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_OpenUndecodedBanner)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
