#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/media/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedMask.h"
#include "support/HeadlessSettings.h"
#include "support/TempDir.h"

namespace {

const glm::u8vec4 kBackdrop{0, 255, 0, 255};
const glm::u8vec4 kFill{255, 0, 0, 255};
const glm::u8vec4 kSparkle{255, 255, 255, 255};

constexpr float kRadius = 38;
// A tile of the home grid's size, placed so that its edges fall between pixels on both screens.
const glm::vec2 kTileSize{476, 340};
const glm::vec2 kTileCentre{-250.3f, 310.7f};

engine::Image* AddStretchedImage(engine::Node* parent, const char* name, glm::vec4 colour) {
    engine::Node* node = engine::Node::Create(name, parent);
    auto* rect = node->AddComponent<engine::RectTransform>();
    rect->SetAnchors({0, 0}, {1, 1});
    rect->SetSizeDelta({0, 0});
    auto* image = node->AddComponent<engine::Image>();
    image->SetColor(colour);
    return image;
}

// A red tile under a rounded mask over a green screen, with a white sparkle over its top-right corner
// that reaches past the curve, in a headless engine of the given size.
class RoundedMaskTest : public ::testing::TestWithParam<glm::ivec2> {
protected:
    void SetUp() override {
        const glm::ivec2 size = GetParam();
        engine_ =
            std::make_unique<engine::Engine>(testsupport::HeadlessSettings(dataDir_.Path(), size.x, size.y));
        engine::Node* root = engine_->GetScene().Root();
        engine::Node::Create("Main Camera", root)
            ->AddComponent<engine::Camera>()
            ->SetBackgroundColor(glm::vec4(kBackdrop) / 255.0f);
        engine::Node* canvas = engine::Node::Create("Canvas", root);
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>()->SetSizeDelta({1080, 1920});
        tile_ = engine::Node::Create("Tile", canvas);
        auto* rect = tile_->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta(kTileSize);
        rect->SetAnchoredPosition(kTileCentre);
        tile_->AddComponent<engine::RoundedMask>()->SetCornerRadius(kRadius);
        AddStretchedImage(tile_, "Fill", glm::vec4(kFill) / 255.0f);
        engine::Node* sparkle = engine::Node::Create("Sparkle", tile_);
        auto* sparkleRect = sparkle->AddComponent<engine::RectTransform>();
        sparkleRect->SetAnchors({1, 1}, {1, 1});
        sparkleRect->SetSizeDelta({30, 30});
        sparkleRect->SetAnchoredPosition({-8, -8});
        sparkle->AddComponent<engine::Image>()->SetColor(glm::vec4(kSparkle) / 255.0f);
    }

    float Scale() const { return static_cast<float>(GetParam().x) / 1080.0f; }
    // Screen pixels of a point in design units, y up from the screen's centre.
    glm::vec2 ToPixels(glm::vec2 units) const {
        return glm::vec2(GetParam()) * 0.5f + glm::vec2(units.x, -units.y) * Scale();
    }
    // A point of the tile, from its bottom-left corner in units.
    glm::vec2 TilePixels(glm::vec2 fromBottomLeft) const {
        return ToPixels(kTileCentre - kTileSize * 0.5f + fromBottomLeft);
    }
    glm::u8vec4 PixelAt(const engine::Texture& screen, glm::vec2 pixel) const {
        return screen.Pixel(static_cast<int>(std::floor(pixel.x)), static_cast<int>(std::floor(pixel.y)));
    }
    std::shared_ptr<engine::Texture> Draw() {
        engine_->StepFrames(1);
        return engine_->GetRenderer()->ReadScreen();
    }

