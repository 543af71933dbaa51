#include "animations/LayerMedia.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "animations/AnimatedImage.h"
#include "channels/SaveMedia.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;
using quilby::AnimatedImage;

std::string Png(glm::vec4 colour) {
    return engine::Texture::Solid(4, 4, colour)->EncodePng();
}

void Write(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

// A picture layer prepared from the unpacked package in folder: checked, not decoded.
struct PreparedLayer {
    explicit PreparedLayer(const fs::path& folder) {
        layer.imageName = "sky.png";
        layer.PrepareImage(folder);
    }
    AnimatedImage layer;
};

// Between the load and the decode, the package's unpacked file may be changed under the layer: by another
// package unpacked into the same folder (an import or a download replacing it), a rename, a deletion.
// The layer then never shows or saves those bytes as its own.
TEST(LayerMediaTest, ADecodeLaterReadsOnlyTheBytesTheLayerWasLoadedFrom) {
    struct Case {
        const char* name;
        void (*change)(const fs::path& file);
        bool decodes;
    };
    const Case cases[] = {
        {"left alone", [](const fs::path&) {}, true},
        {"replaced by another package's picture",
         [](const fs::path& file) {
             Write(file, Png({0, 0, 1, 1}));
         },
         false},
        {"deleted", [](const fs::path& file) { fs::remove(file); }, false},
        {"renamed away", [](const fs::path& file) { fs::rename(file, file.string() + ".old"); }, false},
        {"cut short",
         [](const fs::path& file) {
             Write(file, Png({1, 0, 0, 1}).substr(0, 20));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testsupport::TempDir dir;
        const fs::path file = dir / "sky.png";
        Write(file, Png({1, 0, 0, 1}));
        PreparedLayer prepared(dir.Path());
        AnimatedImage& layer = prepared.layer;
        ASSERT_TRUE(layer.NeedsDecode());
        EXPECT_EQ(layer.image, nullptr);
        c.change(file);

        engine::LogCapture log;
        const auto decoded = quilby::LayerMedia::Decode(*layer.mediaSource);
        EXPECT_EQ(decoded.fileChanged, !c.decodes);
        if (c.decodes) {
            ASSERT_NE(decoded.picture, nullptr);
            EXPECT_EQ(decoded.picture->Pixel(1, 1), glm::u8vec4(255, 0, 0, 255));
        } else {
            EXPECT_EQ(decoded.picture, nullptr);
            EXPECT_TRUE(log.Contains("gone or changed")) << c.name;
        }

        // Saving copies the loaded bytes only while they are still there; otherwise it fails, logged,
        // and writes nothing in the layer's name.
        const fs::path out = dir / "out";
        fs::create_directory(out);
        EXPECT_EQ(quilby::SaveLayerMedia(layer, out), c.decodes);
        EXPECT_EQ(fs::exists(out / "sky.png"), c.decodes);
        if (c.decodes) {
            EXPECT_EQ(engine::ReadWholeFile(out / "sky.png"), Png({1, 0, 0, 1}));
        }
    }
}

// The cache may drop what was decoded from the file, which is decoded again when needed; an edited
// picture has nowhere to come back from and stays.
TEST(LayerMediaTest, OnlyMediaThatCanBeDecodedAgainIsDropped) {
    testsupport::TempDir dir;
    Write(dir / "sky.png", Png({0, 1, 0, 1}));
    PreparedLayer prepared(dir.Path());
    AnimatedImage& layer = prepared.layer;
    layer.ApplyDecoded(quilby::LayerMedia::Decode(*layer.mediaSource));
    ASSERT_TRUE(layer.finishedLoading);
    EXPECT_EQ(layer.DecodedBytes(), 4u * 4u * 4u);
    EXPECT_TRUE(layer.DropDecodedMedia());
    EXPECT_EQ(layer.image, nullptr);
    EXPECT_TRUE(layer.NeedsDecode());

    layer.ApplyDecoded(quilby::LayerMedia::Decode(*layer.mediaSource));
    layer.image->SetPixels(std::vector<std::uint8_t>(std::size_t{4} * 4 * 4, 7));
    EXPECT_FALSE(layer.DropDecodedMedia());
    EXPECT_NE(layer.image, nullptr);
}

}  // namespace
