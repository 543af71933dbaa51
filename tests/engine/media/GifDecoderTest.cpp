#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/media/GifCanvas.h"
#include "engine/media/GifDecoder.h"
#include "engine/media/Texture.h"
#include "support/MediaGifWriter.h"

using engine::GifDecoder;
using testsupport::MediaGifWriter;

namespace {

// Palette indices, named by the letters the expected frames are drawn with.
constexpr std::uint8_t kRed = 0, kGreen = 1, kBlue = 2, kKey = 3;

// A frame as rows of letters: R, G, B for the palette's colours, '.' for transparent.
std::string Draw(const engine::Texture& frame) {
    std::string rows;
    for (int y = 0; y < frame.Height(); ++y) {
        if (y > 0) rows += '/';
        for (int x = 0; x < frame.Width(); ++x) {
            const auto pixel = frame.Pixel(x, y);
            if (pixel.w == 0)
                rows += '.';
            else if (pixel == glm::u8vec4(255, 0, 0, 255))
                rows += 'R';
            else if (pixel == glm::u8vec4(0, 255, 0, 255))
                rows += 'G';
            else if (pixel == glm::u8vec4(0, 0, 255, 255))
                rows += 'B';
            else
                rows += '?';
        }
    }
    return rows;
}

// Four frames: red; a green corner cleared afterwards; blue with two see-through pixels, undone
// afterwards; a green square in the middle.
MediaGifWriter FourFrames() {
    MediaGifWriter gif(4, 4, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
    auto red = MediaGifWriter::Filled(0, 0, 4, 4, kRed);
    red.delayCentiseconds = 10;
    red.disposal = MediaGifWriter::Disposal::Keep;
    auto corner = MediaGifWriter::Filled(0, 0, 2, 2, kGreen);
    corner.delayCentiseconds = 20;
    corner.disposal = MediaGifWriter::Disposal::RestoreBackground;
    auto blue = MediaGifWriter::Filled(0, 0, 4, 4, kBlue);
    blue.delayCentiseconds = 30;
    blue.transparentIndex = kKey;
    blue.indices[0] = kKey;  // over the cleared corner
    blue.indices[3] = kKey;  // over red
    blue.disposal = MediaGifWriter::Disposal::RestorePrevious;
    auto middle = MediaGifWriter::Filled(1, 1, 2, 2, kGreen);
    middle.delayCentiseconds = 40;
    gif.Add(red);
    gif.Add(corner);
    gif.Add(blue);
    gif.Add(middle);
    return gif;
}

// Each frame as a canvas composes it, shown in order.
std::vector<std::string> DrawAll(const engine::GifAnimation& animation) {
    engine::GifCanvas canvas(std::make_shared<engine::GifAnimation>(animation));
    std::vector<std::string> frames;
    for (std::size_t frame = 0; frame < animation.frames.size(); ++frame)
        frames.push_back(Draw(*canvas.Show(frame)));
    return frames;
}

std::string DrawFrame(const engine::GifAnimation& animation, std::size_t frame) {
    return Draw(*engine::GifCanvas(std::make_shared<engine::GifAnimation>(animation)).Show(frame));
}

std::vector<float> Delays(const engine::GifAnimation& animation) {
    std::vector<float> delays;
    for (const auto& frame : animation.frames) delays.push_back(frame.delay);
    return delays;
}

TEST(GifDecoderTest, FramesAreComposedWithTheirDisposalsAndDelays) {
    const auto animation = GifDecoder::Decode(FourFrames().Bytes());
    EXPECT_EQ(DrawAll(animation), (std::vector<std::string>{
                                      "RRRR/RRRR/RRRR/RRRR",
                                      "GGRR/GGRR/RRRR/RRRR",
                                      ".BBR/BBBB/BBBB/BBBB",
                                      "..RR/.GGR/RGGR/RRRR",
                                  }));
    EXPECT_EQ(Delays(animation), (std::vector<float>{0.1f, 0.2f, 0.3f, 0.4f}));
}

// A canvas shown frames out of order (a GIF that loops, a layer built again) replays what it needs.
TEST(GifDecoderTest, ACanvasShowsAnyFrameInAnyOrderAsComposedInOrder) {
    const auto animation = GifDecoder::Decode(FourFrames().Bytes());
    const auto inOrder = DrawAll(animation);
    engine::GifCanvas canvas(std::make_shared<engine::GifAnimation>(animation));
    for (const std::size_t frame : {3u, 1u, 2u, 2u, 0u, 3u, 9u})
        EXPECT_EQ(Draw(*canvas.Show(frame)), inOrder[std::min<std::size_t>(frame, 3)]) << frame;
    EXPECT_EQ(engine::GifCanvas(std::make_shared<engine::GifAnimation>()).Show(0), nullptr);
}

// Frames keep the indices of their own rectangles, a byte a pixel; the header counts the same, plus the
// one picture they are composed on.
TEST(GifDecoderTest, FramesHoldTheirRectanglesIndexedNotFullPictures) {
    const auto animation = GifDecoder::Decode(FourFrames().Bytes());
    EXPECT_EQ(animation.IndexedBytes(), 16u + 4u + 16u + 4u);
    EXPECT_EQ(animation.CanvasBytes(), 4u * 4u * 4u);
    EXPECT_EQ(GifDecoder::ReadHeader(FourFrames().Bytes()).decodedBytes,
              animation.CanvasBytes() + animation.IndexedBytes());
}

// Two frames of 256 colours each, from their own colour tables, side by side: the composed picture
// holds all 512.
TEST(GifDecoderTest, AComposedPictureMayHoldMoreThan256Colours) {
    MediaGifWriter gif(32, 16, {{0, 0, 0}});
    for (int half = 0; half < 2; ++half) {
        MediaGifWriter::Frame frame;
        frame.left = half * 16;
        frame.width = frame.height = 16;
        for (int i = 0; i < 256; ++i) {
            frame.localPalette.push_back(
                {static_cast<std::uint8_t>(i), static_cast<std::uint8_t>(half * 255), 9});
            frame.indices.push_back(static_cast<std::uint8_t>(i));
        }
        gif.Add(frame);
    }
    engine::GifCanvas canvas(std::make_shared<engine::GifAnimation>(GifDecoder::Decode(gif.Bytes())));
    const auto& picture = *canvas.Show(1);
    std::set<std::uint32_t> colours;
    for (int y = 0; y < picture.Height(); ++y)
        for (int x = 0; x < picture.Width(); ++x) {
            const auto pixel = picture.Pixel(x, y);
            colours.insert(static_cast<std::uint32_t>(pixel.x << 16 | pixel.y << 8 | pixel.z));
        }
    EXPECT_EQ(colours.size(), 512u);
}

TEST(GifDecoderTest, ADamagedFileKeepsTheFramesCompletedBeforeTheBreak) {
    const auto gif = FourFrames();
    const std::string whole = gif.Bytes();
    struct Case {
        std::string name;
        std::size_t length;
        std::size_t frames;
    };
    const std::vector<Case> cases = {
        {"cut inside the third frame", gif.FrameEnds()[1] + 12, 2},
        {"cut right after the second frame", gif.FrameEnds()[1], 2},
        {"only the trailer missing", whole.size() - 1, 4},
    };
    for (const auto& c : cases) {
        engine::LogCapture log;
        const auto animation = GifDecoder::Decode(std::string_view(whole).substr(0, c.length));
        ASSERT_EQ(animation.frames.size(), c.frames) << c.name;
        EXPECT_EQ(DrawFrame(animation, 1), "GGRR/GGRR/RRRR/RRRR") << c.name;
        EXPECT_TRUE(log.Contains("is damaged")) << c.name;
    }
}

TEST(GifDecoderTest, FilesWithoutAnyFrameGiveNothingAndALoggedError) {
    const std::string header = FourFrames().Bytes().substr(0, 13 + 12);
    for (const std::string& bytes :
         {std::string(), std::string("GIF89a"), std::string("not a gif at all"), header}) {
        engine::LogCapture log;
        EXPECT_TRUE(GifDecoder::Decode(bytes).Empty()) << bytes.size();
        EXPECT_TRUE(log.Contains("Could not decode the GIF")) << bytes.size();
    }
    engine::LogCapture log;
    EXPECT_TRUE(GifDecoder::Load("/nonexistent/anim.gif").Empty());
    EXPECT_TRUE(log.Contains("/nonexistent/anim.gif"));
}

// Enough pixels of enough colours to fill the code table (and restart it), stored plain and interlaced.
TEST(GifDecoderTest, LargeImagesDecodeExactlyThroughTableResetsAndInterlacing) {
    constexpr int kSide = 128;
    std::vector<std::array<std::uint8_t, 3>> palette;
    for (int i = 0; i < 16; ++i)
        palette.push_back({static_cast<std::uint8_t>(i * 16), 7, static_cast<std::uint8_t>(255 - i)});
    std::vector<std::uint8_t> indices;
    std::uint32_t state = 12345;
    for (int i = 0; i < kSide * kSide; ++i) {
        state = state * 1103515245u + 12345u;
        indices.push_back(static_cast<std::uint8_t>((state >> 16) % 16));
    }
    for (bool interlaced : {false, true}) {
        MediaGifWriter gif(kSide, kSide, palette);
        MediaGifWriter::Frame frame;
        frame.width = frame.height = kSide;
        frame.indices = indices;
        frame.interlaced = interlaced;
        gif.Add(frame);
        const auto animation = GifDecoder::Decode(gif.Bytes());
        ASSERT_EQ(animation.frames.size(), 1u);
        engine::GifCanvas canvas(std::make_shared<engine::GifAnimation>(animation));
        const auto& picture = *canvas.Show(0);
        int wrong = 0;
        for (int i = 0; i < kSide * kSide; ++i) {
            const auto& colour = palette[indices[static_cast<std::size_t>(i)]];
            if (picture.Pixel(i % kSide, i / kSide) != glm::u8vec4(colour[0], colour[1], colour[2], 255))
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << (interlaced ? "interlaced" : "plain");
    }
}

// A 2 x 2 GIF of one frame whose descriptor declares 65535 x 65535 for three pixels of data: red, green
// and blue on its first row.
std::string HugeRectangleGif() {
    MediaGifWriter gif(2, 2, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
    MediaGifWriter::Frame frame;
    frame.width = 3;
    frame.height = 1;
    frame.indices = {kRed, kGreen, kBlue};
    gif.Add(frame);
    std::string bytes = gif.Bytes();
    const std::string declared("\x2C\0\0\0\0\x03\0\x01\0", 9);
    const std::size_t at = bytes.find(declared);
    if (at != std::string::npos) bytes.replace(at + 5, 4, "\xFF\xFF\xFF\xFF");
    return bytes;
}

// A frame may declare any rectangle: what lies off the logical screen is never held, drawn or decoded.
TEST(GifDecoderTest, FramesDeclaringHugeRectanglesAreClippedToTheScreen) {
    const std::string bytes = HugeRectangleGif();
    ASSERT_LT(bytes.size(), 80u);
    const auto animation = GifDecoder::Decode(bytes);
    ASSERT_EQ(animation.frames.size(), 1u);
    EXPECT_EQ(DrawFrame(animation, 0), "RG/..");
    EXPECT_EQ(GifDecoder::ReadHeader(bytes).decodedBytes, 2u * 2u * 4u + 2u * 2u);
}

#if !defined(__SANITIZE_ADDRESS__)
// Exits 0 when the GIF decodes to one frame with the address space capped at 1 GB more than in use.
[[noreturn]] void DecodeWithOneMoreGigabyte(const std::string& bytes) {
    std::ifstream statm("/proc/self/statm");
    std::size_t pages = 0;
    statm >> pages;
    const rlim_t cap = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (rlim_t{1} << 30);
    const rlimit limit{cap, cap};
    setrlimit(RLIMIT_AS, &limit);
    std::exit(GifDecoder::Decode(bytes).frames.size() == 1 ? 0 : 1);
}
#endif

// Asking for the frame's declared 4 GB fails in a child process whose address space is capped.
TEST(GifDecoderDeathTest, AHugeFrameRectangleAsksForNoMoreMemoryThanTheScreen) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "address-space limits do not work under the sanitizers";
#else
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const std::string bytes = HugeRectangleGif();
    EXPECT_EXIT(DecodeWithOneMoreGigabyte(bytes), ::testing::ExitedWithCode(0), "");
#endif
}

TEST(GifDecoderTest, HeaderCountsTheFramesADecodeKeepsWithoutDecodingThem) {
    const auto gif = FourFrames();
    const auto header = GifDecoder::ReadHeader(gif.Bytes());
    EXPECT_TRUE(header.Decodable());
    EXPECT_EQ(header.width, 4);
    EXPECT_EQ(header.decodedBytes, 64u + 16u + 4u + 16u + 4u);
    EXPECT_EQ(GifDecoder::ReadHeader(gif.Bytes().substr(0, gif.FrameEnds()[1] + 12)).decodedBytes,
              64u + 16u + 4u);
    EXPECT_FALSE(GifDecoder::ReadHeader("GIF89a").Decodable());
}

}  // namespace
