/*
 * Checks the document object behind a banner or icon: what a new one holds, the file names it
 * yields, its background, its layers and its summary. The tests build a ChannelAnimation on the
 * stack, set public fields and read the outcome back through its methods. Three sources of a name
 * meet here, the stored name, a requested one and the imported file name, and the tests fix which
 * method reads which. Layers and the background point back at their document, so addresses are
 * compared as well as values.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "animations/ChannelAnimation.h"
#include "animations/MovementAnimation.h"
#include "engine/media/Texture.h"
#include "support/AnimationsEnvironment.h"

namespace {

using quilby::AnimatedImage;
using quilby::ChannelAnimation;
using quilby::CHANNELTYPE;

TEST(ChannelAnimationTest, ConstructorSetsTheDocumentDefaults) {
    const ChannelAnimation banner(CHANNELTYPE::BANNER);
    EXPECT_EQ(banner.type, CHANNELTYPE::BANNER);
    EXPECT_FALSE(banner.name.has_value());
    EXPECT_EQ(banner.id, -1);
    EXPECT_EQ(banner.duration, 5.0f);
    EXPECT_FALSE(banner.shouldLoopAudio);
    EXPECT_TRUE(banner.images.empty());
    EXPECT_FALSE(banner.background);
    EXPECT_FALSE(banner.IsOnlineAnimation());
    EXPECT_FALSE(banner.isTemp);
}

// The name is lowercased, spaces are dropped and each listed punctuation mark becomes a z, then
// type and id are put around it. "Mi/Canal: 2" turns into "mizcanalz2": the slash and colon are
// replaced, the space vanishes.
TEST(ChannelAnimationTest, FileNamesFollowTheNamingRule) {
    struct Case {
        CHANNELTYPE type;
        std::optional<std::string> name;
        std::int64_t id;
        const char* fileName;
    };
    // Lowercasing also covers accented and Greek letters, while a byte that is not valid UTF-8
    // passes through unchanged. That expected literal is split after \xff because the b of "byte"
    // would otherwise be read as another hex digit. A missing name leaves an empty part between
    // two underscores.
    const Case cases[] = {
        {CHANNELTYPE::BANNER, "Mi/Canal: 2", 1709644029123, "banner_mizcanalz2_1709644029123.zip"},
        {CHANNELTYPE::BANNER, "My Game", 42, "banner_mygame_42.zip"},
        {CHANNELTYPE::ICON, "  Space  Age ", 7, "icon_spaceage_7.zip"},
        {CHANNELTYPE::ICON, "a&b+c$d,e;f=g?h@i", 1, "icon_azbzczdzezfzgzhzi_1.zip"},
        {CHANNELTYPE::BANNER, "Ñandú ÉLAN Δ", 3, "banner_ñandúélanδ_3.zip"},
        {CHANNELTYPE::BANNER, "Bad\xff Byte", 3,
         "banner_bad\xff"
         "byte_3.zip"},
        {CHANNELTYPE::BANNER, std::nullopt, -1, "banner__-1.zip"},
    };
    for (const Case& c : cases) {
        ChannelAnimation animation(c.type);
        animation.name = c.name;
        animation.id = c.id;
        EXPECT_EQ(animation.GetCurrentFileName(), c.fileName) << c.name.value_or("(null)");
        // No imported name is set in these cases, so this method falls back to the computed one.
        EXPECT_EQ(animation.GetImportedFileName(), c.fileName);
    }
}

TEST(ChannelAnimationTest, ImportedFileNameWinsOverTheCurrentOne) {
    ChannelAnimation animation(CHANNELTYPE::ICON);
    animation.name = "Renamed";
    animation.id = 5;
    animation.importedFileName = "icon_original_5.zip";
    EXPECT_EQ(animation.GetImportedFileName(), "icon_original_5.zip");
    EXPECT_EQ(animation.GetCurrentFileName(), "icon_renamed_5.zip");
}

TEST(ChannelAnimationTest, LatestNamePrefersTheNameWaitingForASave) {
    ChannelAnimation animation(CHANNELTYPE::BANNER);
    animation.name = "Stored";
    EXPECT_EQ(animation.LatestName(), "Stored");
    animation.requestedNewName = "Typed";
    EXPECT_EQ(animation.LatestName(), "Typed");
    // The file name still comes from the stored name, so a pending rename does not affect it.
    EXPECT_EQ(animation.GetValidFileName(), "stored");
}

TEST(ChannelAnimationTest, CreateIdStampsUnixMilliseconds) {
    using namespace std::chrono;
    // Clock readings on both sides bracket the id, since its exact value cannot be predicted.
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    ChannelAnimation animation(CHANNELTYPE::ICON);
    animation.CreateID();
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    EXPECT_GE(animation.id, before);
    EXPECT_LE(animation.id, after);
}

TEST(ChannelAnimationTest, BackgroundFillsTheStageFarBehind) {
    const testsupport::ScopedScreenSize screen(1080, 2400);
    ChannelAnimation banner(CHANNELTYPE::BANNER);
    banner.SetupBackground();
    const AnimatedImage& background = *banner.background;
    EXPECT_EQ(background.channelAnimation, &banner);
    EXPECT_EQ(background.imageName, "Background");
    EXPECT_EQ(background.layer, -100);
    EXPECT_EQ(background.initialLocalPosition, glm::vec3(0, 0, 1000));
    EXPECT_EQ(background.initialLocalScale, glm::vec3(1080, 2400, 1));
    EXPECT_EQ(background.initialColor, glm::vec4(1));
    ASSERT_TRUE(background.image);
    EXPECT_EQ(background.image->Width(), 2);
    EXPECT_EQ(background.image->Height(), 2);
    EXPECT_EQ(background.image->Pixel(1, 1), glm::u8vec4(255));

    // An icon ignores the 1080 by 2400 screen set above and gets a fixed 1024 square.
    ChannelAnimation icon(CHANNELTYPE::ICON);
    icon.SetupBackground();
    EXPECT_EQ(icon.background->initialLocalScale, glm::vec3(1024, 1024, 1));
}

TEST(ChannelAnimationTest, LayersJoinAndLeaveTheDocument) {
    ChannelAnimation animation(CHANNELTYPE::ICON);
    // With no layers there is nothing to wait for, so an empty document counts as loaded.
    EXPECT_TRUE(animation.FinishedLoading());
    // The document takes ownership, and the returned reference stays usable while other layers are
    // added or removed, because the layers are held by pointer.
    AnimatedImage& first = animation.AddImage(std::make_unique<AnimatedImage>());
    AnimatedImage& second = animation.AddImage(std::make_unique<AnimatedImage>());
    EXPECT_EQ(first.channelAnimation, &animation);
    EXPECT_EQ(second.channelAnimation, &animation);
    EXPECT_FALSE(animation.FinishedLoading());
    first.finishedLoading = true;
    EXPECT_FALSE(animation.FinishedLoading());
    second.finishedLoading = true;
    EXPECT_TRUE(animation.FinishedLoading());

    const AnimatedImage stranger;
    EXPECT_FALSE(animation.DeleteImage(&stranger));
    // The reference named first must not be used after this call; the second layer moves down to
    // index 0.
    EXPECT_TRUE(animation.DeleteImage(&first));
    ASSERT_EQ(animation.images.size(), 1u);
    EXPECT_EQ(animation.images[0].get(), &second);
    animation.ClearImages();
    EXPECT_TRUE(animation.images.empty());
}

TEST(ChannelAnimationTest, BasicInfoSummarisesTheDocument) {
    ChannelAnimation animation(CHANNELTYPE::BANNER);
    animation.name = "Sunset";
    animation.importedFileName = "banner_sunset_9.zip";
    animation.lastEdited = *quilby::ParseDateTime("2024-03-05T13:07:09Z");
    // The summary is online only once onlineInfo is set, so it is taken before and after.
    EXPECT_FALSE(animation.GetBasicInfo().isOnline);
    animation.onlineInfo = quilby::OnlineInfo{"Ana", "u-1", "a-2", 3};
    const quilby::AnimationBasicInfo info = animation.GetBasicInfo();
    EXPECT_EQ(info.animationName, "Sunset");
    EXPECT_EQ(info.animationFileName, "banner_sunset_9.zip");
    EXPECT_EQ(info.animationLastEdited, animation.lastEdited);
    EXPECT_TRUE(info.isOnline);
}

}  // namespace