    testsupport::TempDir dataDir_;
    std::unique_ptr<engine::Engine> engine_;
    engine::Node* tile_ = nullptr;
};

// The corners show the backdrop, whatever its colour, and the straight edges end on the pixel where the
// edge falls, with no line of anything else beside them.
TEST_P(RoundedMaskTest, CornersShowTheBackdropAndEdgesHaveNoHairline) {
    const auto screen = Draw();
    ASSERT_TRUE(screen);
    const float inset = 3 / Scale();  // three pixels in from each corner, along the diagonal
    for (glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1)}) {
        const glm::vec2 from = corner * kTileSize + (glm::vec2(1) - 2.0f * corner) * inset;
        EXPECT_EQ(PixelAt(*screen, TilePixels(from)), kBackdrop) << "corner " << corner.x << ", " << corner.y;
    }
    EXPECT_EQ(PixelAt(*screen, TilePixels(kTileSize * 0.5f)), kFill);
    // Where each curved corner meets the straight middle, beside the lines through the arc's centre:
    // no seam between the two.
    const float pixel = 1 / Scale();
    for (glm::vec2 corner : {glm::vec2(0, 0), glm::vec2(1, 0), glm::vec2(0, 1)}) {
        const glm::vec2 inward = glm::vec2(1) - 2.0f * corner;
        for (float side : {-0.5f, 0.5f}) {
            for (float along = 2 * pixel; along < kRadius; along += pixel) {
                for (glm::vec2 at :
                     {glm::vec2(kRadius + side * pixel, along), glm::vec2(along, kRadius + side * pixel)}) {
                    const glm::vec2 from = corner * kTileSize + inward * at;
                    EXPECT_EQ(PixelAt(*screen, TilePixels(from)), kFill)
                        << "corner " << corner.x << ", " << corner.y << " at " << from.x << ", " << from.y;
                }
            }
        }
    }

    const glm::vec2 bottomLeft = TilePixels({0, 0}), topRight = TilePixels(kTileSize);
    const glm::vec2 middle = TilePixels(kTileSize * 0.5f);
    struct Edge {
        const char* name;
        bool vertical;   // an edge along a pixel column
        float at;        // where it falls, in pixels
        int insideStep;  // towards the inside
    };
    const Edge edges[] = {{"left", true, bottomLeft.x, 1},
                          {"right", true, topRight.x, -1},
                          {"top", false, topRight.y, 1},
                          {"bottom", false, bottomLeft.y, -1}};
    for (const Edge& edge : edges) {
        SCOPED_TRACE(edge.name);
        // The first pixel whose centre is inside the tile.
        const int boundary = static_cast<int>(std::lround(edge.at)) + (edge.insideStep < 0 ? -1 : 0);
        for (int offset = -3; offset <= 3; ++offset) {
            const int line = boundary + offset * edge.insideStep;
            const int x = edge.vertical ? line : static_cast<int>(middle.x);
            const int y = edge.vertical ? static_cast<int>(middle.y) : line;
            EXPECT_EQ(screen->Pixel(x, y), offset >= 0 ? kFill : kBackdrop) << "at " << x << ", " << y;
        }
    }
}

// A child that reaches past the rounded corner is cut by the curve, not by the square.
TEST_P(RoundedMaskTest, ASparklePastTheCurveIsClipped) {
    const auto screen = Draw();
    ASSERT_TRUE(screen);
    const float pixel = 1 / Scale();
    EXPECT_EQ(PixelAt(*screen, TilePixels(kTileSize - glm::vec2(2 * pixel))), kBackdrop);
    EXPECT_EQ(PixelAt(*screen, TilePixels(kTileSize - glm::vec2(20))), kSparkle);
}

// The tile's picture is made once and kept while the tile is drawn, and freed once the tile is gone.
TEST_P(RoundedMaskTest, ThePictureIsKeptAcrossFramesAndFreedWithTheTile) {
    for (int frame = 0; frame < 3; ++frame) Draw();
    engine::Renderer& renderer = *engine_->GetRenderer();
    EXPECT_EQ(renderer.LayerTargetCount(), 1u);
    EXPECT_EQ(renderer.LayerTargetsMade(), 1u);
    engine::Destroy(tile_);
    Draw();
    Draw();
    EXPECT_EQ(renderer.LayerTargetCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Screens, RoundedMaskTest,
                         ::testing::Values(glm::ivec2(1080, 1920), glm::ivec2(450, 800)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& screen) {
                             return std::to_string(screen.param.x) + "x" + std::to_string(screen.param.y);
                         });

}  // namespace
