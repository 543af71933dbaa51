/*
 * Feeds generated PNG and JPEG bytes to the picture decoder and checks the pixels that come out,
 * or the reason given for refusing them. MediaPictureWriter builds the inputs from pixel functions
 * or fixed colours, so the expected values can be worked out here without picture files on disk.
 * Decode answers with a texture or a problem text. ReadHeader reports size and decoded byte count
 * up front, and the shrinking test holds it to what Decode then delivers. Texture::Decode, which
 * wraps the same work, comes in where the logged message matters.
 */
#include "engine/media/PictureDecoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/media/MediaLimits.h"
#include "engine/media/Texture.h"
#include "support/MediaPictureWriter.h"

namespace {

using engine::PictureDecoder;
using testsupport::MediaPictureWriter;
using Samples = MediaPictureWriter::Samples;

// Left half opaque red, right half half-transparent blue: shrinking must keep the halves apart.
MediaPictureWriter::Png Halves(int width, int height, bool interlaced) {
    MediaPictureWriter::Png png;
    png.width = width;
    png.height = height;
    png.interlaced = interlaced;
    // Copies width because the function runs after this one has returned. The split rounds down: a
    // width of 13 gives columns 0 to 5 red and 6 to 12 blue.
    png.pixel = [width](int x, int) {
        return x < width / 2 ? Samples{255, 0, 0, 255} : Samples{0, 0, 255, 128};
    };
    return png;
}

TEST(PictureDecoderTest, TruncatedPngsEndWithAReasonAtEveryLength) {
    MediaPictureWriter::Png png = Halves(64, 64, false);
    // Replaces the flat halves with values that wrap at 256 (x = 7, y = 0 gives 259, stored as 3).
    // Varied rows compress less well, which leaves more lengths at which to cut.
    png.pixel = [](int x, int y) {
        return Samples{static_cast<std::uint8_t>(x * 37 + y), static_cast<std::uint8_t>(y * 11), 9, 255};
    };
    const std::string whole = MediaPictureWriter::PngBytes(png);
    ASSERT_TRUE(PictureDecoder::Decode(whole).texture);
    // Every cut before the last rows' data (its checksums may go: the rows are whole before them); the
    // end marker alone may go.
    const std::size_t dataEnd = whole.size() - 12;
    // Starts right after the eight-byte PNG signature and tries each seventh length. The upper
    // bound stays 12 bytes short of the end of the picture data, because its last eight bytes are
    // the zlib and chunk checksums, and losing those alone need not lose a row.
    for (std::size_t length = 8; length < dataEnd - 12; length += 7) {
        const auto decoded = PictureDecoder::Decode(std::string_view(whole).substr(0, length));
        EXPECT_FALSE(decoded.texture) << length;
        EXPECT_FALSE(decoded.problem.empty()) << length;
    }
    // Only the 12 bytes of the IEND chunk (length, type and checksum, four each) are missing here,
    // and no pixel depends on them.
    EXPECT_TRUE(PictureDecoder::Decode(std::string_view(whole).substr(0, dataEnd)).texture);
}

TEST(PictureDecoderTest, GreyPngsWithATransparentGreyComeOutGreyAndTransparent) {
    struct Case {
        int bitDepth;
        Samples opaque;
        Samples transparent;
        std::string trns;
    };
    // For grey pictures tRNS holds one grey value as two bytes, high byte first, even at 8 bits:
    // 0x80 is written 00 80. The explicit length 2 is needed because the text would otherwise end
    // at its leading zero byte. The 16-bit greys repeat their byte, so 0x4040 becomes 0x40 whether
    // it is cut to its high byte or scaled down.
    for (const Case& c : {Case{8, {0x40}, {0x80}, std::string("\0\x80", 2)},
                          Case{16, {0x40, 0x40}, {0x80, 0x80}, std::string("\x80\x80", 2)}}) {
        MediaPictureWriter::Png png;
        png.width = 4;
        png.height = 2;
        png.colourType = 0;
        png.bitDepth = c.bitDepth;
        png.pixel = [&c](int x, int) { return x % 2 == 0 ? c.opaque : c.transparent; };
        png.extra = {{"tRNS", c.trns}};
        const auto decoded = PictureDecoder::Decode(MediaPictureWriter::PngBytes(png));
        ASSERT_TRUE(decoded.texture) << decoded.problem;
        EXPECT_EQ(decoded.texture->Pixel(0, 1), glm::u8vec4(0x40, 0x40, 0x40, 255)) << c.bitDepth;
        // Only the alpha is checked, which leaves the decoder free to choose the colour of a fully
        // transparent pixel.
        EXPECT_EQ(decoded.texture->Pixel(1, 1).w, 0) << c.bitDepth;
    }
}

TEST(PictureDecoderTest, CmykJpegsGiveTheirColoursWhetherPlainOrInvertedByAnAdobeSegment) {
    struct Case {
        const char* name;
        std::array<std::uint8_t, 4> stored;
        bool adobe;
    };
    // Red with a quarter of black ink: cyan none, magenta and yellow full.
    for (const Case& c : {Case{"plain", {0, 255, 255, 64}, false}, Case{"adobe", {255, 0, 0, 191}, true}}) {
        // Both cases describe the same ink: the Adobe one stores 255 minus each amount, so 0, 255,
        // 255, 64 becomes 255, 0, 0, 191.
        const std::string jpeg = MediaPictureWriter::CmykJpeg(16, 16, c.stored, c.adobe);
        const auto decoded = PictureDecoder::Decode(jpeg);
        ASSERT_TRUE(decoded.texture) << c.name << ": " << decoded.problem;
        const glm::u8vec4 pixel = decoded.texture->Pixel(8, 8);
        // Each channel is (255 - ink) * (255 - black) / 255: red is 255 * 191 / 255 = 191, green
        // and blue are 0 * 191 / 255 = 0. The margin of 6 allows for JPEG being lossy.
        EXPECT_NEAR(pixel.x, 191, 6) << c.name;
        EXPECT_NEAR(pixel.y, 0, 6) << c.name;
        EXPECT_NEAR(pixel.z, 0, 6) << c.name;
        EXPECT_EQ(pixel.w, 255) << c.name << ": the black ink is not alpha";
    }
}

// The same picture shrunk from rows in order and from Adam7 passes comes out the same.
TEST(PictureDecoderTest, PicturesPastTheLimitAreShrunkToFitAndKeepTheirDeclaredSize) {
    struct Case {
        const char* name;
        std::string bytes;
        int declaredWidth;
        int declaredHeight;
    };
    const int wide = engine::MediaLimits::kMaxSide * 2;
    const auto red = [](int, int) { return std::array<std::uint8_t, 3>{250, 10, 10}; };
    // The PNGs are exactly twice the limit in width. The last JPEG is so wide that even an eighth
    // of it, 5000 columns, exceeds the 4100 of the case before, so a reduction to 1/8 may not be
    // enough by itself.
    for (const Case& c :
         {Case{"png", MediaPictureWriter::PngBytes(Halves(wide, 9, false)), wide, 9},
          Case{"interlaced png", MediaPictureWriter::PngBytes(Halves(wide, 9, true)), wide, 9},
          Case{"jpeg", MediaPictureWriter::Jpeg(4100, 16, red), 4100, 16},
          Case{"jpeg past 1/8", MediaPictureWriter::Jpeg(40000, 8, red), 40000, 8}}) {
        SCOPED_TRACE(c.name);
        const auto header = PictureDecoder::ReadHeader(c.bytes);
        EXPECT_EQ(header.width, c.declaredWidth);
        const auto decoded = PictureDecoder::Decode(c.bytes);
        ASSERT_TRUE(decoded.texture) << decoded.problem;
        const engine::Texture& texture = *decoded.texture;
        EXPECT_LE(texture.Width(), engine::MediaLimits::kMaxSide);
        // The lower bound catches shrinking by more than is needed: a result at half the limit or
        // less could have been kept larger.
        EXPECT_GT(texture.Width(), engine::MediaLimits::kMaxSide / 2);
        EXPECT_EQ(texture.DeclaredWidth(), c.declaredWidth);
        EXPECT_EQ(texture.DeclaredHeight(), c.declaredHeight);
        // The header's byte count has to foretell the shrunk picture, not the declared one, so a
        // change to the shrinking rule must reach ReadHeader and Decode alike.
        EXPECT_EQ(header.decodedBytes, texture.Pixels().size());
    }
    const auto inOrder = PictureDecoder::Decode(MediaPictureWriter::PngBytes(Halves(wide, 9, false))).texture;
    const auto passes = PictureDecoder::Decode(MediaPictureWriter::PngBytes(Halves(wide, 9, true))).texture;
    ASSERT_TRUE(inOrder && passes);
    EXPECT_EQ(inOrder->Width(), engine::MediaLimits::kMaxSide);
    // Nine rows at half size are 4.5, rounded up so that the last row is not lost.
    EXPECT_EQ(inOrder->Height(), 5);
    EXPECT_EQ(inOrder->Pixels(), passes->Pixels());
    EXPECT_EQ(inOrder->Pixel(0, 0), glm::u8vec4(255, 0, 0, 255));
    // Neither 13 nor 11 is a multiple of Adam7's eight-pixel grid, so the passes end in partial
    // blocks at the right and bottom edges.
    const auto small = PictureDecoder::Decode(MediaPictureWriter::PngBytes(Halves(13, 11, true))).texture;
    ASSERT_TRUE(small);
    EXPECT_EQ(small->Pixels(),
              PictureDecoder::Decode(MediaPictureWriter::PngBytes(Halves(13, 11, false))).texture->Pixels())
        << "passes of a picture within the limit land in place";
    // The last output row has no full pair of source rows behind it. An exact match shows that
    // nothing from outside the picture was mixed in.
    EXPECT_EQ(inOrder->Pixel(engine::MediaLimits::kMaxSide - 1, 4), glm::u8vec4(0, 0, 255, 128));
}

TEST(PictureDecoderTest, HugeDeclaredSizesAreRefusedFromTheHeaderAlone) {
    const std::string tinyJpeg = MediaPictureWriter::Jpeg(8, 8, [](int, int) {
        return std::array<std::uint8_t, 3>{1, 2, 3};
    });
    // At four bytes a pixel these would need 19.6 and 14.4 billion bytes. JPEG stores each side in
    // 16 bits, so its case has to stay below 65536, while PNG can declare 70000.
    for (const std::string& bytes : {MediaPictureWriter::PngHeaderOnly(70000, 70000),
                                     MediaPictureWriter::WithDeclaredSize(tinyJpeg, 60000, 60000)}) {
        const auto header = PictureDecoder::ReadHeader(bytes);
        EXPECT_FALSE(header.Decodable()) << bytes.size();
        // A fresh capture each round ties the message to this input and not to the one before.
        engine::LogCapture log;
        EXPECT_FALSE(engine::Texture::Decode(bytes)) << bytes.size();
        EXPECT_TRUE(log.Contains("Could not decode the picture from memory: its size")) << bytes.size();
    }
}

TEST(PictureDecoderTest, OtherFormatsAndEmptyBytesAreRefusedWithAReason) {
    // One input has no bytes to recognise a format by, the other opens with a genuine GIF
    // signature.
    for (const std::string& bytes : {std::string(), std::string("GIF89a not a still picture")}) {
        const auto decoded = PictureDecoder::Decode(bytes);
        EXPECT_FALSE(decoded.texture);
        EXPECT_FALSE(decoded.problem.empty());
        EXPECT_FALSE(PictureDecoder::ReadHeader(bytes).Decodable());
    }
}

}  // namespace
