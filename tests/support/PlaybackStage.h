#pragma once

#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/AnimationHolder.h"
#include "animations/ChannelAnimation.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"
#include "support/LayoutProperties.h"

namespace testsupport {

// Playback on the headless engine: the controller with its templates and placeholders, a channel view for
// banners and a timer text on a canvas, and home tiles (the grid's own tile template) for icons. The
// documents belong to the test.
class PlaybackStage : public EngineFixture {
protected:
    PlaybackStage() {
        engine::ComponentRegistry::Register<quilby::AnimationController>();
        engine::ComponentRegistry::Register<quilby::AnimationHolder>();
        engine::ComponentRegistry::Register<quilby::ChannelController>();
        engine::ComponentRegistry::Register<quilby::AppHandler>();
        canvas_ = MakeCanvas();
        // Off every canvas: the tiles are not drawn, which keeps long runs of frames quick.
        tiles_ = MakeRect(Scene().Root(), "Tiles", {1080, 1920});
        channelView = MakeRect(canvas_, "ChannelView", {1080, 1920});
        timer = MakeRect(canvas_, "Timer", {300, 80})->AddComponent<engine::Text>();
        engine::Node::Create("Channels", Scene().Root())->AddComponent<quilby::ChannelController>();
        controller = canvas_->AddComponent<quilby::AnimationController>();
        ReadLayoutProperties(*controller, R"({
            "channelParent": "ChannelView", "timer": "Timer",
            "layerTemplate": "layouts/playback.json#LayerContainer",
            "imageTemplate": "layouts/playback.json#DisplayObject",
            "iconDefaultTexture": "textures/playback/icon_default.png",
            "videoDefaultTexture": "textures/playback/video_default.png",
            "missingDefaultTexture": "textures/playback/missing_default.png"})");
    }
    ~PlaybackStage() override {
        // Off the screen before the engine goes.
        for (auto& document : documents_) document->Stop();
    }

    quilby::ChannelAnimation& MakeDocument(quilby::CHANNELTYPE type, float duration = 5) {
        auto document = std::make_unique<quilby::ChannelAnimation>(type);
        document->duration = duration;
        documents_.push_back(std::move(document));
        return *documents_.back();
    }
    // A document made elsewhere (read from a package), kept for the test.
    quilby::ChannelAnimation& Adopt(std::unique_ptr<quilby::ChannelAnimation> document) {
        documents_.push_back(std::move(document));
        return *documents_.back();
    }
    // The tiles join the canvas, to be drawn (slowly, in software) for a screenshot, and leave it again.
    void SetTilesDrawn(bool drawn) { tiles_->SetParent(drawn ? canvas_ : Scene().Root()); }

    // A still picture from start to end on the given layer number.
    static quilby::AnimatedImage& AddLayer(quilby::ChannelAnimation& document, float start, float end,
                                           int layerNumber = 0) {
        auto layer = std::make_unique<quilby::AnimatedImage>();
        layer->imageName = "picture.png";
        layer->image = engine::Texture::Solid(40, 20, {0.2f, 0.6f, 0.9f, 1});
        layer->startTime = start;
        layer->endTime = end;
        layer->layer = layerNumber;
        return document.AddImage(std::move(layer));
    }

    // A placed channel whose tile shows the icon document; the tile's app icon is appIcon.
    quilby::Channel& AddTile(quilby::ChannelAnimation& icon, int cell,
                             const std::shared_ptr<engine::Texture>& appIcon = nullptr) {
        auto record = std::make_unique<quilby::Channel>(
            std::make_shared<quilby::AppInfo>("App " + std::to_string(cell), "app.package", appIcon));
        record->xPosition = cell % 2;
        record->yPosition = cell / 2;
        quilby::Channel* channel = quilby::ChannelController::SetupChannel(std::move(record));
        engine::Node* tile = engine::Layouts::Instantiate("layouts/home.json", "ChannelTile", tiles_);
        tile->GetComponent<quilby::AppHandler>()->Draw(*channel);
        channel->SetIconAnimation("icon_test.zip");
        channel->ResolveAnimations([&icon](const std::string&) { return &icon; });
        return *channel;
    }

    // Frames until the clock reads seconds.
    void PlayIconsTo(float seconds) {
        while (quilby::AnimationController::GlobalTimer() < seconds) Step();
    }
    void PlayChannelTo(float seconds) {
        while (quilby::AnimationController::ChannelTimer() < seconds) Step();
    }
    // Makes the banner current and starts the channel clock from 0.
    static void OpenBanner(quilby::ChannelAnimation& banner) {
        quilby::AnimationController::ChangeCurrentAnimation(&banner);
        quilby::AnimationController::RestartChannelAnimation();
    }

    static engine::Node* HolderNode(const quilby::AnimatedImage& layer, std::size_t index = 0) {
        return index < layer.holders.size() ? layer.holders[index].Get() : nullptr;
    }
    static engine::RawImage* HolderImage(const quilby::AnimatedImage& layer, std::size_t index = 0) {
        engine::Node* node = HolderNode(layer, index);
        return node ? node->GetComponent<engine::RawImage>() : nullptr;
    }
    static quilby::AnimationHolder* Holder(const quilby::AnimatedImage& layer, std::size_t index = 0) {
        engine::Node* node = HolderNode(layer, index);
        return node ? node->GetComponent<quilby::AnimationHolder>() : nullptr;
    }
    // The names of a place's layer containers, in sibling order.
    static std::vector<std::string> ContainerNames(const engine::Node& parent) {
        std::vector<std::string> names;
        for (const auto& child : parent.Children()) names.push_back(child->Name());
        return names;
    }

    quilby::AnimationController* controller = nullptr;
    engine::Node* channelView = nullptr;
    engine::Text* timer = nullptr;

private:
    engine::Node* canvas_ = nullptr;
    engine::Node* tiles_ = nullptr;
    std::vector<std::unique_ptr<quilby::ChannelAnimation>> documents_;
};

}  // namespace testsupport
