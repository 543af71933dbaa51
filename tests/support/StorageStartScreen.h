#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Worker.h"
#include "engine/media/Texture.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "launcher/AndroidLinker.h"
#include "launcher/PopupController.h"
#include "launcher/TextController.h"
#include "launcher/TranslatedText.h"
#include "launcher/WarningController.h"
#include "support/EngineFixture.h"
#include "support/LayoutProperties.h"
#include "support/ZipFiles.h"

namespace testsupport {

// The start screen over a data folder the test fills: storage, the channel controller, the start
// screen's controller and view, and the popup layer, all awake and past the launcher's first run. Drawn
// at a quarter of the pixels; the design space stays 1080 x 1920.
class StorageStartScreen : public EngineFixture {
protected:
    StorageStartScreen() : EngineFixture(270, 480) {
        engine::ComponentRegistry::Register<quilby::PopupController>();
        engine::ComponentRegistry::Register<quilby::TranslatedText>();
        engine::Prefs::SetInt("FirstTimeOpening", 0);
        engine::Prefs::SetInt("FixedQuilbyShop", 1);
        MakeCamera();

        controllers_ = engine::Node::Create("Controllers", Scene().Root());
        controllers_->AddComponent<quilby::TextController>();
        storage = controllers_->AddComponent<quilby::SaveManager>();
        controllers_->AddComponent<quilby::ChannelController>();
        controllers_->AddComponent<quilby::AndroidLinker>();

        engine::Node* screen = MakeCanvas("Screen");
        screen->SetActive(false);
        warning = screen->AddComponent<quilby::WarningController>();
        view = engine::Layouts::Instantiate("layouts/warning.json", "WarningView", screen);
        ReadLayoutProperties(*warning, R"({"pressText": "WarningView/PressText",
            "progressBar": "WarningView/ProgressBar", "channelNumber": "WarningView/ChannelNumber",
            "taskDescription": "WarningView/TaskDescription"})");
        screen->SetActive(true);

        engine::Layouts::Instantiate("layouts/popup.json", "PopupLayer", MakeCanvas("Overlay", 10));
        Step();
    }
    ~StorageStartScreen() override {
        // A worker still reading must not outlive the folders it reads.
        engine::Worker::JoinAll();
    }

    // Past the wait before the screen takes a tap, then the tap.
    void StartLoading() {
        StepSeconds(quilby::WarningController::kStartDelay + 0.05);
        TapNode(view);
    }
    // Frames until the condition holds; false when it has not within the limit. The loading worker runs
    // beside them in real time, so the limit is real time too: a busy machine takes more frames.
    bool StepUntil(const std::function<bool()>& condition,
                   std::chrono::seconds limit = std::chrono::seconds(30)) {
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            Step();
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        return true;
    }
    bool LoadingEnded() const { return !storage->isLoadingApps; }
    bool LoadAndWait() {
        StartLoading();
        return StepUntil([this] { return LoadingEnded() || quilby::PopupController::IsPopupOpen(); });
    }

    engine::Text* Part(const char* path) const { return view->Find<engine::Text>(path); }
    engine::Slider* ProgressBar() const { return view->Find<engine::Slider>("ProgressBar"); }

    static std::filesystem::path ChannelsFolder() { return quilby::SaveManager::SAVE_FOLDER_CHANNELS; }

    // A channel file for the app on a cell, naming its packages; returns its path.
    static std::filesystem::path WriteChannel(const std::string& package, int grid, int x, int y,
                                              std::optional<std::string> icon = std::nullopt,
                                              std::optional<std::string> banner = std::nullopt) {
        quilby::Channel channel(std::make_shared<quilby::AppInfo>(package, "com.test." + package));
        channel.id = 1000 + grid * 100 + y * 2 + x;
        channel.gridNumber = grid;
        channel.xPosition = x;
        channel.yPosition = y;
        channel.SetIconAnimation(std::move(icon));
        channel.SetBannerAnimation(std::move(banner));
        std::filesystem::path path = ChannelsFolder() / channel.GetFileName();
        WriteFile(path, channel.Serialize());
        return path;
    }

    // A package in the folder its name selects, with one still-picture layer per name; the pictures are
    // packed unless left out.
    static void WritePackage(const std::string& fileName, const std::vector<std::string>& layerNames,
                             bool packPictures = true) {
        const bool icon = fileName.starts_with("icon_");
        quilby::ChannelAnimation document(icon ? quilby::CHANNELTYPE::ICON : quilby::CHANNELTYPE::BANNER);
        document.name = fileName;
        document.id = 7;
        std::vector<ZipFiles::Entry> entries;
        for (const auto& layerName : layerNames) {
            auto layer = std::make_unique<quilby::AnimatedImage>();
            layer->imageName = layerName;
            document.AddImage(std::move(layer));
            if (packPictures) entries.push_back({layerName, Picture()->EncodePng()});
        }
        entries.insert(entries.begin(), {"animation.json", *quilby::SerializeChannelAnimation(document)});
        ZipFiles::Write(quilby::SaveManager::GetFolderForPackage(fileName) / fileName, entries);
    }

    // 8 x 6 orange.
    static std::shared_ptr<engine::Texture> Picture() {
        return engine::Texture::Solid(8, 6, {1, 0.5f, 0, 1});
    }

    static void WriteFile(const std::filesystem::path& path, const std::string& bytes) {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream(path, std::ios::binary) << bytes;
    }

    quilby::SaveManager* storage = nullptr;
    quilby::WarningController* warning = nullptr;
    engine::Node* view = nullptr;

private:
    engine::Node* controllers_ = nullptr;
};

}  // namespace testsupport
