#include "engine/ui/RoundedMask.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Node.h"
#include "engine/render/Mesh.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Corner arcs get a segment for every few pixels of radius, so they stay round on big screens.
int ArcSegments(float radiusPixels) {
    return std::clamp(static_cast<int>(std::ceil(radiusPixels / 3)), 1, 32);
}

}  // namespace

void RoundedMask::BuildDrawBatches(MeshBatches& batches, const DrawInfo& info) {
    const RectTransform* rect = RectTransform::Of(GetNode());
    if (!rect || info.pixelsPerUnit <= 0) return;
    const RectTransform::Rect area = rect->GetRect();
    const float radius = std::clamp(cornerRadius_, 0.0f, std::min(area.size.x, area.size.y) * 0.5f);
    BuildBody(batches.emplace_back().mesh, area, radius);
    if (radius > 0) BuildCorners(batches.emplace_back().mesh, area, radius, info.pixelsPerUnit);
}

// Rectangles: upright on the screen they are drawn as plain copies of the picture, exact and fast, with
// their straight edges on whole pixels like the rounded shapes of images.
void RoundedMask::BuildBody(Mesh& mesh, const RectTransform::Rect& area, float radius) {
    const glm::vec2 min = area.min, max = area.Max();
    const glm::vec4 opaque(1);
    mesh.AddQuad({min.x + radius, min.y}, {max.x - radius, max.y}, {0, 0}, {1, 1}, opaque);
    if (radius <= 0) return;
    mesh.AddQuad({min.x, min.y + radius}, {min.x + radius, max.y - radius}, {0, 0}, {1, 1}, opaque);
    mesh.AddQuad({max.x - radius, min.y + radius}, {max.x, max.y - radius}, {0, 0}, {1, 1}, opaque);
}

// Each corner a quarter disc: a fan of opaque triangles inside a ring that fades out over half a pixel
// either side of the arc, so the curve is smooth.
void RoundedMask::BuildCorners(Mesh& mesh, const RectTransform::Rect& area, float radius,
                               float pixelsPerUnit) {
    const float halfPixel = std::min(0.5f / pixelsPerUnit, radius);
    const int segments = ArcSegments(radius * pixelsPerUnit);
    const glm::vec2 min = area.min + radius, max = area.Max() - radius;
    // The arcs' centres, counter-clockwise from the bottom right, each arc turning a quarter from there.
    const glm::vec2 centres[4] = {{max.x, min.y}, max, {min.x, max.y}, min};
    const glm::vec4 opaque(1), clear(1, 1, 1, 0);
    for (int corner = 0; corner < 4; ++corner) {
        const int first = static_cast<int>(mesh.vertices.size());
        mesh.vertices.push_back({centres[corner], opaque, {0, 0}});
        for (int step = 0; step <= segments; ++step) {
            const float angle = std::numbers::pi_v<float> * 0.5f *
                                (static_cast<float>(corner - 1) + static_cast<float>(step) / segments);
            const glm::vec2 direction(std::cos(angle), std::sin(angle));
            mesh.vertices.push_back({centres[corner] + direction * (radius - halfPixel), opaque, {0, 0}});
            mesh.vertices.push_back({centres[corner] + direction * (radius + halfPixel), clear, {0, 0}});
        }
        const auto inner = [first](int step) { return first + 1 + 2 * step; };
        const auto outer = [first](int step) { return first + 2 + 2 * step; };
        for (int step = 0; step < segments; ++step)
            mesh.indices.insert(mesh.indices.end(), {first, inner(step), inner(step + 1)});
        // The ring's two halves go apart: the software renderer may take two triangles in a row that make
        // an upright rectangle for one copy, which would lose the fade.
        for (int step = 0; step < segments; ++step)
            mesh.indices.insert(mesh.indices.end(), {inner(step), outer(step), outer(step + 1)});
        for (int step = 0; step < segments; ++step)
            mesh.indices.insert(mesh.indices.end(), {inner(step), outer(step + 1), inner(step + 1)});
    }
}

void RoundedMask::ReadProperties(const PropertyReader& reader) {
    SetEnabled(reader.Bool("enabled", enabled_));
    SetCornerRadius(reader.Float("cornerRadius", cornerRadius_));
}

}  // namespace engine
