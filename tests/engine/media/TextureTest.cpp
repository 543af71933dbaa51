/*
 * Takes Texture through its life: made from pixels or a colour, encoded to PNG, decoded from
 * memory or a file, copied, changed and drawn. The CPU pixels are the reference throughout, and
 * the GPU copy is derived from them on request for a given renderer. Refused input has to yield
 * null or false plus a logged error, which LogCapture collects. SurfaceRenderer supplies a real
 * SDL renderer without a window, so drawn colours can be read back from memory.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <array>
#include <atomic>
#include <fstream>
#include <memory>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "support/MediaPictureWriter.h"
#include "support/TempDir.h"

using engine::Texture;

namespace {

// Rows run top to bottom at four bytes a pixel, 3 * 2 * 4 = 24 bytes. The two see-through pixels
// expose a codec that multiplies colour by alpha: 10 at alpha 128 would come back as 5, and 40,
// 50, 60 at alpha 0 as zeros.
std::vector<std::uint8_t> SamplePixels() {
    // Three by two, with a half-transparent and a fully transparent (but coloured) pixel.
    return {255, 0,  0,  255, 0,  255, 0,  255, 0,   0,   255, 255,
            10,  20, 30, 128, 40, 50,  60, 0,   255, 255, 255, 255};
}

// A software renderer drawing into a surface we can read back: GPU copies without a window.
class SurfaceRenderer {
public:
    // RGBA32 means the bytes lie in the order red, green, blue, alpha on any machine, which
    // DrawAndRead relies on when it reads them one by one.
    SurfaceRenderer()
        : surface_(SDL_CreateRGBSurfaceWithFormat(0, 4, 4, 32, SDL_PIXELFORMAT_RGBA32)),
          renderer_(SDL_CreateSoftwareRenderer(surface_)) {}
    ~SurfaceRenderer() {
        if (renderer_) {
            // Must come before the renderer is destroyed: SDL frees a renderer's textures with it,
            // and a Texture still holding one would be left with a dangling pointer.
            Texture::ForgetRenderer(renderer_);
            SDL_DestroyRenderer(renderer_);
        }
        // Freed last, because the software renderer draws into this surface without owning it.
        SDL_FreeSurface(surface_);
    }
    // A copy would destroy the same renderer and surface a second time.
    SurfaceRenderer(const SurfaceRenderer&) = delete;
    SurfaceRenderer& operator=(const SurfaceRenderer&) = delete;

    SDL_Renderer* Get() const { return renderer_; }

    // The colour at the surface's top-left after drawing texture over the whole surface.
    glm::u8vec4 DrawAndRead(SDL_Texture* texture) {
        // Clearing to transparent black keeps an earlier drawing from passing for this one, and
        // lets an opaque texture arrive with its colour unchanged.
        SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture, nullptr, nullptr);
        // SDL may queue drawing commands. Presenting carries them out, so the surface must not be
        // read before this.
        SDL_RenderPresent(renderer_);
        const auto* pixel = static_cast<const std::uint8_t*>(surface_->pixels);
        return {pixel[0], pixel[1], pixel[2], pixel[3]};
    }

private:
    // Declared before renderer_ because members are built in this order and the renderer is
    // created from the surface.
    SDL_Surface* surface_;
    SDL_Renderer* renderer_;
};

TEST(TextureTest, PngRoundTripKeepsEveryPixel) {
    testsupport::TempDir dir;
    auto texture = Texture::FromPixels(3, 2, SamplePixels());
    ASSERT_TRUE(texture);

    auto decoded = Texture::Decode(texture->EncodePng());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->Width(), 3);
    EXPECT_EQ(decoded->Height(), 2);
    EXPECT_EQ(decoded->Pixels(), SamplePixels());

    // The same pixels again, this time through a file, which also gives the texture its name: the
    // file name without its extension.
    ASSERT_TRUE(texture->SavePng(dir / "saved.png"));
    auto loaded = Texture::Load(dir / "saved.png");
    ASSERT_TRUE(loaded);
    EXPECT_EQ(loaded->Pixels(), SamplePixels());
    EXPECT_EQ(loaded->Name(), "saved");
}

TEST(TextureTest, JpegIsDecodedByContentWhateverItsName) {
    testsupport::TempDir dir;
    const auto path = dir / "photo.png";
    // The stream is a temporary, so it is flushed and closed at the end of this statement, before
    // Load opens the file.
    std::ofstream(path, std::ios::binary) << testsupport::MediaPictureWriter::Jpeg(
        16, 16, [](int, int) { return std::array<std::uint8_t, 3>{200, 100, 50}; });

    auto texture = Texture::Load(path);
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->Width(), 16);
    const auto pixel = texture->Pixel(8, 8);
    EXPECT_NEAR(pixel.x, 200, 4);
    EXPECT_NEAR(pixel.y, 100, 4);
    EXPECT_NEAR(pixel.z, 50, 4);
    EXPECT_EQ(pixel.w, 255);
}

TEST(TextureTest, UndecodableBytesGiveNullAndALoggedError) {
    const std::string png = Texture::FromPixels(3, 2, SamplePixels())->EncodePng();
    // The cut at 40 bytes keeps the signature (8) and the whole header chunk (25) and ends seven
    // bytes into the next chunk, so the size is readable but the pixels are not.
    for (const std::string& bytes :
         {std::string(), std::string("definitely not a picture"), png.substr(0, 40)}) {
        engine::LogCapture log;
        EXPECT_FALSE(Texture::Decode(bytes)) << bytes.size();
        EXPECT_TRUE(log.Contains("Could not decode the picture")) << bytes.size();
    }
    engine::LogCapture log;
    EXPECT_FALSE(Texture::Load("/nonexistent/picture.png"));
    EXPECT_TRUE(log.Contains("/nonexistent/picture.png"));
}

TEST(TextureTest, PixelBuffersMustMatchTheSize) {
    engine::LogCapture log;
    // Two by two needs 16 bytes, so 15 is one short. In the next line an empty buffer would match
    // 0 * 2 * 4 bytes, so the zero width itself has to be refused.
    EXPECT_FALSE(Texture::FromPixels(2, 2, std::vector<std::uint8_t>(15)));
    EXPECT_FALSE(Texture::FromPixels(0, 2, {}));
    EXPECT_FALSE(Texture::Solid(-1, 4, glm::vec4(1)));

    auto texture = Texture::Solid(2, 1, glm::vec4(1, 0.5f, 0, 1));
    ASSERT_TRUE(texture);
    // Half of 255 is 127.5, which rounds up to 128.
    EXPECT_EQ(texture->Pixel(1, 0), glm::u8vec4(255, 128, 0, 255));
    // Four bytes are one pixel, but this texture has two and needs eight.
    EXPECT_FALSE(texture->SetPixels(std::vector<std::uint8_t>(4)));
    EXPECT_EQ(texture->Pixel(0, 0), glm::u8vec4(255, 128, 0, 255))
        << "a refused buffer leaves the pixels alone";
    // Four calls above are refused and three of them log this wording, so rewording one message
    // changes the count.
    EXPECT_EQ(log.Count("cannot take"), 3);
}

TEST(TextureTest, CopiesAreIndependent) {
    auto texture = Texture::Solid(1, 1, glm::vec4(0, 0, 1, 1));
    texture->SetName("sky");
    auto copy = texture->Copy();
    // Writing to the copy must leave the original blue, which fails if the two share one pixel
    // buffer.
    ASSERT_TRUE(copy->SetPixels({1, 2, 3, 4}));
    EXPECT_EQ(copy->Name(), "sky");
    EXPECT_EQ(texture->Pixel(0, 0), glm::u8vec4(0, 0, 255, 255));
    EXPECT_EQ(copy->Pixel(0, 0), glm::u8vec4(1, 2, 3, 4));
}

TEST(TextureTest, DecodingIsSafeOnSeveralThreadsAtOnce) {
    const std::string png = Texture::FromPixels(3, 2, SamplePixels())->EncodePng();
    std::atomic<int> matches{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        // The threads use png and matches by reference, so they have to be joined before this test
        // returns. They count successes in an atomic and leave the checking to the main thread.
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i) {
                auto decoded = Texture::Decode(png);
                if (decoded && decoded->Pixels() == SamplePixels() && !decoded->EncodePng().empty())
                    ++matches;
            }
        });
    }
    for (auto& thread : threads) thread.join();
    // Four threads of ten rounds each; a lower number means that some decode or encode went wrong.
    EXPECT_EQ(matches.load(), 40);
}

TEST(TextureTest, GpuCopyFollowsPixelChangesAndIsDroppedWithItsRenderer) {
    // Lives outside the block so that it outlasts the first renderer.
    auto texture = Texture::Solid(2, 2, glm::vec4(1, 0, 0, 1));
    {
        SurfaceRenderer renderer;
        ASSERT_TRUE(renderer.Get()) << SDL_GetError();
        SDL_Texture* gpu = texture->GetGpuTexture(renderer.Get());
        ASSERT_TRUE(gpu);
        SDL_BlendMode blend;
        SDL_GetTextureBlendMode(gpu, &blend);
        EXPECT_EQ(blend, SDL_BLENDMODE_BLEND);
        SDL_ScaleMode scale;
        SDL_GetTextureScaleMode(gpu, &scale);
        EXPECT_EQ(scale, SDL_ScaleModeLinear);
        EXPECT_EQ(renderer.DrawAndRead(gpu), glm::u8vec4(255, 0, 0, 255));

        ASSERT_TRUE(texture->SetPixels(Texture::Solid(2, 2, glm::vec4(0, 1, 0, 1))->Pixels()));
        // SetPixels changes the CPU side; asking for the GPU texture again is what brings it up to
        // date, so this call has to precede the drawing.
        EXPECT_EQ(texture->GetGpuTexture(renderer.Get()), gpu) << "the same GPU texture, refreshed";
        EXPECT_EQ(renderer.DrawAndRead(gpu), glm::u8vec4(0, 255, 0, 255));
    }
    // The renderer (and with it the GPU texture) is gone; a new one gets a fresh copy.
    SurfaceRenderer next;
    // A new renderer may be given the old one's address, so a GPU texture kept for the old one
    // could be mistaken for its own. Green shows that the copy is made from the current pixels,
    // not the first red ones.
    SDL_Texture* fresh = texture->GetGpuTexture(next.Get());
    ASSERT_TRUE(fresh);
    EXPECT_EQ(next.DrawAndRead(fresh), glm::u8vec4(0, 255, 0, 255));
}

TEST(TextureTest, UniformColorAnswersForRectanglesOfOnePixelValueUntilThePixelsChange) {
    auto texture = Texture::FromPixels(3, 2, SamplePixels());
    ASSERT_TRUE(texture);
    // The arguments are left, top, width and height: 2, 1, 2, 1 below covers columns 2 and 3 of a
    // picture whose last column is 2.
    EXPECT_EQ(texture->UniformColor(0, 0, 1, 1), glm::u8vec4(255, 0, 0, 255));
    EXPECT_EQ(texture->UniformColor(0, 0, 2, 1), std::nullopt);
    EXPECT_EQ(texture->UniformColor(2, 1, 2, 1), std::nullopt) << "reaches outside";
    EXPECT_EQ(texture->UniformColor(0, 0, 0, 1), std::nullopt) << "empty";

    auto white = std::vector<std::uint8_t>(std::size_t{3} * 2 * 4, 255);
    ASSERT_TRUE(texture->SetPixels(white));
    // This rectangle had no single colour before SetPixels, so an answer remembered from then
    // would be wrong now.
    EXPECT_EQ(texture->UniformColor(0, 0, 2, 1), glm::u8vec4(255, 255, 255, 255));
    EXPECT_EQ(texture->UniformColor(0, 0, 3, 2), glm::u8vec4(255, 255, 255, 255));
}

}  // namespace
