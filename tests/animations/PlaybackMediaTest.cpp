/*
 * Plays GIFs, videos and still pictures through the animation layers and checks what their display
 * objects show, and covers loading and saving of pictures and sound. Tests write small media files
 * with known colours into a temporary folder, attach them to a layer, open the document and step
 * the clock. They then read back frame numbers, pixels, sizes and opacity from the holders. A
 * layer's name and kind must be set before SetupImage, which loads by them. The last part checks
 * file naming, the search for sound files and the first setup of a document.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimationController.h"
#include "animations/AnimationHolder.h"
#include "animations/MovementAnimation.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/playback/VideoPlayer.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "support/MediaGifWriter.h"
#include "support/MediaVideoWriter.h"
#include "support/PlaybackStage.h"

namespace {

namespace fs = std::filesystem;
using quilby::AnimatedImage;
using quilby::AnimationController;
using quilby::ChannelAnimation;
using quilby::CHANNELTYPE;
using testsupport::MediaGifWriter;

// Binary mode keeps the bytes from being changed by newline translation. The temporary stream
// closes at the end of the statement, so the file is complete when the function returns.
void WriteFile(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A GIF of 4 x 2 pixels whose frames are each one colour, with the delays given in hundredths.
void WriteGif(const fs::path& path, const std::vector<int>& delays) {
    // Frame i takes palette entry i % 4, so a fifth frame would be red again. FrameColour repeats
    // these colours in the same order, and the two must be changed together.
    MediaGifWriter gif(4, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
    for (std::size_t i = 0; i < delays.size(); ++i) {
        auto frame = MediaGifWriter::Filled(0, 0, 4, 2, static_cast<std::uint8_t>(i % 4));
        frame.delayCentiseconds = delays[i];
        gif.Add(frame);
    }
    WriteFile(path, gif.Bytes());
}

// The colour frame i of such a GIF shows everywhere.
glm::u8vec4 FrameColour(int frame) {
    constexpr glm::u8vec4 kColours[] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    return kColours[frame % 4];
}

// The colour of a one-colour picture's pixels (its corner and its middle must agree).
glm::u8vec4 Colour(const engine::Texture& picture) {
    // When the two pixels differ, the result is (1, 2, 3, 4), which equals none of the frame
    // colours, so the caller's comparison fails.
    const glm::u8vec4 corner = picture.Pixel(0, 0);
    return corner == picture.Pixel(picture.Width() - 1, picture.Height() - 1) ? corner
                                                                              : glm::u8vec4(1, 2, 3, 4);
}

class PlaybackMediaTest : public testsupport::PlaybackStage {
protected:
    // A GIF layer of the banner, its frames loaded from a file of four 0.1 s frames.
    AnimatedImage& AddGifLayer(ChannelAnimation& document, float speed, bool freeze) {
        // The file name is the same on each call, so a later layer overwrites the file of an
        // earlier one.
        WriteGif(dataDir / "clip.gif", {10, 10, 10, 10});
        AnimatedImage& layer = AddLayer(document, 0, -1);
        // With no picture set beforehand, what the holder shows has to come from the GIF.
        layer.image = nullptr;
        layer.imageName = "clip.gif";
        layer.isGif = true;
        layer.playbackSpeed = speed;
        layer.freezeLastFrame = freeze;
        // Comes last because loading depends on the name and on the GIF flag set above.
        layer.SetupImage(dataDir.Path());
        return layer;
    }
};

TEST_F(PlaybackMediaTest, GifFramesAdvanceAtTheLayerSpeedOneFrameAtMostPerDisplayFrame) {
    struct Case {
        float speed;
        int minAdvances;
        int maxAdvances;
    };
    // Over one second of display frames: 0.1 s frames at speed 2 move on about every 0.05 s (the excess
    // of each frame is dropped); far faster speeds still move one frame per display frame.
    for (const Case c : {Case{2, 15, 20}, Case{1, 8, 10}, Case{50, 60, 60}}) {
        // At 60 steps a second, 0.05 s is three steps, or four when the sum falls just short,
        // which gives 60 / 3 = 20 or 60 / 4 = 15 advances. At speed 1, six or seven steps give 10
        // or 8. At speed 50 a GIF frame is shorter than a step, so each of the 60 steps advances
        // once.
        ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
        AnimatedImage& gif = AddGifLayer(banner, c.speed, false);
        OpenBanner(banner);
        Step();
        int advances = 0;
        for (int frame = 0; frame < 60; ++frame) {
            const int before = Holder(gif)->gifFrame;
            Step();
            const int after = Holder(gif)->gifFrame;
            // The step from frame 3 back to 0 counts as one advance, while a jump from 0 to 2
            // fails.
            ASSERT_TRUE(after == before || after == (before + 1) % 4) << c.speed;
            advances += after != before;
            EXPECT_EQ(Colour(*HolderImage(gif)->GetTexture()), FrameColour(after));
        }
        EXPECT_GE(advances, c.minAdvances) << c.speed;
        EXPECT_LE(advances, c.maxAdvances) << c.speed;
        // Closes this banner before the next case opens its own.
        AnimationController::ChangeCurrentAnimation(nullptr);
    }
}

TEST_F(PlaybackMediaTest, FreezingGifStopsOnItsLastFrame) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& gif = AddGifLayer(banner, 1, true);
    OpenBanner(banner);
    // Four frames of 0.1 s end after 0.4 s, so by 3 s a looping GIF would have started over
    // several times.
    PlayChannelTo(3);
    EXPECT_TRUE(Holder(gif)->IsFrozen());
    EXPECT_EQ(Holder(gif)->gifFrame, 3);
    EXPECT_EQ(Colour(*HolderImage(gif)->GetTexture()), FrameColour(3));
    // The display object takes the size of the GIF in pixels.
    EXPECT_EQ(engine::RectTransform::Of(HolderNode(gif))->SizeDelta(), glm::vec2(4, 2));
}

TEST_F(PlaybackMediaTest, GifDelaysOfNoneOrOneHundredthPlayAtTenFramesASecond) {
    // The delays sit on both sides of the limit: 0 and 1 are replaced by 0.1 s, while 2 is kept as
    // 0.02 s and 25 as 0.25 s.
    WriteGif(dataDir / "delays.gif", {0, 1, 2, 25});
    AnimatedImage layer;
    // The path is set directly and LoadGif called on its own, without SetupImage, so no banner or
    // holder is needed.
    layer.videoPath = (dataDir / "delays.gif").string();
    layer.isGif = true;
    layer.LoadGif();
    EXPECT_TRUE(layer.finishedLoading);
    ASSERT_EQ(layer.GifFrameCount(), 4u);
    const std::vector<float> expected = {0.1f, 0.1f, 0.02f, 0.25f};
    for (std::size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(layer.gifFrameDelays[i], expected[i]);
    EXPECT_EQ(Colour(*layer.GetThumbnail()), FrameColour(0));
}

TEST_F(PlaybackMediaTest, GifThatBreaksKeepsTheFramesBeforeTheBreak) {
    WriteGif(dataDir / "whole.gif", {10, 10, 10});
    // The writer records where each frame ends. Cutting three bytes before the end of the second
    // one leaves the first frame whole and the second short, so just one frame can be decoded.
    MediaGifWriter probe(4, 2, {{255, 0, 0}, {0, 255, 0}});
    probe.Add(MediaGifWriter::Filled(0, 0, 4, 2, 0));
    probe.Add(MediaGifWriter::Filled(0, 0, 4, 2, 1));
    // Cut inside the second frame's data.
    WriteFile(dataDir / "cut.gif", probe.Bytes().substr(0, probe.FrameEnds()[1] - 3));

    engine::LogCapture log;
    AnimatedImage layer;
    layer.isGif = true;
    layer.videoPath = (dataDir / "cut.gif").string();
    layer.LoadGif();
    EXPECT_EQ(layer.GifFrameCount(), 1u);
    EXPECT_TRUE(layer.finishedLoading);

    // The same layer now loads a file that does not exist. The frame kept from the cut file must
    // not remain, and the failure is logged.
    layer.videoPath = (dataDir / "nothing.gif").string();
    layer.LoadGif();
    EXPECT_FALSE(layer.HasGifFrames());
    EXPECT_TRUE(log.Contains("Error while loading gif!\n"));
}

TEST_F(PlaybackMediaTest, OneIconOnThreeTilesStepsAtTheSpeedOfOne) {
    WriteGif(dataDir / "clip.gif", {10, 10, 10, 10});
    // Builds an icon document with a looping GIF and a move to x = 400 over two seconds, shown on
    // the given number of tiles. The tiles take consecutive cells: the shared icon gets 0 to 2,
    // the single one 3.
    auto makeIcon = [this](int tiles, int firstCell) -> AnimatedImage& {
        ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON, 5);
        AnimatedImage& layer = AddLayer(icon, 0, -1);
        layer.image = nullptr;
        layer.imageName = "clip.gif";
        layer.isGif = true;
        layer.SetupImage(dataDir.Path());
        // AddAnimation returns the base type. The cast is valid because the object handed over on
        // the next line is a MovementAnimation.
        auto& move = static_cast<quilby::MovementAnimation&>(
            layer.AddAnimation(std::make_unique<quilby::MovementAnimation>()));
        move.endTime = 2;
        move.finalPosition = {400, 0, 0};
        for (int tile = 0; tile < tiles; ++tile) AddTile(icon, firstCell + tile);
        return layer;
    };
    AnimatedImage& shared = makeIcon(3, 0);
    AnimatedImage& single = makeIcon(1, 3);
    // Restarted after both icons exist, so that they run from the same start and can be compared.
    AnimationController::RestartIconAnimations();
    // At 0.7 s the two-second move is still under way. A layer advanced once per tile would be
    // further along than the single one here, whereas after the end both would stand at 400.
    PlayIconsTo(0.7f);
    ASSERT_EQ(shared.holders.size(), 3u);
    ASSERT_EQ(single.holders.size(), 1u);
    const float x = engine::RectTransform::Of(HolderNode(single))->LocalPosition().x;
    // Rules out that the positions agree merely because nothing has moved.
    EXPECT_GT(x, 0);
    for (std::size_t tile = 0; tile < 3; ++tile) {
        EXPECT_FLOAT_EQ(engine::RectTransform::Of(HolderNode(shared, tile))->LocalPosition().x, x);
        EXPECT_EQ(Holder(shared, tile)->gifFrame, Holder(single)->gifFrame);
        // Holder i has to sit under tile i, so the order of the holders follows that of the loaded
        // channels.
        EXPECT_TRUE(
            HolderNode(shared, tile)
                ->IsDescendantOf(quilby::ChannelController::LoadedChannels()[tile]->appHandler->GetNode()));
    }
}

TEST_F(PlaybackMediaTest, IconLayerShowsItsTilesAppIconAtAppIconSize) {
    ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON, 5);
    AnimatedImage& layer = AddLayer(icon, 0, -1);
    // The layer has no picture of its own, so each holder must take the icon of the tile it is on.
    // Two different textures show that the holders do not share one.
    layer.isIcon = true;
    layer.image = nullptr;
    const auto first = engine::Texture::Solid(8, 8, {1, 0, 0, 1});
    const auto second = engine::Texture::Solid(8, 8, {0, 1, 0, 1});
    AddTile(icon, 0, first);
    AddTile(icon, 1, second);
    PlayIconsTo(0.1f);
    ASSERT_EQ(layer.holders.size(), 2u);
    EXPECT_EQ(HolderImage(layer, 0)->GetTexture(), first);
    EXPECT_EQ(HolderImage(layer, 1)->GetTexture(), second);
    // The size is fixed at 512 x 512, although the textures measure 8 x 8.
    EXPECT_EQ(engine::RectTransform::Of(HolderNode(layer))->SizeDelta(), glm::vec2(512, 512));
}

class PlaybackVideoTest : public PlaybackMediaTest {
protected:
    // SetupImage takes a folder and the layer holds the bare file name, so the path is split
    // between them.
    AnimatedImage& AddVideoLayer(ChannelAnimation& document, const fs::path& path, bool freeze) {
        AnimatedImage& layer = AddLayer(document, 0, -1);
        layer.image = nullptr;
        layer.isVideo = true;
        layer.imageName = path.filename().string();
        layer.freezeLastFrame = freeze;
        layer.SetupImage(path.parent_path());
        return layer;
    }
};

TEST_F(PlaybackVideoTest, FrozenVideoPlaysOnceAndStaysOnItsLastPicture) {
    const fs::path path = dataDir / "clip.mkv";
    // The writer returns an error text, and an empty one means success. Comparing with "" prints
    // the reason when writing fails.
    ASSERT_EQ(testsupport::MediaVideoWriter::Write(path, 16, 16, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, 10),
              "");
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& video = AddVideoLayer(banner, path, true);
    AnimationController::ChangeCurrentAnimation(&banner);
    // Holding the clock right after the banner opens gives the player ten frames to prepare while
    // the time stays at 0.
    AnimationController::FreezeChannelTimer();
    Step(10);
    // Prepared hidden while the clock stands at 0.
    ASSERT_TRUE(video.isActive);
    EXPECT_TRUE(Holder(video)->isPreparing);
    // While it prepares, the holder is fully transparent, so no unfinished picture is seen.
    EXPECT_EQ(HolderImage(video)->Color().a, 0);

    AnimationController::UnfreezeChannelTimer();
    PlayChannelTo(1.5f);
    EXPECT_TRUE(Holder(video)->finishedVideo);
    EXPECT_FALSE(Holder(video)->video->IsPlaying());
    EXPECT_EQ(HolderImage(video)->Color().a, 1);
    ASSERT_NE(HolderImage(video)->GetTexture(), nullptr);
    // Blue is the last of the three pictures, and the pixel is taken from the middle of the 16 x
    // 16 frame.
    EXPECT_EQ(HolderImage(video)->GetTexture()->Pixel(8, 8), glm::u8vec4(0, 0, 255, 255));
    // Runs on for another 1.5 s to show that the finished video does not start again.
    PlayChannelTo(3);
    EXPECT_FALSE(Holder(video)->video->IsPlaying());
    EXPECT_EQ(video.GetThumbnail(), AnimationController::VideoDefaultTexture());
}

TEST_F(PlaybackVideoTest, PausedVideoPlaysAgainWhenTheChannelClockRunsWithoutResume) {
    const fs::path path = dataDir / "clip.mkv";
    ASSERT_EQ(testsupport::MediaVideoWriter::Write(path, 16, 16, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}}, 10),
              "");
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& video = AddVideoLayer(banner, path, false);
    OpenBanner(banner);
    PlayChannelTo(0.1f);
    ASSERT_TRUE(Holder(video)->video->IsPlaying());

    AnimationController::Pause();
    // Several frames pass so that the check shows the player stays paused, not just that it
    // stopped once.
    Step(5);
    ASSERT_FALSE(Holder(video)->video->IsPlaying());
    // Restarts the clock without calling Resume. The player has to start again by itself in the
    // Step that follows.
    AnimationController::RestartChannelAnimation(false);
    Step();
    EXPECT_TRUE(Holder(video)->video->IsPlaying());

    // Pause and Resume still hold and release the player.
    AnimationController::Pause();
    // Checked with no step in between: Pause and Resume act on the player at once.
    EXPECT_FALSE(Holder(video)->video->IsPlaying());
    AnimationController::Resume();
    EXPECT_TRUE(Holder(video)->video->IsPlaying());
}

// The display objects outlive the layer to the end of the frame, and their player may still report the
// end of the video then.
TEST_F(PlaybackVideoTest, LayerDeletedWithItsDisplayObjectsLeavesThemNoWayBackToIt) {
    const fs::path path = dataDir / "clip.mkv";
    ASSERT_EQ(testsupport::MediaVideoWriter::Write(path, 16, 16, {{255, 0, 0}, {0, 255, 0}}, 10), "");
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& video = AddVideoLayer(banner, path, true);
    OpenBanner(banner);
    PlayChannelTo(0.1f);
    // Holder and player are fetched before the deletion, since the layer they are reached through
    // is gone afterwards.
    quilby::AnimationHolder* holder = Holder(video);
    ASSERT_NE(holder, nullptr);
    engine::VideoPlayer* player = holder->video.Get();
    ASSERT_NE(player, nullptr);

    ASSERT_TRUE(banner.DeleteImage(&video));
    // The link back to the layer is cut during DeleteImage itself, not at the end of the frame.
    ASSERT_EQ(holder->animationInfo, nullptr);
    // Calls the end callback by hand, as a player finishing late would. The layer was set to
    // freeze, but with no layer to consult the holder must ignore the call, so finishedVideo stays
    // false.
    player->onEndReached();
    EXPECT_FALSE(holder->finishedVideo);
    // The holder and player pointers must not be used after this step, which ends the frame they
    // were kept for.
    Step();
}

TEST_F(PlaybackVideoTest, VideoLayerTakesItsStreamsDeclaredSizeAndShowsNothingUntilItsFirstPicture) {
    // Width and height differ, so swapping them would show in the size check.
    const fs::path path = dataDir / "wide.mkv";
    ASSERT_EQ(testsupport::MediaVideoWriter::Write(path, 24, 12, {{255, 0, 0}, {0, 255, 0}}, 10), "");
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& video = AddVideoLayer(banner, path, false);
    OpenBanner(banner);
    Step();
    ASSERT_TRUE(video.isActive);
    // The size is right before any picture has arrived, so it cannot come from a decoded texture.
    EXPECT_EQ(engine::RectTransform::Of(HolderNode(video))->SizeDelta(), glm::vec2(24, 12));
    bool shown = false;
    // Allows up to 30 frames for the first picture. In each one the opacity must match whether a
    // texture is set: 0 without, 1 with.
    for (int frame = 0; frame < 30 && !shown; ++frame) {
        engine::RawImage* raw = HolderImage(video);
        shown = raw->GetTexture() != nullptr;
        EXPECT_EQ(raw->Color().a, shown ? 1.0f : 0.0f) << frame;
        Step();
    }
    EXPECT_TRUE(shown);
}

TEST_F(PlaybackVideoTest, VideoThatCannotBeOpenedShowsNothingAndIsRetriedOnceASecondAtMost) {
    // The name has a video extension but the content is plain text, so opening it fails.
    WriteFile(dataDir / "broken.mp4", "not a video");
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& video = AddVideoLayer(banner, dataDir / "broken.mp4", false);
    engine::LogCapture log;
    OpenBanner(banner);
    PlayChannelTo(3.5f);
    const int attempts = log.Count("Could not play the video");
    // One try at the start and one more each second give at most four in 3.5 s, at about 0, 1, 2
    // and 3. The lower limit of two shows that the layer does retry.
    EXPECT_GE(attempts, 2);
    EXPECT_LE(attempts, 4);
    EXPECT_EQ(HolderImage(video)->Color().a, 0);
    EXPECT_EQ(HolderImage(video)->GetTexture(), nullptr);
}

TEST_F(PlaybackMediaTest, MissingPictureShowsTheMissingPlaceholder) {
    AnimatedImage layer;
    layer.imageName = "gone.png";
    layer.SetupImage(dataDir.Path());
    // A missing file still counts as finished loading, so nothing is left waiting for it.
    EXPECT_TRUE(layer.finishedLoading);
    ASSERT_NE(layer.image, nullptr);
    EXPECT_EQ(layer.image, AnimationController::MissingDefaultTexture());
    EXPECT_EQ(layer.decompPath, dataDir.Path().string());
}

TEST_F(PlaybackMediaTest, StillPictureNamedJpgIsWrittenAsPngAndReadsBack) {
    AnimatedImage layer;
    layer.imageName = "photo.jpg";
    std::vector<std::uint8_t> pixels;
    // The red value climbs in steps of 40 from 0 to 200, so each pixel is different and a mixed-up
    // order would show when reading back.
    for (int i = 0; i < 3 * 2; ++i)
        pixels.insert(pixels.end(), {static_cast<std::uint8_t>(i * 40), 7, 200, 255});
    layer.image = engine::Texture::FromPixels(3, 2, pixels);
    ASSERT_TRUE(layer.SaveImage(dataDir.Path()));
    std::ifstream file(dataDir / "photo.jpg", std::ios::binary);
    std::string signature(8, '\0');
    file.read(signature.data(), 8);
    // These eight bytes open every PNG file. The name keeps its .jpg ending while the content is
    // PNG.
    EXPECT_EQ(signature, "\x89PNG\r\n\x1a\n");

    AnimatedImage readBack;
    readBack.imageName = "photo.jpg";
    readBack.SetupImage(dataDir.Path());
    ASSERT_NE(readBack.image, nullptr);
    // Exact equality holds because PNG is lossless. The loader must accept PNG data under a .jpg
    // name for this to pass.
    EXPECT_EQ(readBack.image->Pixels(), pixels);
}

TEST_F(PlaybackMediaTest, SoundFileIsFoundInItsOrderOfExtensions) {
    const struct {
        std::vector<const char*> files;
        const char* found;
    } cases[] = {{{"audio.mp3", "audio.wav"}, "audio.wav"},
                 {{"audio.ogg", "audio.mp3"}, "audio.mp3"},
                 {{"audio.mp3", "audio.bin"}, "audio.bin"},
                 {{"audio.ogg"}, "audio.ogg"},
                 {{"sound.wav", "audio.flac"}, nullptr}};
    // The cases show .wav taken before .mp3, .mp3 before .ogg and .bin before .mp3. The last one
    // finds nothing: sound.wav has the wrong base name and .flac is not an accepted extension.
    for (const auto& c : cases) {
        // A new folder for each case keeps the files of the one before out of the search.
        testsupport::TempDir folder;
        for (const char* name : c.files) WriteFile(folder / name, "x");
        const auto found = ChannelAnimation::FindAudioName(folder.Path());
        if (!c.found) {
            EXPECT_FALSE(found.has_value());
            continue;
        }
        ASSERT_TRUE(found.has_value()) << c.found;
        EXPECT_EQ(found->filename(), c.found);
    }
}

TEST_F(PlaybackMediaTest, SoundIsSavedUnderTheAudioNameWithItsExtension) {
    WriteFile(dataDir / "picked.ogg", "ogg bytes");
    ChannelAnimation banner(CHANNELTYPE::BANNER);
    // With no sound chosen, saving has nothing to copy and still reports success.
    EXPECT_TRUE(banner.SaveAudio(dataDir.Path()));
    banner.audioPath = (dataDir / "picked.ogg").string();
    testsupport::TempDir work;
    ASSERT_TRUE(banner.SaveAudio(work.Path()));
    // The base name "picked" is replaced by "audio", while the extension and the bytes are kept.
    EXPECT_EQ(engine::ReadWholeFile(work / "audio.ogg"), "ogg bytes");
}

TEST(ChannelAnimationFirstSetup, NamesTheDocumentAfterItsKindAndStampsIt) {
    for (const auto& [type, name] :
         {std::pair{CHANNELTYPE::ICON, "New ICON"}, std::pair{CHANNELTYPE::BANNER, "New BANNER"}}) {
        ChannelAnimation document(type);
        // Taken just before the setup, because the id is the current time in milliseconds. It may
        // be up to 5000 ms later, which leaves room for a slow machine.
        const auto before = std::chrono::duration_cast<std::chrono::milliseconds>(
                                std::chrono::system_clock::now().time_since_epoch())
                                .count();
        document.RunFirstSetup();
        EXPECT_EQ(document.name, name);
        EXPECT_GE(document.id, before);
        EXPECT_LE(document.id, before + 5000);
        // Both kinds get a background, icons included, so it is checked in each pass before its
        // layer is read.
        ASSERT_TRUE(document.background);
        EXPECT_EQ(document.background->layer, AnimatedImage::kBackgroundLayer);
    }
}

}  // namespace
