/*
 * Sets up a headless launcher with its home grid full of animated icons, for benchmarks that time
 * placing and drawing them. The constructor brings the launcher to its home screen and writes the
 * clip that icons use; PlaceChannels then makes an icon and a channel for each place on the grid.
 * The icons stay owned by the scene and the channels get plain pointers to them, so the scene has
 * to outlive their use.
 */
#include "bench/IconGridScene.h"

#include <cstdint>
#include <fstream>
#include <string>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/MovementAnimation.h"
#include "animations/ScrollAnimation.h"
#include "animations/SizeAnimation.h"
#include "app/MainScene.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/media/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSettings.h"
#include "launcher/AppController.h"
#include "support/MediaGifWriter.h"

using quilby::AnimatedImage;
using quilby::AppController;
using quilby::ChannelAnimation;

IconGridScene::IconGridScene(bool drawn) {
    engine::Log::SetConsoleEnabled(false);
    engine::EngineSettings settings;
    settings.headless = true;
    settings.width = 1080;
    settings.height = 2400;
    settings.fixedStep = 1.0 / 60;
    settings.drawOnlySavedFrames = !drawn;
    settings.dataDir = folder_.Path();
    engine_ = std::make_unique<engine::Engine>(settings);
    // Both preferences are stored once the engine has its data folder and before the launcher is
    // built, so that the launcher finds them when it starts.
    engine::Prefs::SetInt(AppController::kNumberOfPagesKey, kPages);
    engine::Prefs::SetInt(AppController::kFirstTimeOpeningKey, 0);
    quilby::MainScene::Build(engine_->GetScene());
    engine_->Step();
    // The home screen as it is once the channels are loaded: the start screen gone, the icons playing.
    AppController::ShowHomeScreen();
    AppController::StartMainMenu();
    engine_->Step();
    // The clip has to be on disk before MakeIcon sets up its first layer from it.
    WriteGif();
}

IconGridScene::~IconGridScene() {
    // The icons are stopped while the engine still exists, since members are destroyed only after
    // this body.
    for (auto& icon : icons_) icon->Stop();
    engine::Log::SetConsoleEnabled(true);
}

void IconGridScene::PlaceChannels() {
    const int perPage = AppController::maxAppsPerScreen();
    for (int index = 0; index < kPages * perPage; ++index) {
        icons_.push_back(MakeIcon());
        auto record = std::make_unique<quilby::Channel>(std::make_shared<quilby::AppInfo>(
            "App " + std::to_string(index), "com.example.app" + std::to_string(index)));
        record->id = 1000 + index;
        // Fills page after page, two channels to a row. With 10 to a page, index 27 goes to page
        // 2, column 1, row 7 / 2 = 3. The column comes from the index itself, which needs an even
        // number per page.
        record->gridNumber = index / perPage;
        record->xPosition = index % 2;
        record->yPosition = (index % perPage) / 2;
        record->SetIconAnimation("icon_bench" + std::to_string(index) + ".zip");
        ChannelAnimation* document = icons_.back().get();
        // The lookup ignores the name it is given and returns the icon made above, so no package
        // is read for it. The pointer stays good as icons_ grows, because the documents themselves
        // do not move.
        record->ResolveAnimations([document](const std::string&) { return document; });
        quilby::ChannelController::SetupChannel(std::move(record));
    }
}

float IconGridScene::IconTime() const {
    // The first icon stands for the rest; without icons the time is 0.
    return icons_.empty() ? 0 : icons_.front()->GetTimelineTime();
}

void IconGridScene::WriteGif() const {
    testsupport::MediaGifWriter gif(64, 64, {{40, 90, 200}, {90, 160, 250}, {230, 240, 255}, {20, 30, 60}});
    // Four frames, each filled with one colour of the palette above.
    for (std::uint8_t colour = 0; colour < 4; ++colour)
        gif.Add(testsupport::MediaGifWriter::Filled(0, 0, 64, 64, colour));
    // The stream is a temporary, so the file is flushed and closed by the end of this statement.
    std::ofstream(folder_ / "clip.gif", std::ios::binary) << gif.Bytes();
}

std::unique_ptr<ChannelAnimation> IconGridScene::MakeIcon() const {
    auto icon = std::make_unique<ChannelAnimation>(quilby::CHANNELTYPE::ICON);
    for (int number = 0; number < kLayers; ++number) {
        auto layer = std::make_unique<AnimatedImage>();
        layer->layer = number;
        layer->refreshAfterEnd = true;
        // Only the bottom layer plays the clip; the others share the look of a plain, slightly
        // transparent white square.
        if (number == 0) {
            layer->imageName = "clip.gif";
            layer->isGif = true;
            layer->SetupImage(folder_.Path());
        } else {
            layer->image = engine::Texture::Solid(64, 64, {1, 1, 1, 0.8f});
        }
        // AddAnimation returns the effect it was given under a more general type; the cast is
        // valid because that very type was passed in.
        auto& move = static_cast<quilby::MovementAnimation&>(
            layer->AddAnimation(std::make_unique<quilby::MovementAnimation>()));
        move.endTime = kLoopSeconds;
        move.finalPosition = {120, 40, 0};
        auto& size = static_cast<quilby::SizeAnimation&>(
            layer->AddAnimation(std::make_unique<quilby::SizeAnimation>()));
        size.endTime = kLoopSeconds;
        size.finalSize = {1.5f, 1.5f, 1};
        auto& scroll = static_cast<quilby::ScrollAnimation&>(
            layer->AddAnimation(std::make_unique<quilby::ScrollAnimation>()));
        scroll.endTime = kLoopSeconds;
        scroll.offsetX = 1;
        scroll.speedPerSecond = 0.2f;
        icon->AddImage(std::move(layer));
    }
    return icon;
}
