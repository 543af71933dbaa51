/*
 * Plays a generated clip through VideoPlayer in fixed steps of simulated time and checks what it
 * shows and reports. The fixture writes ten pictures of known colours, puts the player on a node
 * and counts its callbacks. Each test steps the frames and turns the texture's colour back into a
 * picture number, so timing can be checked as exact step counts. A picture lasts 0.1 s and a step
 * 0.05 s, so a full pass takes 20 steps at normal speed.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/VideoDecoder.h"
#include "engine/playback/VideoPlayer.h"
#include "support/CoreFrames.h"
#include "support/MediaVideoWriter.h"
#include "support/TempDir.h"

using engine::VideoPlayer;
using testsupport::MediaVideoWriter;

namespace {

constexpr int kPictures = 10;
constexpr int kFps = 10;
// Half a picture per frame.
constexpr double kFrame = 0.05;

// Each index up to 12 gives a distinct colour: 0 is (0, 250, 40) and 9 is (180, 70, 200). From 13
// on, red (260) and green (-10) no longer fit a byte and wrap.
MediaVideoWriter::Colour PictureColour(int index) {
    return {static_cast<std::uint8_t>(20 * index), static_cast<std::uint8_t>(250 - 20 * index),
            static_cast<std::uint8_t>(index % 2 ? 200 : 40)};
}

// Which picture the texture shows, by its colour; -1 for none.
int PictureShown(const VideoPlayer& player) {
    if (!player.Texture()) return -1;
    // One pixel in the middle of the 16x16 picture stands for the whole. The match below is exact,
    // so a colour off by one in a single channel counts as no picture.
    const auto pixel = player.Texture()->Pixel(8, 8);
    for (int i = 0; i < kPictures; ++i) {
        const auto colour = PictureColour(i);
        if (pixel == glm::u8vec4(colour[0], colour[1], colour[2], 255)) return i;
    }
    return -1;
}

class VideoPlayerTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::vector<MediaVideoWriter::Colour> pictures;
        for (int i = 0; i < kPictures; ++i) pictures.push_back(PictureColour(i));
        // A fatal failure here ends SetUp, and GoogleTest then skips the test body, so no test
        // goes on with a null player.
        ASSERT_EQ(MediaVideoWriter::Write(path, 16, 16, pictures, kFps), "");
        player = engine::Node::Create("video", frames.Root())->AddComponent<VideoPlayer>();
        player->SetPath(path.string());
        player->onPrepared = [this] { ++prepared; };
        player->onEndReached = [this] { ++ends; };
        player->onError = [this](const std::string& message) { errors.push_back(message); };
    }

    // Steps until the end is reached (at most limit frames), noting each change of picture.
    int StepToEnd(int limit = 100) {
        // Counts from the current total, so a looping test can call this again for each further
        // pass. The result is the number of steps this call took, or -1 when the limit runs out
        // first.
        const int endsBefore = ends;
        for (int step = 1; step <= limit; ++step) {
            frames.Step(kFrame);
            // Noted before the end is checked, so the picture showing on the ending step is
            // recorded too.
            Note();
            if (ends > endsBefore) return step;
        }
        return -1;
    }
    // Repeats of the same picture collapse into one entry: two steps on picture 3 add a single 3.
    // A step with nothing recognisable adds -1, which makes the comparison with kEveryPicture
    // fail.
    void Note() {
        const int shown = PictureShown(*player);
        if (seen.empty() || seen.back() != shown) seen.push_back(shown);
    }

    // Must stay declared before path, whose initialiser uses it, and before frames, so that on
    // destruction frames goes first and the folder after it.
    testsupport::TempDir dir;
    std::filesystem::path path = dir / "clip.mkv";
    testsupport::CoreFrames frames;
    VideoPlayer* player = nullptr;
    int prepared = 0;
    int ends = 0;
    std::vector<std::string> errors;
    std::vector<int> seen;
};

const std::vector<int> kEveryPicture = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};

TEST_F(VideoPlayerTest, PlaysEveryPictureInTurnToTheEnd) {
    player->Prepare();
    player->Play();
    EXPECT_FALSE(player->Texture()) << "nothing shows before the first picture";
    frames.Step(kFrame);
    EXPECT_TRUE(player->IsPrepared());
    EXPECT_EQ(prepared, 1);
    ASSERT_TRUE(player->Texture());
    EXPECT_EQ(player->Texture()->Width(), 16);
    EXPECT_EQ(player->Texture()->Height(), 16);
    // The first step is taken outside StepToEnd, so its picture is noted by hand. The next step
    // reaches 0.1 s and picture 1, and seen would otherwise lack the 0.
    Note();

    EXPECT_EQ(StepToEnd(), 19) << "ten pictures of a tenth of a second, at two frames each from Play";
    EXPECT_EQ(seen, kEveryPicture);
    EXPECT_EQ(ends, 1);
    EXPECT_FALSE(player->IsPlaying());
    // Stepping on past the end must neither report it again nor clear the texture.
    frames.Steps(5, kFrame);
    EXPECT_EQ(ends, 1);
    EXPECT_EQ(PictureShown(*player), 9) << "the last picture stays";
    EXPECT_TRUE(errors.empty());
    EXPECT_EQ(prepared, 1);
}

TEST_F(VideoPlayerTest, LoopingWrapsAndReportsEachEnd) {
    player->SetLooping(true);
    player->Play();
    frames.Step(kFrame);
    Note();
    EXPECT_EQ(StepToEnd(), 19);
    // The first pass had one step before the count began, hence 19. This one is counted from wrap
    // to wrap, so it takes all 20.
    EXPECT_EQ(StepToEnd(), 20);
    for (int i = 0; i < 5; ++i) {
        frames.Step(kFrame);
        Note();
    }
    EXPECT_EQ(ends, 2);
    EXPECT_TRUE(player->IsPlaying());
    // The position restarts with each pass: five steps after the second wrap it is 5 * 0.05 = 0.25
    // s, which is picture 2.
    EXPECT_NEAR(player->Time(), 0.25, 1e-6);
    std::vector<int> twiceAndABit = kEveryPicture;
    twiceAndABit.insert(twiceAndABit.end(), kEveryPicture.begin(), kEveryPicture.end());
    twiceAndABit.insert(twiceAndABit.end(), {0, 1, 2});
    EXPECT_EQ(seen, twiceAndABit);
}

TEST_F(VideoPlayerTest, SpeedPauseAndStopMoveThePositionAsAsked) {
    player->SetPlaybackSpeed(2.0f);
    player->Play();
    // At double speed each step moves 0.1 s, a whole picture, so five steps reach 0.5 s and
    // picture 5.
    frames.Steps(5, kFrame);
    EXPECT_EQ(PictureShown(*player), 5);

    player->Pause();
    frames.Steps(10, kFrame);
    EXPECT_FALSE(player->IsPlaying());
    EXPECT_EQ(PictureShown(*player), 5);
    EXPECT_NEAR(player->Time(), 0.5, 1e-6);

    player->Play();
    // Resumes from the paused 0.5 s: two steps at double speed give 0.7 s, picture 7. The ten
    // steps spent paused count for nothing.
    frames.Steps(2, kFrame);
    EXPECT_EQ(PictureShown(*player), 7);

    player->Stop();
    EXPECT_FALSE(player->IsPrepared());
    EXPECT_EQ(player->Time(), 0);
    player->SetPlaybackSpeed(1.0f);
    player->Play();
    frames.Step(kFrame);
    EXPECT_EQ(PictureShown(*player), 0) << "after a stop, playing starts over";
}

TEST_F(VideoPlayerTest, PlayingAgainAfterTheEndStartsOver) {
    player->Play();
    ASSERT_EQ(StepToEnd(), 20);
    player->Play();
    // Three steps from a fresh start are 0.15 s, inside picture 1.
    frames.Steps(3, kFrame);
    EXPECT_TRUE(player->IsPlaying());
    EXPECT_EQ(PictureShown(*player), 1);
}

TEST_F(VideoPlayerTest, AVideoThatCannotBeOpenedRaisesTheErrorAndShowsNothing) {
    // The temporary stream closes at the end of this statement, so the bytes are in the file
    // before the player opens it.
    std::ofstream(dir / "broken.mp4", std::ios::binary) << "these bytes are no video";
    for (const auto& bad : {dir / "missing.mkv", dir / "broken.mp4"}) {
        // The fixture's list lasts across both files, so it is emptied to count each file's errors
        // alone. Three frames then show that the error comes once and not on every frame.
        errors.clear();
        engine::LogCapture log;
        player->SetPath(bad.string());
        player->Play();
        frames.Steps(3, kFrame);
        EXPECT_EQ(errors.size(), 1u) << bad;
        EXPECT_TRUE(log.Contains("Could not play the video " + bad.string())) << bad;
        EXPECT_FALSE(player->Texture()) << bad;
        EXPECT_FALSE(player->IsPlaying()) << bad;
        EXPECT_FALSE(player->IsPrepared()) << bad;
    }
    EXPECT_EQ(prepared, 0);
}

TEST_F(VideoPlayerTest, HeadersGiveTheDeclaredSizeAndStreamsPastTheLimitAreRefused) {
    const auto header = engine::VideoDecoder::ReadHeader(path.string());
    EXPECT_TRUE(header.Decodable()) << header.problem;
    EXPECT_EQ(header.width, 16);
    EXPECT_EQ(header.height, 16);
    // Four bytes a pixel, times the frames the decoder holds at once. The braces make the whole
    // product std::size_t.
    EXPECT_EQ(header.decodedBytes, std::size_t{16} * 16 * 4 * engine::VideoDecoder::kHeldFrames);

    const auto huge = dir / "huge.mkv";
    ASSERT_EQ(MediaVideoWriter::WriteDeclaring(huge, {16000, 16000}, {{255, 0, 0}, {0, 255, 0}}), "");
    const auto refused = engine::VideoDecoder::ReadHeader(huge.string());
    EXPECT_EQ(refused.width, 16000);
    EXPECT_NE(refused.problem.find("larger than 4096"), std::string::npos) << refused.problem;
    engine::LogCapture log;
    player->SetPath(huge.string());
    player->Play();
    frames.Steps(3, kFrame);
    // Fatal, because the next line reads errors[0].
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("16000x16000"), std::string::npos) << errors[0];
    EXPECT_FALSE(player->Texture());
}

}  // namespace
