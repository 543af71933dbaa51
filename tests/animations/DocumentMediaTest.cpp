#include "animations/DocumentMedia.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "channels/Channel.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Texture.h"
#include "engine/media/TextureCache.h"
#include "support/MediaWav.h"
#include "support/PlaybackStage.h"

namespace {

namespace fs = std::filesystem;
using quilby::ChannelAnimation;
using quilby::CHANNELTYPE;

class DocumentMediaTest : public testsupport::PlaybackStage {
protected:
    ~DocumentMediaTest() override { engine::TextureCache::Reset(); }

    // An icon of one picture layer, prepared from its own file as a loaded package's are: not decoded.
    ChannelAnimation& PreparedIcon(const std::string& name) {
        const fs::path folder = dataDir / name;
        fs::create_directories(folder);
        std::ofstream(folder / "picture.png", std::ios::binary)
            << engine::Texture::Solid(8, 8, {0.2f, 0.6f, 0.9f, 1})->EncodePng();
        ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON);
        auto layer = std::make_unique<quilby::AnimatedImage>();
        layer->imageName = "picture.png";
        icon.AddImage(std::move(layer));
        icon.FixUpAfterReading();
        icon.PrepareImages(folder);
        return icon;
    }
};

// The page on screen (0 here) and its neighbours are decoded as playback steps them; pages further away
// wait as they are. Only the page on screen is pinned.
TEST_F(DocumentMediaTest, IconsDecodeForThePageOnScreenAndItsNeighboursOnly) {
    struct Tile {
        int page;
        bool decoded;
        bool pinned;
    };
    const std::vector<Tile> tiles = {{0, true, true}, {1, true, false}, {2, false, false}, {5, false, false}};
    std::vector<ChannelAnimation*> icons;
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        ChannelAnimation& icon = PreparedIcon("icon" + std::to_string(i));
        ASSERT_FALSE(icon.FinishedLoading());
        AddTile(icon, static_cast<int>(i)).gridNumber = tiles[i].page;
        icons.push_back(&icon);
    }
    for (int frame = 0; frame < 5; ++frame) Step();
    for (std::size_t i = 0; i < tiles.size(); ++i) {
        SCOPED_TRACE("page " + std::to_string(tiles[i].page));
        EXPECT_EQ(icons[i]->FinishedLoading(), tiles[i].decoded);
        EXPECT_EQ(icons[i]->Media().Pinned(), tiles[i].pinned);
        EXPECT_EQ(icons[i]->images[0]->image != nullptr, tiles[i].decoded);
    }
}

// Past the budget, the neighbour page's icon lets go of its pictures (and leaves its tile) while the
// page on screen keeps its own; it decodes again once it is stepped.
TEST_F(DocumentMediaTest, PastTheBudgetOnlyWhatIsNotPinnedLetsGo) {
    ChannelAnimation& shown = PreparedIcon("shown");
    ChannelAnimation& next = PreparedIcon("next");
    AddTile(shown, 0).gridNumber = 0;
    AddTile(next, 1).gridNumber = 1;
    for (int frame = 0; frame < 5; ++frame) Step();
    ASSERT_TRUE(shown.FinishedLoading() && next.FinishedLoading());
    engine::TextureCache::SetBudget(1);
    EXPECT_TRUE(shown.FinishedLoading());
    EXPECT_FALSE(next.FinishedLoading());
    EXPECT_EQ(next.images[0]->image, nullptr);
    EXPECT_TRUE(next.images[0]->holders.empty());
    engine::TextureCache::SetBudget(engine::TextureCache::kDefaultBudgetBytes);
    for (int frame = 0; frame < 5; ++frame) Step();
    EXPECT_TRUE(next.FinishedLoading());
}

// A loaded banner's sound is decoded with its pictures when the banner is first needed, not with the
// package, and lets go with them past the budget; its file stays for saving.
TEST_F(DocumentMediaTest, ABannersSoundDecodesWhenTheBannerIsNeededAndLetsGoWithItsMedia) {
    const fs::path folder = dataDir / "banner";
    fs::create_directories(folder);
    std::ofstream(folder / "audio.wav", std::ios::binary) << testsupport::MediaWav::Tone(22050, 1, 22050);
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    banner.FixUpAfterReading();
    banner.FindAudio(folder);
    for (int frame = 0; frame < 5; ++frame) Step();
    EXPECT_EQ(banner.audioPath, (folder / "audio.wav").string());
    EXPECT_FALSE(banner.audioClip) << "nothing asked for the banner yet";

    bool decoded = banner.RequestMedia();
    for (int frame = 0; frame < 5 && !decoded; ++frame) {
        Step();
        decoded = banner.RequestMedia();
    }
    ASSERT_TRUE(decoded);
    ASSERT_TRUE(banner.audioClip);
    EXPECT_EQ(banner.audioClip->Name(), "audio.wav");
    EXPECT_EQ(banner.Media().DecodedBytes(), banner.audioClip->Bytes()) << "the budget counts the sound";

    engine::TextureCache::SetBudget(1);
    EXPECT_FALSE(banner.audioClip);
    EXPECT_EQ(banner.audioPath, (folder / "audio.wav").string());
    engine::TextureCache::SetBudget(engine::TextureCache::kDefaultBudgetBytes);
}

}  // namespace
