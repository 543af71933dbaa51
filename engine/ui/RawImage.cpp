#include "engine/ui/RawImage.h"

#include <array>
#include <cmath>
#include <cstddef>
#include <string>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/ui/GraphicProperties.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// One stretch of the quad along an axis that shows a single repeat of the texture.
struct Span {
    float from;  // fractions of the quad
    float to;
    float uvFrom;  // inside the texture, 0..1
    float uvTo;
};

// At most RawImage::kMaxRepeats of them, kept on the stack: a scrolling picture is split every frame.
struct Spans {
    std::array<Span, RawImage::kMaxRepeats> items;
    std::size_t count = 0;
    const Span* begin() const { return items.data(); }
    const Span* end() const { return items.data() + count; }
};

// Splits [start, start + length) of texture coordinates at whole numbers. Repeats are the same picture,
// so the start is taken modulo 1 first: a rectangle scrolled far away keeps its precision.
void SplitAtRepeats(float start, float length, Spans& spans, bool& clipped) {
    spans.count = 0;
    if (length == 0) return;
    start -= std::floor(start);
    float low = std::min(start, start + length), high = std::max(start, start + length);
    constexpr float kEpsilon = 1e-5f;
    for (float cell = std::floor(low); cell < high - kEpsilon; cell += 1) {
        if (spans.count == spans.items.size()) {
            clipped = true;
            break;
        }
        float from = std::max(low, cell), to = std::min(high, cell + 1);
        if (to - from <= kEpsilon) continue;
        spans.items[spans.count++] = {(from - start) / length, (to - start) / length, from - cell, to - cell};
    }
}

}  // namespace

void RawImage::BuildMeshes(MeshBatches& batches, const DrawInfo&) {
    auto* rect = Rect();
    if (!rect) return;
    RectTransform::Rect area = rect->GetRect();
    MeshBatch& batch = batches.emplace_back();
    batch.texture = texture_;
    if (!texture_) {
        batch.mesh.AddQuad(area.min, area.Max(), {0, 0}, {1, 1}, color_);
        return;
    }
    bool clipped = false;
    Spans columns, rows;
    SplitAtRepeats(uvRect_.x, uvRect_.z, columns, clipped);
    SplitAtRepeats(uvRect_.y, uvRect_.w, rows, clipped);
    if (clipped && !warnedRepeats_) {
        Log::Warning("A raw image repeats its texture more than " + std::to_string(kMaxRepeats) +
                     " times; only the first repeats are drawn");
        warnedRepeats_ = true;
    }
    for (const auto& row : rows) {
        for (const auto& column : columns) {
            // Flipped rectangles (negative sizes) give spans whose ends are swapped; the quad still goes
            // from its lower-left to its upper-right corner.
            float x0 = area.min.x + area.size.x * column.from, x1 = area.min.x + area.size.x * column.to;
            float y0 = area.min.y + area.size.y * row.from, y1 = area.min.y + area.size.y * row.to;
            float u0 = column.uvFrom, u1 = column.uvTo, v0 = row.uvFrom, v1 = row.uvTo;
            if (x1 < x0) std::swap(x0, x1), std::swap(u0, u1);
            if (y1 < y0) std::swap(y0, y1), std::swap(v0, v1);
            // Texture rows run from the top, so v up becomes 1 - v.
            batch.mesh.AddQuad({x0, y0}, {x1, y1}, {u0, 1 - v1}, {u1, 1 - v0}, color_);
        }
    }
}

void RawImage::ReadProperties(const PropertyReader& reader) {
    ReadGraphicProperties(*this, reader);
    if (reader.Has("texture")) SetTexture(reader.TextureAsset("texture"));
    SetUvRect(reader.Vec4("uvRect", uvRect_));
}

}  // namespace engine
