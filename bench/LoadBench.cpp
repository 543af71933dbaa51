/*
 * Times loading forty channels from disk onto the launcher's grid, and beside it a floor that only
 * inflates and decodes the same packages' pictures. Both benchmarks use one data folder, written
 * on the first call of Data() and kept for the rest of the run. The load benchmark builds and
 * destroys a scene for each pass with the clock paused, so only the loading and the frames run
 * meanwhile are timed.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "app/MainScene.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "channels/ZipPackage.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/media/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSettings.h"
#include "launcher/AppController.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using quilby::SaveManager;

// Kept a multiple of eight, the channels on one page: 40 / 8 gives five pages. With 41, the
// division would still give five, while the last channel would land on a sixth.
constexpr int kChannels = 40;
constexpr int kLayers = 5;
// One decoded picture takes 512 x 512 x 4 bytes, 1 MiB.
constexpr int kPictureSize = 512;
// A fresh folder of its own for the run, removed at its end.
const fs::path& DataFolder() {
    // Made on the first call and destroyed at normal exit, so every caller gets the same path.
    static const testsupport::TempDir folder;
    return folder.Path();
}

void WriteFile(const fs::path& path, const std::string& bytes) {
    // An output stream makes no folders, so the parent has to exist first.
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

// A soft picture like a layer of an animation: rings of colour over a gradient, fading out at the edge.
std::string LayerPicture(int layer) {
    std::vector<std::uint8_t> rgba(static_cast<std::size_t>(kPictureSize * kPictureSize * 4));
    const float centre = kPictureSize / 2.0f;
    for (int y = 0; y < kPictureSize; ++y) {
        for (int x = 0; x < kPictureSize; ++x) {
            // 0 at the centre, 1 at the middle of an edge, about 1.41 in a corner.
            const float distance = std::hypot(x - centre, y - centre) / centre;
            // Stays within 0 to 1. The rate grows from 6 for layer 0 to 18 for layer 4, so each
            // layer gets different rings and its own PNG.
            const float ring = 0.5f + 0.5f * std::sin(distance * (6.0f + static_cast<float>(layer) * 3.0f));
            std::uint8_t* pixel = &rgba[static_cast<std::size_t>((y * kPictureSize + x) * 4)];
            pixel[0] = static_cast<std::uint8_t>(60 + 150 * ring);
            // Multiplied before the integer division, which would otherwise give 0 throughout; x =
            // 511 gives 254.
            pixel[1] = static_cast<std::uint8_t>(x * 255 / kPictureSize);
            pixel[2] = static_cast<std::uint8_t>(255 - y * 255 / kPictureSize);
            // Halfway out, the alpha is 255 x 0.75, cut to 191. From distance 1 on, the formula
            // would go negative and no longer fit a byte, hence the explicit 0.
            pixel[3] = static_cast<std::uint8_t>(distance >= 1 ? 0 : 255 * (1 - distance * distance));
        }
    }
    return engine::Texture::FromPixels(kPictureSize, kPictureSize, std::move(rgba))->EncodePng();
}

// The data folder once per run: 40 channel files on five pages, each with its own icon and banner
// package of five 512 x 512 PNG layers, packed by the launcher's own writer.
struct LoadData {
    LoadData() {
        // Emptied before SetupPaths, so that whatever that call puts there stays.
        fs::remove_all(DataFolder());
        SaveManager::SetupPaths(DataFolder());
        // Drawn and encoded once, then reused by every package, which keeps the setup short.
        for (int layer = 0; layer < kLayers; ++layer) pictures.push_back(LayerPicture(layer));
        const fs::path work = DataFolder() / "work";
        for (int index = 0; index < kChannels; ++index) {
            const std::string icon = WritePackage(work, "icon_bench" + std::to_string(index) + "_1.zip");
            const std::string banner = WritePackage(work, "banner_bench" + std::to_string(index) + "_1.zip");
            WriteChannel(index, icon, banner);
        }
        fs::remove_all(work);
    }

    // Packs one document with its layers and returns the file name, by which the channel refers to
    // it. The name's prefix decides between icon and banner, so it has to start with "icon_" for
    // an icon.
    std::string WritePackage(const fs::path& work, const std::string& fileName) {
        const bool isIcon = fileName.starts_with("icon_");
        quilby::ChannelAnimation document(isIcon ? quilby::CHANNELTYPE::ICON : quilby::CHANNELTYPE::BANNER);
        document.name = fileName;
        // The work folder is shared by all packages in turn, so it is cleared of the previous
        // one's files; WriteFile makes it again.
        fs::remove_all(work);
        for (int layer = 0; layer < kLayers; ++layer) {
            auto image = std::make_unique<quilby::AnimatedImage>();
            image->imageName = "layer" + std::to_string(layer) + ".png";
            WriteFile(work / *image->imageName, pictures[static_cast<std::size_t>(layer)]);
            document.AddImage(std::move(image));
        }
        // Written after the loop, when the document holds all its layers.
        WriteFile(work / "animation.json", *quilby::SerializeChannelAnimation(document));
        const fs::path package = SaveManager::GetFolderForPackage(fileName) / fileName;
        fs::create_directories(package.parent_path());
        quilby::ZipPackage::PackFolder(work, package);
        // Remembered for the floor benchmark, which reads these archives directly.
        packages.push_back(package);
        return fileName;
    }

    // Places eight channels a page in two columns and four rows: index 13 goes to page 1, column
    // 1, row 2.
    static void WriteChannel(int index, const std::string& icon, const std::string& banner) {
        quilby::Channel channel(std::make_shared<quilby::AppInfo>("App " + std::to_string(index),
                                                                  "com.example.app" + std::to_string(index)));
        channel.id = 1000 + index;
        channel.gridNumber = index / 8;
        channel.xPosition = index % 2;
        channel.yPosition = (index % 8) / 2;
        channel.SetIconAnimation(icon);
        channel.SetBannerAnimation(banner);
        // Comes last, because the file's name and contents are both taken from the finished
        // channel.
        WriteFile(SaveManager::SAVE_FOLDER_CHANNELS / channel.GetFileName(), channel.Serialize());
    }

    // Encoded PNG bytes, indexed by layer.
    std::vector<std::string> pictures;
    std::vector<fs::path> packages;
};

// The first call does all the writing, so the benchmarks make it before their timed loops.
const LoadData& Data() {
    static const LoadData data;
    return data;
}

// The launcher's scene headless at a quarter of the pixels, after its first run, waiting for the tap.
struct LoadScene {
    // The preferences are set before the scene is built, and one frame is run after it, so that
    // the scene's first frame falls outside the timing.
    LoadScene() {
        engine::EngineSettings settings;
        settings.headless = true;
        settings.width = 270;
        settings.height = 480;
        settings.fixedStep = 1.0 / 60;
        settings.dataDir = DataFolder();
        engine = std::make_unique<engine::Engine>(settings);
        engine::Prefs::SetInt(quilby::AppController::kFirstTimeOpeningKey, 0);
        engine::Prefs::SetInt(SaveManager::kFixedShopKey, 1);
        engine::Prefs::SetInt(quilby::AppController::kNumberOfPagesKey, kChannels / 8);
        quilby::MainScene::Build(engine->GetScene());
        engine->Step();
    }

    std::unique_ptr<engine::Engine> engine;
};

// From the start of LoadAllChannels to the hand-over: the worker reading, unpacking and decoding, the
// main thread running frames beside it, and every channel placed on the grid.
void BM_LoadFortyChannels(benchmark::State& state) {
    engine::Log::SetConsoleEnabled(false);
    // Has to come before the first scene: building the data empties the folder that the engine is
    // given.
    Data();
    std::size_t placed = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<LoadScene>();
        state.ResumeTiming();
        SaveManager::LoadAllChannels();
        while (SaveManager::_instance->isLoadingApps) scene->engine->Step();
        state.PauseTiming();
        // Read while the scene still stands, and with the clock paused.
        placed = quilby::ChannelController::LoadedChannels().size();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["channels"] = static_cast<double>(placed);
    // 80 packages of five layers, 400 pictures.
    state.counters["pictures"] = static_cast<double>(Data().packages.size() * kLayers);
    engine::Log::SetConsoleEnabled(true);
}
BENCHMARK(BM_LoadFortyChannels)->Unit(benchmark::kMillisecond)->Iterations(5);

// The floor: the same packages' pictures inflated from the archives and decoded, one after another.
void BM_InflateAndDecodeFloor(benchmark::State& state) {
    const LoadData& data = Data();
    for (auto _ : state) {
        for (const fs::path& package : data.packages) {
            for (int layer = 0; layer < kLayers; ++layer) {
                // The entry names have to match those WritePackage gives the layers, as the result
                // is used unchecked.
                const auto bytes =
                    quilby::ZipPackage::ReadEntry(package, "layer" + std::to_string(layer) + ".png");
                auto texture = engine::Texture::Decode(*bytes);
                // Keeps the compiler from dropping a decode whose result nobody uses.
                benchmark::DoNotOptimize(texture);
            }
        }
    }
    state.counters["pictures"] = static_cast<double>(data.packages.size() * kLayers);
}
BENCHMARK(BM_InflateAndDecodeFloor)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace
