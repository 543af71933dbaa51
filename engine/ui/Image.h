#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

// A texture (or flat colour) in the node's rectangle, tinted by its colour: drawn whole, nine-sliced or
// filled from the left; or one of the built-in smooth shapes.
class Image : public ComponentOf<Image, Graphic> {
public:
    static constexpr const char* kTypeName = "Image";
    enum class Type { Simple, Sliced, Filled };
    enum class Shape { None, RoundedRect, Circle };

    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    // Nine-slice borders in texture pixels: left, bottom, right, top.
    glm::vec4 Border() const { return border_; }
    void SetBorder(glm::vec4 border) { border_ = border; }
    Type GetType() const { return type_; }
    void SetType(Type type) { type_ = type; }
    float FillAmount() const { return fillAmount_; }
    void SetFillAmount(float amount);
    bool PreserveAspect() const { return preserveAspect_; }
    void SetPreserveAspect(bool value) { preserveAspect_ = value; }
    // Units one texture pixel of a nine-slice border takes.
    float BorderScale() const { return borderScale_; }
    void SetBorderScale(float scale) { borderScale_ = scale; }

    Shape GetShape() const { return shape_; }
    // A rounded rectangle of this corner radius (units), or a rim of ringWidth units when above 0.
    void SetRoundedRect(float radius, float ringWidth = 0);
    void SetCircle(float ringWidth = 0);
    void ClearShape() { shape_ = Shape::None; }
    float CornerRadius() const { return cornerRadius_; }
    float RingWidth() const { return ringWidth_; }

    void BuildMeshes(MeshBatches& batches, const DrawInfo& info) override;
    bool HitTest(glm::vec2 localPoint) const override;
    void ReadProperties(const PropertyReader& reader) override;

private:
    void BuildShape(MeshBatch& batch, glm::vec2 min, glm::vec2 max, const DrawInfo& info) const;
    glm::vec2 FittedSize(glm::vec2 size) const;

    std::shared_ptr<Texture> texture_;
    glm::vec4 border_{0};
    Type type_ = Type::Simple;
    float fillAmount_ = 1;
    bool preserveAspect_ = false;
    float borderScale_ = 1;
    Shape shape_ = Shape::None;
    float cornerRadius_ = 0;
    float ringWidth_ = 0;
};

}  // namespace engine
