/*
 * Draws rounded rectangles, filled or as a rim, into white textures whose alpha holds the shape.
 * RoundedRect normalises the sizes and looks them up in a cache shared by all callers, and
 * MakeRoundedRect computes the pixels on a miss.
 */
#include "engine/ui/ShapeTextures.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include "engine/media/Texture.h"

namespace engine {
namespace {

// How much of a pixel lies within radius r of a corner's centre, d away: a one-pixel soft edge.
float Coverage(float d, float r) {
    return std::clamp(r - d + 0.5f, 0.0f, 1.0f);
}

std::shared_ptr<Texture> MakeRoundedRect(int radius, int ring) {
    const int margin = ShapeTextures::kMargin;
    const int size = 2 * radius + 2 + 2 * margin;
    const float r = static_cast<float>(radius);
    std::vector<std::uint8_t> pixels(static_cast<size_t>(size * size * 4), 255);
    auto outward = [&](int i) {
        float centre = static_cast<float>(i - margin) + 0.5f;
        // Distance beyond the corner centre along one axis, 0 in the middle: for r = 8, i = 1
        // gives 7.5 and i = 9 gives 0.
        return std::max({0.0f, r - centre, centre - (r + 2.0f)});
    };
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            float d = std::hypot(outward(x), outward(y));
            float coverage = Coverage(d, r);
            // Subtracting a smaller shape leaves the rim, soft on both sides.
            if (ring > 0) coverage = std::max(0.0f, coverage - Coverage(d, r - static_cast<float>(ring)));
            pixels[(static_cast<size_t>(y) * size + x) * 4 + 3] =
                static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    return Texture::FromPixels(size, size, std::move(pixels));
}

}  // namespace

std::shared_ptr<Texture> ShapeTextures::RoundedRect(int radiusPixels, int ringWidthPixels) {
    static std::mutex mutex;
    static std::map<std::pair<int, int>, std::shared_ptr<Texture>> cache;
    int radius = std::clamp(radiusPixels, 1, kMaxRadius);
    // A rim as wide as the radius becomes a filled shape and shares its cache entry.
    int ring = ringWidthPixels >= radius ? 0 : std::max(0, ringWidthPixels);
    std::lock_guard lock(mutex);
    auto& texture = cache[{radius, ring}];
    if (!texture) texture = MakeRoundedRect(radius, ring);
    return texture;
}

}  // namespace engine
