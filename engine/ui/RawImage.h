#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/ui/Graphic.h"

namespace engine {

class Texture;

// A whole texture (or flat colour without one) in the node's rectangle, showing the part of it given by a
// texture rectangle. Texture coordinates go right and up from the texture's bottom-left, as in the rest of
// the interface; a rectangle reaching outside the unit square repeats the texture, so scrolling the
// rectangle tiles it seamlessly.
class RawImage : public ComponentOf<RawImage, Graphic> {
public:
    static constexpr const char* kTypeName = "RawImage";
    // Beyond this many repeats along an axis only the first ones are drawn.
    static constexpr int kMaxRepeats = 256;

    const std::shared_ptr<Texture>& GetTexture() const { return texture_; }
    void SetTexture(std::shared_ptr<Texture> texture) { texture_ = std::move(texture); }
    // x, y, width, height in texture fractions.
    glm::vec4 UvRect() const { return uvRect_; }
    void SetUvRect(glm::vec4 rect) { uvRect_ = rect; }

    void BuildMeshes(MeshBatches& batches, const DrawInfo& info) override;
    void ReadProperties(const PropertyReader& reader) override;

private:
    std::shared_ptr<Texture> texture_;
    glm::vec4 uvRect_{0, 0, 1, 1};
    bool warnedRepeats_ = false;
};

}  // namespace engine
