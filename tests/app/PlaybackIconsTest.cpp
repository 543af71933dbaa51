/*
 * Plays two of the shipped icon packages on home tiles and compares screenshots of three moments.
 * Each package is copied into the test's data folder, loaded through SaveManager and handed to the
 * stage, then given a tile of its own. The icon clock is restarted once both tiles are in place,
 * and the shots are taken at 0.1, 2 and 5.1 s.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "channels/SaveManager.h"
#include "engine/media/Texture.h"
#include "engine/ui/RectTransform.h"
#include "support/PlaybackStage.h"

namespace {

namespace fs = std::filesystem;
using quilby::AnimationController;
using quilby::ChannelAnimation;
using quilby::SaveManager;

// The default channels' icon packages, read as storage reads them and shown on home tiles, all on the
// one icon clock, with screenshots of the frames.
class PlaybackIconsTest : public testsupport::PlaybackStage {
protected:
    PlaybackIconsTest() {
        // Comes first because the folders created next are SaveManager's static paths, shared by
        // the whole process, which this points at the test's data folder.
        SaveManager::SetupPaths(dataDir.Path());
        SaveManager::CreateFolder(SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS);
        SaveManager::CreateFolder(SaveManager::TEMP_DESERIALIZE);
    }

    ChannelAnimation* LoadDefaultIcon(const std::string& fileName) {
        const fs::path shipped = fs::path(QUILBY_SOURCE_DIR) / "assets/defaults/Animations/Icons" / fileName;
        // Throws if the target exists, so a test can load each package only once.
        fs::copy_file(shipped, SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / fileName);
        auto document = SaveManager::LoadChannelAnimation(fileName, false);
        if (!document) return nullptr;
        // The pictures are looked up in a folder named after the package without its extension:
        // a.zip has them in a. The pointer returned does not own the document, which goes to
        // Adopt.
        document->SetupImages(SaveManager::TEMP_DESERIALIZE / fs::path(fileName).stem());
        return &Adopt(std::move(document));
    }

    std::shared_ptr<engine::Texture> ShotAt(float seconds, const std::string& name) {
        PlayIconsTo(seconds);
        const fs::path path = dataDir / (name + ".png");
        // The tiles are drawn just for the step that takes the picture. The screenshot is
        // requested before that step, so that its file is there to be loaded afterwards.
        SetTilesDrawn(true);
        Engine().ScreenshotAfterDraw(path);
        Step();
        SetTilesDrawn(false);
        return engine::Texture::Load(path);
    }

    // How many pixels of the two pictures differ clearly.
    static int DifferentPixels(const engine::Texture& a, const engine::Texture& b) {
        int different = 0;
        // Pixels take four bytes, of which the alpha is passed over. The differences of the other
        // three are added up: 8 + 8 + 8 = 24 does not count, 9 + 8 + 8 = 25 does. Both pictures
        // must have the same size, as the first one's length bounds the loop.
        for (std::size_t at = 0; at < a.Pixels().size(); at += 4) {
            int distance = 0;
            for (std::size_t channel = 0; channel < 3; ++channel)
                distance += std::abs(int(a.Pixels()[at + channel]) - int(b.Pixels()[at + channel]));
            different += distance > 24;
        }
        return different;
    }
};

TEST_F(PlaybackIconsTest, DefaultIconsPlayOnTheirTilesAndChangeWhereTheirEffectsSay) {
    ChannelAnimation* games = LoadDefaultIcon("icon_games_1704103200105.zip");
    ChannelAnimation* shop = LoadDefaultIcon("icon_shop_1704103200100.zip");
    ASSERT_NE(games, nullptr);
    ASSERT_NE(shop, nullptr);
    ASSERT_TRUE(games->FinishedLoading());
    auto& gamesTile = AddTile(*games, 0);
    auto& shopTile = AddTile(*shop, 1);
    engine::RectTransform::Of(gamesTile.appHandler->GetNode())->SetAnchoredPosition({-250, 300});
    engine::RectTransform::Of(shopTile.appHandler->GetNode())->SetAnchoredPosition({250, 300});
    AnimationController::RestartIconAnimations();

    const auto start = ShotAt(0.1f, "start");
    const auto middle = ShotAt(2.0f, "middle");
    // With a loop of 5 s this is 0.1 s into the second round, the same point as the first shot.
    const auto again = ShotAt(5.1f, "again");
    ASSERT_TRUE(start && middle && again);
    for (const auto* document : {games, shop}) {
        for (const auto& image : document->images) {
            // Only layers showing at the time of the last shot are checked. Each document is on
            // one tile, hence one holder for each layer.
            if (!image->enabled || !image->IsInTime()) continue;
            EXPECT_EQ(image->holders.size(), 1u) << *image->imageName;
        }
    }
    // The glow fades in and grows during the first seconds: the frames differ.
    EXPECT_GT(DifferentPixels(*start, *middle), 2000);
    // The loop starts again: the start comes back (only the endless scroll has moved on).
    EXPECT_LT(DifferentPixels(*start, *again), DifferentPixels(*start, *middle));
}

}  // namespace
