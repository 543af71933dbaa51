/*
 * Turns a rectangle into textured or flat quads, and decides which points inside it count as hits.
 * Setters and ReadProperties only store state; BuildMeshes reads it on each call, fits the drawn
 * area and adds one batch. A shape takes precedence over the texture and the fill type, and goes
 * through BuildShape, which picks a texture by pixel radius and stretches it as a nine-slice.
 * HitTest works from the node's rectangle, not from the fitted area that is drawn.
 */
#include "engine/ui/Image.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/PropertyReader.h"
#include "engine/media/Texture.h"
#include "engine/ui/GraphicProperties.h"
#include "engine/ui/NineSlice.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ShapeTextures.h"

namespace engine {

void Image::SetFillAmount(float amount) {
    fillAmount_ = std::clamp(amount, 0.0f, 1.0f);
}

void Image::SetRoundedRect(float radius, float ringWidth) {
    shape_ = Shape::RoundedRect;
    cornerRadius_ = radius;
    ringWidth_ = ringWidth;
}

void Image::SetCircle(float ringWidth) {
    shape_ = Shape::Circle;
    ringWidth_ = ringWidth;
}

glm::vec2 Image::FittedSize(glm::vec2 size) const {
    // A missing texture or a zero height would make the divisions below meaningless, so the size
    // passes through unchanged.
    if (!preserveAspect_ || !texture_ || texture_->Height() == 0 || size.y == 0) return size;
    float textureAspect = static_cast<float>(texture_->Width()) / static_cast<float>(texture_->Height());
    // A 2:1 texture in a 300x100 area is limited by height and gives 200x100; in a 100x100 area it
    // is limited by width and gives 100x50.
    if (size.x / size.y > textureAspect) return {size.y * textureAspect, size.y};
    return {size.x, size.x / textureAspect};
}

void Image::BuildMeshes(MeshBatches& batches, const DrawInfo& info) {
    auto* rect = Rect();
    if (!rect) return;
    RectTransform::Rect area = rect->GetRect();
    glm::vec2 size = FittedSize(area.size);
    // The pivot shares out the space left by fitting: 0.5 centres the image, 0 keeps it at the
    // left or bottom edge.
    glm::vec2 min = area.min + (area.size - size) * rect->Pivot();
    glm::vec2 max = min + size;

    MeshBatch& batch = batches.emplace_back();
    if (shape_ != Shape::None) {
        BuildShape(batch, min, max, info);
        return;
    }
    batch.texture = texture_;
    // Without a texture of non-zero size the border division is impossible, so a sliced image
    // falls through to the plain quad.
    if (type_ == Type::Sliced && texture_ && texture_->Width() > 0 && texture_->Height() > 0) {
        glm::vec2 textureSize(texture_->Width(), texture_->Height());
        // The divisor repeats width and height to match left, bottom, right, top. borderScale_
        // changes the drawn border but not the part of the texture it samples.
        glm::vec4 uvBorder = border_ / glm::vec4(textureSize, textureSize);
        AddNineSlice(batch.mesh, min, max, border_ * borderScale_, uvBorder, color_);
    } else if (type_ == Type::Filled) {
        // Position and texture coordinate are cut by the same fraction, so the texture is cropped,
        // not squeezed: 0.25 of a 100 unit width draws 25 units with u from 0 to 0.25.
        float right = min.x + (max.x - min.x) * fillAmount_;
        if (fillAmount_ > 0) batch.mesh.AddQuad(min, {right, max.y}, {0, 0}, {fillAmount_, 1}, color_);
    } else {
        batch.mesh.AddQuad(min, max, {0, 0}, {1, 1}, color_);
    }
}

void Image::BuildShape(MeshBatch& batch, glm::vec2 min, glm::vec2 max, const DrawInfo& info) const {
    glm::vec2 size = max - min;
    // Opposite corners may not overlap, so a corner radius of 30 in a 100x40 area becomes 20.
    float radius = shape_ == Shape::Circle ? std::min(size.x, size.y) * 0.5f
                                           : std::min(cornerRadius_, std::min(size.x, size.y) * 0.5f);
    if (radius <= 0) {
        batch.mesh.AddQuad(min, max, {0, 0}, {1, 1}, color_);
        return;
    }
    if (shape_ == Shape::Circle) {
        glm::vec2 centre = (min + max) * 0.5f;
        min = centre - glm::vec2(radius);
        max = centre + glm::vec2(radius);
    }
    int radiusPixels = std::max(1, static_cast<int>(std::lround(radius * info.pixelsPerUnit)));
    // A rim thinner than a pixel still gets one, because 0 asks for a filled shape.
    int ringPixels =
        ringWidth_ > 0 ? std::max(1, static_cast<int>(std::lround(ringWidth_ * info.pixelsPerUnit))) : 0;
    batch.texture = ShapeTextures::RoundedRect(radiusPixels, ringPixels);
    float textureSize = static_cast<float>(batch.texture->Width());
    // The sampled corner stops at kMaxRadius pixels while the drawn corner keeps its full radius,
    // so larger corners are stretched.
    float cornerPixels =
        std::min(static_cast<float>(radiusPixels), static_cast<float>(ShapeTextures::kMaxRadius));
    float uv = cornerPixels / textureSize;
    AddNineSlice(batch.mesh, min, max, glm::vec4(radius), glm::vec4(uv), color_,
                 ShapeTextures::kMargin / textureSize);
}

bool Image::HitTest(glm::vec2 localPoint) const {
    auto* rect = Rect();
    if (!rect) return false;
    RectTransform::Rect area = rect->GetRect();
    if (!area.Contains(localPoint)) return false;
    // Only circles narrow the hit area: in a 100x40 rectangle the radius is 20, so a point 30
    // units beside the centre misses.
    if (shape_ != Shape::Circle) return true;
    glm::vec2 centre = area.Center();
    float radius = std::min(area.size.x, area.size.y) * 0.5f;
    return glm::length(localPoint - centre) <= radius;
}

void Image::ReadProperties(const PropertyReader& reader) {
    ReadGraphicProperties(*this, reader);
    // Guarded by Has because there is no fallback argument here; the other properties pass their
    // current value as the fallback.
    if (reader.Has("texture")) SetTexture(reader.TextureAsset("texture"));
    SetBorder(reader.Vec4("border", border_));
    SetType(
        static_cast<Type>(reader.Choice("type", {"simple", "sliced", "filled"}, static_cast<int>(type_))));
    SetFillAmount(reader.Float("fillAmount", fillAmount_));
    SetPreserveAspect(reader.Bool("preserveAspect", preserveAspect_));
    SetBorderScale(reader.Float("borderScale", borderScale_));
    auto shape = static_cast<Shape>(
        reader.Choice("shape", {"none", "roundedRect", "circle"}, static_cast<int>(shape_)));
    // Both sizes are read first, then stored by the setter of the chosen shape; a circle takes
    // just the ring width, and no shape stores neither.
    float radius = reader.Float("cornerRadius", cornerRadius_);
    float ringWidth = reader.Float("ringWidth", ringWidth_);
    switch (shape) {
        case Shape::None:
            ClearShape();
            break;
        case Shape::RoundedRect:
            SetRoundedRect(radius, ringWidth);
            break;
        case Shape::Circle:
            SetCircle(ringWidth);
            break;
    }
}

}  // namespace engine
