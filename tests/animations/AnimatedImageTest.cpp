/*
 * Checks how an image layer is deep cloned, reset, relieved of an effect and asked for its file
 * name and duration. The fixture builds one document with one layer whose fields mostly differ
 * from the defaults, so a value that a clone loses or a reset misses shows as a difference. The
 * document owns the layer; the tests reach it through a plain pointer that stays good while the
 * fixture keeps the document. Cloning goes through a file, so each test has a temporary folder of
 * its own.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "animations/MovementAnimation.h"
#include "animations/ShadowAnimation.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "support/TempDir.h"

namespace {

using quilby::AnimatedImage;
using quilby::ChannelAnimation;

// A still-image layer of a document, with two effects, a picture and the paths loading left on it.
class AnimatedImageTest : public ::testing::Test {
protected:
    AnimatedImageTest() : document(quilby::CHANNELTYPE::BANNER) {
        document.name = "My Doc";
        AnimatedImage& made = document.AddImage(std::make_unique<AnimatedImage>());
        made.imageName = "logo.png";
        made.layer = 3;
        made.startTime = 0.5f;
        made.endTime = 4;
        made.initialLocalPosition = {10, 20, 0};
        made.initialLocalScale = {2, 2, 1};
        made.initialLocalRotation = {0, 0, 45};
        made.initialColor = {1, 0, 0, 0.5f};
        made.playbackSpeed = 2;
        made.enabled = false;
        made.freezeLastFrame = true;
        made.refreshAfterEnd = false;
        made.decompPath = "/data/Temp/Deserialize/banner_mydoc_1";
        made.videoPath = "/data/Temp/Deserialize/banner_mydoc_1/clip.gif";
        made.finishedLoading = true;
        // Two pixels of four bytes each; the clone must hold the same eight bytes.
        made.image = engine::Texture::FromPixels(2, 1, {10, 20, 30, 255, 40, 50, 60, 128});
        made.AddAnimation(std::make_unique<quilby::MovementAnimation>()).endTime = 1;
        made.AddAnimation(std::make_unique<quilby::ShadowAnimation>());
        layer = &made;
    }

    ChannelAnimation document;
    AnimatedImage* layer = nullptr;
    testsupport::TempDir serializeFolder;
};

TEST_F(AnimatedImageTest, DeepCloneCopiesTheStoredFormRuntimePathsAndPicture) {
    engine::LogCapture log;
    const auto copy = layer->DeepClone(serializeFolder.Path());
    ASSERT_TRUE(copy);

    // One comparison of the stored forms covers every stored field. The paths, the loading flag
    // and the picture are not part of that form, so they are checked one by one below.
    EXPECT_EQ(quilby::SerializeAnimatedImage(*copy), quilby::SerializeAnimatedImage(*layer));
    EXPECT_EQ(copy->channelAnimation, nullptr);
    ASSERT_EQ(copy->animationList.size(), 2u);
    for (const auto& effect : copy->animationList) EXPECT_EQ(effect->animInfo, copy.get());
    EXPECT_NE(copy->animationList[0].get(), layer->animationList[0].get());
    EXPECT_EQ(copy->decompPath, layer->decompPath);
    EXPECT_EQ(copy->videoPath, layer->videoPath);
    EXPECT_TRUE(copy->finishedLoading);
    ASSERT_TRUE(copy->image);
    // The clone needs a texture of its own with equal pixels; sharing the original's fails here.
    EXPECT_NE(copy->image, layer->image);
    EXPECT_EQ(copy->image->Width(), 2);
    EXPECT_EQ(copy->image->Pixels(), layer->image->Pixels());

    EXPECT_TRUE(log.Contains("Deep cloning My Doc: Serializing..."));
    EXPECT_TRUE(log.Contains("Deep cloning My Doc: Deserializing..."));
    const auto clones = serializeFolder / AnimatedImage::kCloneFolder;
    ASSERT_TRUE(std::filesystem::is_directory(clones));
    // The folder's name is made during the call, so the test takes the first entry it finds
    // instead of naming it.
    const auto stampFolder = std::filesystem::directory_iterator(clones)->path();
    EXPECT_TRUE(std::filesystem::exists(stampFolder / AnimatedImage::kCloneFileName));
}

TEST_F(AnimatedImageTest, DeepCloneWithoutAWritableFolderFailsWithLoggedErrors) {
    // A plain file stands where the folder should be, so no directory can be made below it,
    // whatever rights the user running the test has.
    const auto blocker = serializeFolder / "file";
    std::ofstream(blocker) << "not a folder";
    engine::LogCapture log;
    EXPECT_FALSE(layer->DeepClone(blocker));
    EXPECT_TRUE(log.Contains("Unable to make the clone folder"));
    EXPECT_TRUE(log.Contains("Unable to read"));
}

TEST_F(AnimatedImageTest, ResetKeepsOnlyMediaAndSwitches) {
    const auto picture = layer->image;
    layer->Reset();
    EXPECT_EQ(layer->initialLocalPosition, glm::vec3(0));
    EXPECT_EQ(layer->initialLocalRotation, glm::vec3(0));
    EXPECT_EQ(layer->initialLocalScale, glm::vec3(1));
    EXPECT_EQ(layer->layer, 0);
    EXPECT_EQ(layer->startTime, 0);
    // An end time of -1 is what a newly made layer has, not 0.
    EXPECT_EQ(layer->endTime, -1);
    EXPECT_EQ(layer->playbackSpeed, 1);
    EXPECT_EQ(layer->initialColor, glm::vec4(1));
    EXPECT_TRUE(layer->animationList.empty());

    EXPECT_EQ(layer->image, picture);
    EXPECT_EQ(layer->imageName, "logo.png");
    EXPECT_FALSE(layer->enabled);
    EXPECT_TRUE(layer->freezeLastFrame);
    EXPECT_FALSE(layer->refreshAfterEnd);
}

TEST_F(AnimatedImageTest, EffectsJoinAndLeaveTheLayer) {
    const quilby::Animation* first = layer->animationList[0].get();
    // Same class as the first effect but never added: the match has to be by identity, not by
    // type.
    const quilby::MovementAnimation stranger;
    EXPECT_FALSE(layer->DeleteAnimation(&stranger));
    EXPECT_TRUE(layer->DeleteAnimation(first));
    ASSERT_EQ(layer->animationList.size(), 1u);
    EXPECT_EQ(layer->animationList[0]->TypeName(), "ShadowAnimation");
}

TEST_F(AnimatedImageTest, FileNameIsTheMediaFilesOwn) {
    EXPECT_EQ(layer->GetFileName(), "logo.png");
    // From here the name is the last part of videoPath; imageName still says logo.png.
    layer->isGif = true;
    EXPECT_EQ(layer->GetFileName(), "clip.gif");
    layer->isGif = false;
    layer->isVideo = true;
    layer->videoPath = "/somewhere/else/movie.mp4";
    EXPECT_EQ(layer->GetFileName(), "movie.mp4");
    // 4 - 0.5 = 3.5: the playback speed of 2 does not shorten it.
    EXPECT_EQ(layer->GetDuration(), 3.5f);
}

}  // namespace
