/*
 * Checks that TriangleClipper cuts triangles to a 100 by 200 screen, splits them into pieces with
 * short edges and interpolates texture coordinates along the way. Vertices carry coordinates
 * derived from their position, so a new vertex can be checked without knowing where the cuts fell.
 */
#include "engine/render/TriangleClipper.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using engine::TriangleClipper;

constexpr TriangleClipper::Bounds kScreen{0, 0, 100, 200};

// The last colour channel is y rounded and clamped to 0..255, because a corner at -5000 or 5000
// would not fit a byte.
SDL_Vertex At(float x, float y) {
    // Texture coordinates and colour follow the position, so every piece can be checked against it.
    return {{x, y},
            {255, 255, 255, static_cast<Uint8>(std::lround(std::fmax(0.0f, std::fmin(255.0f, y))))},
            {x / 1000, y / 1000}};
}

// Takes half the absolute cross product of two edges, so winding does not matter, while
// overlapping pieces count twice. For (10, 10), (90, 10), (90, 190) it gives 80 * 180 / 2 = 7200.
float Area(const std::vector<SDL_Vertex>& v, const std::vector<int>& indices) {
    float area = 0;
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const SDL_FPoint a = v[indices[i]].position, b = v[indices[i + 1]].position,
                         c = v[indices[i + 2]].position;
        area += std::abs((b.x - a.x) * (c.y - a.y) - (c.x - a.x) * (b.y - a.y)) / 2;
    }
    return area;
}

TEST(TriangleClipperTest, TrianglesAreCutToTheScreenAndSplitSmallWithTheirTextureCarriedAlong) {
    // A quad reaching far past the screen on every side, and one wholly beside it.
    const std::vector<SDL_Vertex> vertices{At(-5000, -5000), At(5000, -5000), At(5000, 5000), At(-5000, 5000),
                                           At(300, 0),       At(400, 0),      At(400, 100)};
    const std::vector<int> indices{0, 1, 2, 0, 2, 3, 4, 5, 6};
    ASSERT_TRUE(TriangleClipper::NeedsClipping(vertices, indices, kScreen));
    std::vector<SDL_Vertex> clipped;
    std::vector<int> clippedIndices;
    TriangleClipper::Clip(vertices, indices, kScreen, clipped, clippedIndices);

    EXPECT_NEAR(Area(clipped, clippedIndices), 100 * 200, 0.5f) << "exactly the screen is covered";
    for (std::size_t i = 0; i < clippedIndices.size(); i += 3) {
        for (std::size_t k = 0; k < 3; ++k) {
            const SDL_Vertex& p = clipped[clippedIndices[i + k]];
            const SDL_Vertex& q = clipped[clippedIndices[i + (k + 1) % 3]];
            EXPECT_LE(std::hypot(p.position.x - q.position.x, p.position.y - q.position.y), 256.0f);
        }
    }
    for (const SDL_Vertex& v : clipped) {
        EXPECT_GE(v.position.x, 0);
        EXPECT_LE(v.position.y, 200);
        // The coordinates are linear in position, so correct interpolation keeps the ratio at
        // every cut: a vertex made at (100, 200) must carry (0.1, 0.2).
        EXPECT_NEAR(v.tex_coord.x, v.position.x / 1000, 1e-4f);
        EXPECT_NEAR(v.tex_coord.y, v.position.y / 1000, 1e-4f);
    }
}

TEST(TriangleClipperTest, SmallTrianglesOnTheScreenAreLeftAlone) {
    // Lies wholly inside the screen, and its longest edge, about 197, is below the 256 that the
    // test above allows.
    const std::vector<SDL_Vertex> vertices{At(10, 10), At(90, 10), At(90, 190)};
    EXPECT_FALSE(TriangleClipper::NeedsClipping(vertices, {0, 1, 2}, kScreen));
}

}  // namespace
