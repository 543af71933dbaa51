/*
 * Drives the channel grid through the static ChannelController against a built main scene,
 * checking what ends up on the tiles, in the animation cache and on disk. Each test hands channels
 * or animations over as unique_ptr and keeps the raw pointer it gets back to compare with later
 * lookups. The controller holds the shared state, so the exact counts expected here rely on its
 * lists starting empty. Fades and openings run on stepped time, so a test must step past them
 * before reading colours or the current channel.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "animations/ChannelAnimation.h"
#include "app/MainScene.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Image.h"
#include "launcher/AppController.h"
#include "support/EngineFixture.h"

namespace {

using quilby::AppInfo;
using quilby::Channel;
using quilby::ChannelAnimation;
using quilby::ChannelController;

// Placing channels on the real home grid, with the animation cache of the real controller.
class ChannelPlacementTest : public testsupport::EngineFixture {
protected:
    // The prefs are written before Build so that they are already in place while the scene is put
    // together.
    ChannelPlacementTest() : EngineFixture(270, 480) {
        engine::Prefs::SetInt("FirstTimeOpening", 0);
        engine::Prefs::SetInt("FixedQuilbyShop", 1);
        quilby::MainScene::Build(Scene());
        Step();
    }
    // Every channel gets id 7, so tests tell channels apart by pointer and by cell, not by id.
    static std::unique_ptr<Channel> MakeChannel(const std::string& package, int grid, int x, int y) {
        auto channel = std::make_unique<Channel>(std::make_shared<AppInfo>(package, package));
        channel->gridNumber = grid;
        channel->xPosition = x;
        channel->yPosition = y;
        channel->id = 7;
        return channel;
    }
};

TEST_F(ChannelPlacementTest, ASecondChannelOnAnOccupiedCellIsRefusedAndTheFirstKeepsItsTile) {
    engine::LogCapture log;
    Channel* first = ChannelController::SetupChannel(MakeChannel("First", 1, 1, 2));
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first->appHandler.Get(), nullptr);

    // The refusal shows up twice: a null return for the caller and a log entry naming the
    // contested cell. The capture has to exist before this call to see that entry.
    EXPECT_EQ(ChannelController::SetupChannel(MakeChannel("Second", 1, 1, 2)), nullptr);
    EXPECT_TRUE(log.Contains("There are 2 (or more!) channels in the position:\nGrid=1, X=1, Y=2"));
    ASSERT_EQ(ChannelController::LoadedChannels().size(), 1u);
    EXPECT_EQ(ChannelController::FindChannel(1, 1, 2), first);
    // Same grid and row but X=0, so a lookup that ignored the column would wrongly find the first
    // channel.
    EXPECT_EQ(ChannelController::FindChannel(1, 0, 2), nullptr);
}

TEST_F(ChannelPlacementTest, DeletingAChannelUnlinksItAndRemovesItsFile) {
    auto icon = std::make_unique<ChannelAnimation>(quilby::CHANNELTYPE::ICON);
    icon->importedFileName = "icon_sun_1.zip";
    // The animation must be cached before ResolveAnimations runs, because the resolver below finds
    // it by file name.
    ChannelAnimation* cached = ChannelController::LoadChannelAnimation(std::move(icon));
    auto record = MakeChannel("Mail", 0, 0, 0);
    record->SetIconAnimation("icon_sun_1.zip");
    record->ResolveAnimations([](const std::string& name) {
        return ChannelController::GetOrLoadChannelAnimation(name, true, false);
    });
    Channel* channel = ChannelController::SetupChannel(std::move(record));
    ASSERT_NE(channel, nullptr);
    ASSERT_TRUE(channel->Save());
    // The path is worked out while the channel still exists; after DeleteChannel the pointer must
    // not be used again.
    const auto file = quilby::SaveManager::SAVE_FOLDER_CHANNELS / channel->GetFileName();
    ASSERT_TRUE(std::filesystem::exists(file));
    // Without one link here, the empty list expected after deletion would prove nothing.
    ASSERT_EQ(cached->linkedChannels.size(), 1u);

    ChannelController::DeleteChannel(*channel);
    EXPECT_FALSE(std::filesystem::exists(file));
    EXPECT_TRUE(cached->linkedChannels.empty());
    EXPECT_TRUE(ChannelController::LoadedChannels().empty());
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation("icon_sun_1.zip"), cached) << "the cache keeps it";
}

TEST_F(ChannelPlacementTest, CoveringDarkensEveryPlacedTileAndUncoveringClearsThem) {
    Channel* left = ChannelController::SetupChannel(MakeChannel("Left", 0, 0, 0));
    // The two tiles sit on different grids, 0 and 2, so covering has to reach beyond a single
    // page.
    Channel* right = ChannelController::SetupChannel(MakeChannel("Right", 2, 1, 1));
    ChannelController::CoverChannels();
    // The extra 0.05 seconds carries the fade past its end, so the exact final alpha can be
    // compared.
    StepSeconds(ChannelController::kCoverSeconds + 0.05);
    for (Channel* channel : {left, right})
        EXPECT_FLOAT_EQ(channel->appHandler->Cover()->Color().a, ChannelController::kCoverAlpha);
    ChannelController::UncoverChannels();
    StepSeconds(ChannelController::kCoverSeconds + 0.05);
    for (Channel* channel : {left, right}) EXPECT_FLOAT_EQ(channel->appHandler->Cover()->Color().a, 0.0f);
}

TEST_F(ChannelPlacementTest, SavedAnimationsAreKeptSortedByNameAndLookedUpByFileName) {
    // Mixed case is deliberate: plain byte order would give Mango, Zebra, apple, while the
    // expected apple, Mango, Zebra needs a comparison that ignores case.
    for (const char* name : {"Zebra", "apple", "Mango"}) {
        auto banner = std::make_unique<ChannelAnimation>(quilby::CHANNELTYPE::BANNER);
        banner->name = name;
        banner->importedFileName = std::string("banner_") + name + ".zip";
        ChannelController::AddAnimationToList(std::move(banner));
    }
    const auto& banners = ChannelController::LoadedAnimations(quilby::CHANNELTYPE::BANNER);
    ASSERT_EQ(banners.size(), 3u);
    EXPECT_EQ(banners[0]->name, "apple");
    EXPECT_EQ(banners[1]->name, "Mango");
    EXPECT_EQ(banners[2]->name, "Zebra");
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation("banner_Mango.zip"), banners[1].get());
    // An empty name and an uncached, missing file both yield null, so callers must check the
    // result.
    EXPECT_EQ(ChannelController::GetOrLoadChannelAnimation("", true, true), nullptr);
    EXPECT_EQ(ChannelController::GetOrLoadChannelAnimation("banner_Missing.zip", true, false), nullptr);

    auto preview = std::make_unique<ChannelAnimation>(quilby::CHANNELTYPE::ICON);
    // Temporary animations are asked for without their prefix: "temp_icon_42.zip" is found as
    // "icon_42.zip". The ordinary lookup of that same name stays null, which keeps a preview apart
    // from a saved animation.
    preview->importedFileName = "temp_icon_42.zip";
    preview->isTemp = true;
    ChannelAnimation* temp = ChannelController::AddAnimationToList(std::move(preview));
    EXPECT_EQ(ChannelController::GetTempChannelAnimation("icon_42.zip"), temp);
    EXPECT_EQ(ChannelController::GetOrLoadChannelAnimation("icon_42.zip", false, true), temp);
    EXPECT_EQ(ChannelController::GetLoadedChannelAnimation("icon_42.zip"), nullptr);
}

// A tap hides the tile's frame while its channel opens; closing the channel tints it back to white,
// which its faint group shows as the frame it was.
TEST_F(ChannelPlacementTest, TheTilesFrameHidesWhileItsChannelIsOpenAndComesBackAfter) {
    Channel* channel = ChannelController::SetupChannel(MakeChannel("Mail", 0, 0, 0));
    ASSERT_NE(channel, nullptr);
    quilby::AppHandler* tile = channel->appHandler.Get();
    quilby::AppController::ShowHomeScreen();
    tile->ClickedChannel();
    StepSeconds(1.0);
    // An assert rather than an expect, since closing means nothing unless the tap really opened
    // this channel.
    ASSERT_EQ(ChannelController::CurrentChannel(), channel);
    EXPECT_FLOAT_EQ(tile->Border()->Color().a, 0);
    ChannelController::CloseChannel();
    StepSeconds(0.6);
    EXPECT_EQ(ChannelController::CurrentChannel(), nullptr);
    // Compares all four components, so a frame left tinted fails as well as one left transparent.
    EXPECT_EQ(tile->Border()->Color(), glm::vec4(1));
}

}  // namespace
