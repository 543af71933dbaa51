#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <array>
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

// The header counts the one picture frames are composed on and the most each frame may hold; a frame
// holds only the pixels it draws, so a sparse frame on a large rectangle costs little.
TEST(GifDecoderTest, FramesHoldTheRunsTheyDrawWithinWhatTheHeaderCounts) {
    const auto animation = GifDecoder::Decode(FourFrames().Bytes());
    EXPECT_EQ(animation.CanvasBytes(), 4u * 4u * 4u);
    EXPECT_LE(animation.CanvasBytes() + animation.IndexedBytes(),
              GifDecoder::ReadHeader(FourFrames().Bytes()).decodedBytes);

    MediaGifWriter sparse(200, 100, {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {255, 255, 255}});
    auto frame = MediaGifWriter::Filled(0, 0, 200, 100, kKey);
    frame.transparentIndex = kKey;
    for (int i = 0; i < 50; ++i) frame.indices[static_cast<std::size_t>(i * 2 * 200 + i * 3)] = kRed;
    sparse.Add(frame);
    const auto decoded = GifDecoder::Decode(sparse.Bytes());
    ASSERT_EQ(decoded.frames.size(), 1u);
    EXPECT_EQ(decoded.frames[0].indices.size(), 50u);
    EXPECT_EQ(decoded.IndexedBytes(), 50u * (1 + sizeof(engine::GifRun)));
    EXPECT_EQ(DrawFrame(decoded, 0).substr(0, 5), "R....");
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
    EXPECT_EQ(GifDecoder::ReadHeader(bytes).decodedBytes, 2u * 2u * 4u + 2u * (2u + sizeof(engine::GifRun)));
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
    // Each frame at most its pixels and a run a row: 4 x 4, 2 x 2, 4 x 4, 2 x 2.
    constexpr std::size_t kRun = sizeof(engine::GifRun);
    EXPECT_EQ(header.decodedBytes,
              64u + (16u + 4 * kRun) + (4u + 2 * kRun) + (16u + 4 * kRun) + (4u + 2 * kRun));
    EXPECT_EQ(GifDecoder::ReadHeader(gif.Bytes().substr(0, gif.FrameEnds()[1] + 12)).decodedBytes,
              64u + (16u + 4 * kRun) + (4u + 2 * kRun));
    EXPECT_FALSE(GifDecoder::ReadHeader("GIF89a").Decodable());
}

// Composes written frames as a whole rectangle of indices each, pixel by pixel: the plain way, for
// comparing with what the canvas composes from the frames' runs.
std::vector<std::vector<std::uint8_t>> ComposeWholeRectangles(
    int width, int height, const std::vector<std::array<std::uint8_t, 3>>& globalPalette,
    const std::vector<MediaGifWriter::Frame>& frames) {
    std::vector<std::uint8_t> canvas(static_cast<std::size_t>(width * height * 4), 0);
    std::vector<std::vector<std::uint8_t>> composed;
    const auto at = [&](int x, int y) { return static_cast<std::size_t>((y * width + x) * 4); };
    for (const auto& frame : frames) {
        const auto before = canvas;
        const auto& palette = frame.localPalette.empty() ? globalPalette : frame.localPalette;
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const int index = frame.indices[static_cast<std::size_t>(y * frame.width + x)];
                if (index == frame.transparentIndex) continue;
                const std::array<std::uint8_t, 3> colour = static_cast<std::size_t>(index) < palette.size()
                                                               ? palette[static_cast<std::size_t>(index)]
                                                               : std::array<std::uint8_t, 3>{};
                const std::size_t pixel = at(frame.left + x, frame.top + y);
                std::copy(colour.begin(), colour.end(), canvas.begin() + static_cast<std::ptrdiff_t>(pixel));
                canvas[pixel + 3] = 255;
            }
        composed.push_back(canvas);
        for (int y = 0; y < frame.height; ++y)
            for (int x = 0; x < frame.width; ++x) {
                const std::size_t pixel = at(frame.left + x, frame.top + y);
                for (std::size_t c = 0; c < 4; ++c) {
                    if (frame.disposal == MediaGifWriter::Disposal::RestoreBackground) canvas[pixel + c] = 0;
                    if (frame.disposal == MediaGifWriter::Disposal::RestorePrevious)
                        canvas[pixel + c] = before[pixel + c];
                }
            }
    }
    return composed;
}

// Random GIFs of every disposal, with and without a see-through index (in stretches short and long),
// plain and interlaced, with the global palette or their own: every frame the canvas composes from the
// runs equals the frame composed from the whole rectangles, in order and out of it.
TEST(GifDecoderTest, FramesComposedFromRunsEqualFramesComposedFromWholeRectangles) {
    std::uint32_t state = 2026;
    const auto next = [&](int below) {
        state = state * 1103515245u + 12345u;
        return static_cast<int>((state >> 8) % static_cast<std::uint32_t>(below));
    };
    constexpr int kWidth = 40, kHeight = 30;
    for (int gifNumber = 0; gifNumber < 12; ++gifNumber) {
        std::vector<std::array<std::uint8_t, 3>> palette;
        for (int i = 0; i < 16; ++i)
            palette.push_back({static_cast<std::uint8_t>(i * 15), static_cast<std::uint8_t>(gifNumber), 200});
        MediaGifWriter gif(kWidth, kHeight, palette);
        std::vector<MediaGifWriter::Frame> frames;
        for (int f = 0; f < 8; ++f) {
            MediaGifWriter::Frame frame;
            frame.left = next(kWidth / 2);
            frame.top = next(kHeight / 2);
            frame.width = 1 + next(kWidth - frame.left);
            frame.height = 1 + next(kHeight - frame.top);
            frame.disposal = static_cast<MediaGifWriter::Disposal>(next(4));
            frame.interlaced = next(2) == 1;
            if (next(3) == 0)
                for (int i = 0; i < 8; ++i)
                    frame.localPalette.push_back(
                        {static_cast<std::uint8_t>(i * 30), 99, static_cast<std::uint8_t>(f)});
            const int colours = frame.localPalette.empty() ? 16 : 8;
            frame.transparentIndex = next(4) == 0 ? -1 : next(colours);
            while (frame.indices.size() < static_cast<std::size_t>(frame.width * frame.height)) {
                const bool seeThrough = frame.transparentIndex >= 0 && next(2) == 0;
                const int stretch = 1 + next(next(4) == 0 ? 40 : 9);
                for (int i = 0; i < stretch; ++i)
                    frame.indices.push_back(
                        static_cast<std::uint8_t>(seeThrough ? frame.transparentIndex : next(colours)));
            }
            frame.indices.resize(static_cast<std::size_t>(frame.width * frame.height));
            gif.Add(frame);
            frames.push_back(frame);
        }
        const auto expected = ComposeWholeRectangles(kWidth, kHeight, palette, frames);
        const auto animation = std::make_shared<engine::GifAnimation>(GifDecoder::Decode(gif.Bytes()));
        ASSERT_EQ(animation->frames.size(), frames.size()) << "GIF " << gifNumber;
        EXPECT_LE(animation->CanvasBytes() + animation->IndexedBytes(),
                  GifDecoder::ReadHeader(gif.Bytes()).decodedBytes);
        engine::GifCanvas canvas(animation);
        for (const std::size_t frame : {0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 5u, 2u, 7u})
            EXPECT_EQ(canvas.Show(frame)->Pixels(), expected[frame])
                << "GIF " << gifNumber << ", frame " << frame;
    }
}

}  // namespace
