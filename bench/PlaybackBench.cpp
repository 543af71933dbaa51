#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/AnimationHolder.h"
#include "animations/ChannelAnimation.h"
#include "animations/MovementAnimation.h"
#include "animations/ScrollAnimation.h"
#include "animations/SizeAnimation.h"
#include "bench/AllocationCounter.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/media/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSettings.h"
#include "support/LayoutProperties.h"
#include "support/MediaGifWriter.h"

namespace {

using quilby::AnimatedImage;
using quilby::ChannelAnimation;

constexpr int kPages = 20;
constexpr int kTilesPerPage = 10;
constexpr int kLayers = 3;

// 200 tiles on 20 pages, each showing its own icon of three layers with three effects each, one layer
// a GIF; the engine headless, drawing nothing, so a frame is playback's step and the tweens it runs.
struct PlaybackScene {
    PlaybackScene() {
        engine::Log::SetConsoleEnabled(false);
        engine::EngineSettings settings;
        settings.headless = true;
        settings.width = 1080;
        settings.height = 1920;
        settings.fixedStep = 1.0 / 60;
        settings.drawOnlySavedFrames = true;
        settings.dataDir = "/tmp/quilby-bench-playback";
        engine = std::make_unique<engine::Engine>(settings);
        engine::ComponentRegistry::Register<quilby::AnimationController>();
        engine::ComponentRegistry::Register<quilby::AnimationHolder>();
        engine::ComponentRegistry::Register<quilby::ChannelController>();
        engine::ComponentRegistry::Register<quilby::AppHandler>();
        engine::Node* root = engine->GetScene().Root();
        engine::Node::Create("Channels", root)->AddComponent<quilby::ChannelController>();
        auto* controller =
            engine::Node::Create("Playback", root)->AddComponent<quilby::AnimationController>();
        testsupport::ReadLayoutProperties(*controller, R"({
            "layerTemplate": "layouts/playback.json#LayerContainer",
            "imageTemplate": "layouts/playback.json#DisplayObject"})");
        WriteGif();
        engine::Node* tiles = engine::Node::Create("Tiles", root);
        for (int index = 0; index < kPages * kTilesPerPage; ++index) AddTile(*tiles, index);
        // Past the first frames, where every layer is put on screen.
        engine->StepFrames(10);
    }
    ~PlaybackScene() {
        for (auto& icon : icons) icon->Stop();
        engine::Log::SetConsoleEnabled(true);
    }

    void WriteGif() {
        testsupport::MediaGifWriter gif(64, 64,
                                        {{40, 90, 200}, {90, 160, 250}, {230, 240, 255}, {20, 30, 60}});
        for (std::uint8_t colour = 0; colour < 4; ++colour)
            gif.Add(testsupport::MediaGifWriter::Filled(0, 0, 64, 64, colour));
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "clip.gif", std::ios::binary) << gif.Bytes();
    }

    void AddTile(engine::Node& tiles, int index) {
        auto icon = std::make_unique<ChannelAnimation>(quilby::CHANNELTYPE::ICON);
        for (int number = 0; number < kLayers; ++number) AddLayer(*icon, number);
        auto record =
            std::make_unique<quilby::Channel>(std::make_shared<quilby::AppInfo>("App", "app.package"));
        record->gridNumber = index / kTilesPerPage;
        record->xPosition = index % 2;
        record->yPosition = (index % kTilesPerPage) / 2;
        quilby::Channel* channel = quilby::ChannelController::SetupChannel(std::move(record));
        engine::Node* tile = engine::Layouts::Instantiate("layouts/home.json", "ChannelTile", &tiles);
        tile->GetComponent<quilby::AppHandler>()->Draw(*channel);
        ChannelAnimation* document = icon.get();
        channel->SetIconAnimation("icon_bench.zip");
        channel->ResolveAnimations([document](const std::string&) { return document; });
        icons.push_back(std::move(icon));
    }

    // A layer for the whole loop with a move, a scale and a scroll over the whole loop: once the layer is
    // on screen its effects only step.
    void AddLayer(ChannelAnimation& icon, int number) {
        auto layer = std::make_unique<AnimatedImage>();
        layer->layer = number;
        layer->refreshAfterEnd = false;
        if (number == 0) {
            layer->imageName = "clip.gif";
            layer->isGif = true;
            layer->SetupImage(folder);
        } else {
            layer->image = engine::Texture::Solid(64, 64, {1, 1, 1, 1});
        }
        auto& move = static_cast<quilby::MovementAnimation&>(
            layer->AddAnimation(std::make_unique<quilby::MovementAnimation>()));
        move.endTime = 5;
        move.finalPosition = {120, 40, 0};
        auto& size = static_cast<quilby::SizeAnimation&>(
            layer->AddAnimation(std::make_unique<quilby::SizeAnimation>()));
        size.endTime = 5;
        size.finalSize = {1.5f, 1.5f, 1};
        auto& scroll = static_cast<quilby::ScrollAnimation&>(
            layer->AddAnimation(std::make_unique<quilby::ScrollAnimation>()));
        scroll.endTime = 5;
        scroll.offsetX = 1;
        scroll.speedPerSecond = 0.2f;
        icon.AddImage(std::move(layer));
    }

    const std::filesystem::path folder = "/tmp/quilby-bench-playback/media";
    std::unique_ptr<engine::Engine> engine;
    std::vector<std::unique_ptr<ChannelAnimation>> icons;
};

void BM_PlaybackFrame200Tiles(benchmark::State& state) {
    PlaybackScene scene;
    long long frames = 0;
    const long long allocationsBefore = AllocationCounter::Count();
    for (auto _ : state) {
        scene.engine->Step();
        ++frames;
    }
    const long long allocations = AllocationCounter::Count() - allocationsBefore;
    state.counters["allocations_per_frame"] = static_cast<double>(allocations) / static_cast<double>(frames);
    state.counters["holders"] = static_cast<double>(kPages * kTilesPerPage * kLayers);
}
BENCHMARK(BM_PlaybackFrame200Tiles)->Unit(benchmark::kMicrosecond);

}  // namespace
