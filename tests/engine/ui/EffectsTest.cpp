/*
 * Checks the geometry that raw images, shadows and outlines produce, mostly without drawing
 * anything. A detached node builds its mesh batches, an effect may then modify them, and the
 * vertices are folded into one bounding box per quad so that positions and texture coordinates can
 * be compared with worked numbers. Batch order matters throughout, because an effect's copies come
 * before the graphic and so lie behind it. The last fixture renders real frames and reads pixels
 * back, to show that a changed setting reaches the screen.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/Outline.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Shadow.h"
#include "support/EngineFixture.h"
#include "support/LayoutProperties.h"

using engine::Mesh;
using engine::MeshBatch;
using engine::MeshBatches;
using engine::Node;
using engine::Outline;
using engine::RawImage;
using engine::RectTransform;
using engine::Shadow;

namespace {

// The caller must hold on to the returned node, since the tests keep only bare pointers to the
// components on it.
std::unique_ptr<Node> DetachedRect(glm::vec2 size) {
    auto node = Node::CreateDetached("Graphic");
    node->AddComponent<RectTransform>()->SetSizeDelta(size);
    return node;
}

struct Quad {
    // Starts inside out, so the first vertex replaces both bounds.
    glm::vec2 min{1e9f}, max{-1e9f};
    glm::vec2 uvMin{1e9f}, uvMax{-1e9f};
};

// Relies on each quad being four vertices in a row, with no sharing between quads; the vertex
// count must be a multiple of four.
std::vector<Quad> Quads(const Mesh& mesh) {
    std::vector<Quad> quads(mesh.vertices.size() / 4);
    for (std::size_t i = 0; i < mesh.vertices.size(); ++i) {
        Quad& quad = quads[i / 4];
        quad.min = glm::min(quad.min, mesh.vertices[i].position);
        quad.max = glm::max(quad.max, mesh.vertices[i].position);
        quad.uvMin = glm::min(quad.uvMin, mesh.vertices[i].uv);
        quad.uvMax = glm::max(quad.uvMax, mesh.vertices[i].uv);
    }
    return quads;
}

TEST(RawImageTest, RepeatsTheTextureWhereTheRectangleLeavesTheUnitSquare) {
    // The rectangle is x, y, width, height in texture units, and a new quad starts at each whole
    // number it crosses. From x 0.5 with width 2 it runs to 2.5, crossing 1 and 2, which makes 3
    // quads. Crossing once on both axes gives 2 * 2 = 4. A width of -1 from 0 crosses nothing and
    // stays one quad.
    struct Case {
        glm::vec4 uvRect;
        int quads;
    };
    const Case cases[] = {
        {{0, 0, 1, 1}, 1},
        {{0.5f, 0, 2, 1}, 3},
        {{0.5f, 0.5f, 1, 1}, 4},
        {{0, 0, 3, 2}, 6},
        {{1e4f + 0.25f, 0, 1, 1}, 2},
        {{-0.5f, 0, 1, 1}, 2},
        {{0.2f, 0.1f, 0.5f, 0.5f}, 1},
        {{0, 0, -1, 1}, 1},
    };
    auto node = DetachedRect({400, 100});
    auto* image = node->AddComponent<RawImage>();
    image->SetTexture(engine::Texture::Solid(8, 8, glm::vec4(1)));
    for (const auto& c : cases) {
        image->SetUvRect(c.uvRect);
        MeshBatches batches;
        image->BuildMeshes(batches, {1});
        ASSERT_EQ(batches.size(), 1u);
        auto quads = Quads(batches[0].mesh);
        EXPECT_EQ(static_cast<int>(quads.size()), c.quads) << c.uvRect.x << " " << c.uvRect.z;
        float area = 0;
        for (const auto& quad : quads) {
            // Coordinates stay inside the unit square, so the repeat comes from the geometry and
            // not from texture wrapping.
            EXPECT_GE(quad.uvMin.x, 0);
            EXPECT_GE(quad.uvMin.y, 0);
            EXPECT_LE(quad.uvMax.x, 1);
            EXPECT_LE(quad.uvMax.y, 1);
            area += (quad.max.x - quad.min.x) * (quad.max.y - quad.min.y);
        }
        EXPECT_NEAR(area, 400 * 100, 1);  // the tiles cover the rectangle exactly
    }
}

TEST(RawImageTest, TilesLineUpWithTheTextureCoordinates) {
    auto node = DetachedRect({400, 100});
    auto* image = node->AddComponent<RawImage>();
    image->SetTexture(engine::Texture::Solid(8, 8, glm::vec4(1)));
    image->SetUvRect({0.5f, 0, 2, 1});
    MeshBatches batches;
    image->BuildMeshes(batches, {1});
    // Texture x 0.5 to 2.5: the right half of the picture, a whole one, then its left half.
    auto quads = Quads(batches[0].mesh);
    ASSERT_EQ(quads.size(), 3u);
    // Each row holds left, right, then u at its lowest and highest. Two texture widths over 400
    // units make 200 units per picture, so the half picture at the left edge runs from -200 to
    // -100, the whole one to 100 and the last half to 200.
    const glm::vec4 expected[] = {{-200, -100, 0.5f, 1}, {-100, 100, 0, 1}, {100, 200, 0, 0.5f}};
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_FLOAT_EQ(quads[i].min.x, expected[i].x);
        EXPECT_FLOAT_EQ(quads[i].max.x, expected[i].y);
        EXPECT_FLOAT_EQ(quads[i].uvMin.x, expected[i].z);
        EXPECT_FLOAT_EQ(quads[i].uvMax.x, expected[i].w);
    }
    // v runs up the rectangle while texture rows run down.
    for (const auto& vertex : batches[0].mesh.vertices)
        EXPECT_FLOAT_EQ(vertex.uv.y, vertex.position.y > 0 ? 0 : 1);
}

TEST(RawImageTest, WithoutATextureItIsAFlatColour) {
    auto node = DetachedRect({50, 50});
    auto* image = node->AddComponent<RawImage>();
    image->SetColor({0, 1, 0, 1});
    image->SetUvRect({0.5f, 0, 2, 1});
    MeshBatches batches;
    image->BuildMeshes(batches, {1});
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_FALSE(batches[0].texture);
    // The same rectangle gives three quads with a texture; without one there is nothing to repeat.
    EXPECT_EQ(Quads(batches[0].mesh).size(), 1u);
}

// The mesh of a flat 100 x 100 image at the origin with an effect applied.
class EffectMesh : public ::testing::Test {
protected:
    EffectMesh() : node_(DetachedRect({100, 100})) {
        image_ = node_->AddComponent<engine::Image>();
        image_->SetColor({1, 1, 1, 0.5f});
    }
    template <class Effect>
    Effect* Add() {
        return node_->AddComponent<Effect>();
    }
    // Builds the graphic's batches afresh on each call and applies only the given effect, so
    // earlier calls and other effects on the node leave no trace in the result.
    MeshBatches Modified(engine::MeshEffect& effect) {
        MeshBatches batches;
        image_->BuildMeshes(batches, {1});
        effect.ModifyBatches(batches);
        return batches;
    }

    std::unique_ptr<Node> node_;
    engine::Image* image_;
};

TEST_F(EffectMesh, ShadowAddsAnOffsetFlatCopyBehindTheGraphic) {
    auto* shadow = Add<Shadow>();
    shadow->SetEffectColor({0, 0, 1, 0.8f});
    shadow->SetEffectDistance({6, -9});
    auto batches = Modified(*shadow);
    ASSERT_EQ(batches.size(), 2u) << "the copy, drawn first so behind, then the graphic";
    // The square's corner at (-50, -50) moved by (6, -9); y points up, so a negative distance goes
    // down.
    EXPECT_EQ(Quads(batches[0].mesh)[0].min, glm::vec2(-44, -59));
    EXPECT_EQ(Quads(batches[1].mesh)[0].min, glm::vec2(-50, -50));
    EXPECT_EQ(batches[0].texture, nullptr);
    EXPECT_EQ(batches[0].mesh.vertices[0].color, glm::vec4(0, 0, 1, 0.4f));  // times the graphic's alpha
    EXPECT_EQ(batches[1].mesh.vertices[0].color, glm::vec4(1, 1, 1, 0.5f));

    shadow->SetUseGraphicAlpha(false);
    shadow->SetEffectDistance({1, 2});
    batches = Modified(*shadow);
    EXPECT_EQ(batches[0].mesh.vertices[0].color, glm::vec4(0, 0, 1, 0.8f));
    EXPECT_EQ(Quads(batches[0].mesh)[0].min, glm::vec2(-49, -48));
}

TEST_F(EffectMesh, APicturesShadowIsItsSilhouette) {
    // A red pixel over a half-transparent green one.
    image_->SetTexture(engine::Texture::FromPixels(1, 2, {255, 0, 0, 255, 0, 255, 0, 128}));
    auto batches = Modified(*Add<Shadow>());
    ASSERT_EQ(batches.size(), 2u);
    ASSERT_NE(batches[0].texture, nullptr);
    // The silhouette turns every colour white and keeps the alpha, which leaves the shadow's
    // colour to the vertices.
    EXPECT_EQ(batches[0].texture->Pixel(0, 0), glm::u8vec4(255, 255, 255, 255));
    EXPECT_EQ(batches[0].texture->Pixel(0, 1), glm::u8vec4(255, 255, 255, 128));
    EXPECT_EQ(batches[1].texture, image_->GetTexture());
    // A second shadow on the same image must get the very same texture object, not an equal copy.
    EXPECT_EQ(Modified(*Add<Shadow>())[0].texture, batches[0].texture) << "the silhouette is made once";
}

TEST_F(EffectMesh, OutlineSurroundsTheGraphicWithEightCopies) {
    auto* outline = Add<Outline>();
    outline->SetEffectColor({1, 0, 0, 1});
    outline->SetEffectDistance({5, -3});
    auto batches = Modified(*outline);
    ASSERT_EQ(batches.size(), 2u);
    const Mesh& copies = batches[0].mesh;
    ASSERT_EQ(copies.vertices.size(), 4u * Outline::kCopies);
    glm::vec2 min(1e9f), max(-1e9f);
    for (const Quad& copy : Quads(copies)) {
        min = glm::min(min, copy.min);
        max = glm::max(max, copy.max);
    }
    for (const auto& vertex : copies.vertices) EXPECT_EQ(vertex.color, glm::vec4(1, 0, 0, 0.5f));
    // Every side of the rim is as wide as the distance along its axis.
    EXPECT_EQ(min, glm::vec2(-55, -53));
    // The copies reach out to both sides on each axis, so the sign of the distance drops out: 50 +
    // 5 = 55 and 50 + 3 = 53.
    EXPECT_EQ(max, glm::vec2(55, 53));
    EXPECT_EQ(Quads(batches[1].mesh)[0].min, glm::vec2(-50, -50));
}

TEST_F(EffectMesh, EffectsAndRawImagesReadTheirSettingsFromALayout) {
    engine::LogCapture log;
    auto* outline = Add<Outline>();
    testsupport::ReadLayoutProperties(
        *outline, R"({"effectColor": [1, 0, 0, 1], "effectDistance": [3, -2], "useGraphicAlpha": false})");
    EXPECT_EQ(outline->EffectColor(), glm::vec4(1, 0, 0, 1));
    EXPECT_EQ(outline->EffectDistance(), glm::vec2(3, -2));
    EXPECT_FALSE(outline->UseGraphicAlpha());

    auto raw = DetachedRect({10, 10});
    auto* image = raw->AddComponent<RawImage>();
    testsupport::ReadLayoutProperties(*image, R"({"uvRect": [0.5, 0, 2, 1], "color": "#00ff00"})");
    EXPECT_EQ(image->UvRect(), glm::vec4(0.5f, 0, 2, 1));
    // A hex colour without alpha digits reads as opaque.
    EXPECT_EQ(image->Color(), glm::vec4(0, 1, 0, 1));
    EXPECT_TRUE(log.Lines().empty());
}

class EffectFrameTest : public testsupport::EngineFixture {
protected:
    EffectFrameTest() : EngineFixture(540, 960) {}
    glm::u8vec4 PixelAtDesign(glm::vec2 fromCentre) {
        // Reads the whole screen back on each call, so it shows the last frame drawn; call Step
        // after a change and before this.
        auto screen = Engine().GetRenderer()->ReadScreen();
        // Half a pixel per unit, y up from the centre.
        return screen->Pixel(static_cast<int>(270 + fromCentre.x / 2),
                             static_cast<int>(480 - fromCentre.y / 2));
    }
};

TEST_F(EffectFrameTest, AChangedDistanceOrColourShowsInTheNextFrame) {
    Node* canvas = MakeCanvas();
    Node* square = MakeRect(canvas, "Square", {100, 100});
    square->AddComponent<engine::Image>()->SetColor(glm::vec4(1));
    auto* shadow = square->AddComponent<Shadow>();
    shadow->SetEffectColor({1, 0, 0, 1});
    shadow->SetEffectDistance({0, 0});
    Step();
    // The square ends 50 units from the centre and the shadow lies exactly behind it, so this
    // point shows the background.
    EXPECT_EQ(PixelAtDesign({120, 0}), glm::u8vec4(0, 0, 0, 255));

    shadow->SetEffectDistance({100, 0});
    Step();
    // Moved by 100, the shadow spans 50 to 150 and now covers x = 120, which is screen column 270
    // + 60 = 330.
    EXPECT_EQ(PixelAtDesign({120, 0}), glm::u8vec4(255, 0, 0, 255));
    // The graphic covers its copy.
    EXPECT_EQ(PixelAtDesign({30, 0}), glm::u8vec4(255, 255, 255, 255));

    // Only the effect's colour changes here, so the effect alone must cause the mesh to be
    // rebuilt.
    shadow->SetEffectColor({0, 0, 1, 1});
    Step();
    EXPECT_EQ(PixelAtDesign({120, 0}), glm::u8vec4(0, 0, 255, 255));
}

}  // namespace
