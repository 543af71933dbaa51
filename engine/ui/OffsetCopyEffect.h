#pragma once

#include <array>
#include <cstddef>

#include <glm/glm.hpp>

#include "engine/ui/Graphic.h"

namespace engine {

// Draws flat-coloured copies of the graphic behind it, each moved by an offset made from the effect
// distance: a textured graphic's copies show its silhouette (its shape in the effect colour). Colour and
// distance are read when the mesh is built, so a tween on them shows every frame.
class OffsetCopyEffect : public MeshEffect {
public:
    glm::vec4 EffectColor() const { return effectColor_; }
    void SetEffectColor(glm::vec4 color) { effectColor_ = color; }
    // In the node's units, y up.
    glm::vec2 EffectDistance() const { return effectDistance_; }
    void SetEffectDistance(glm::vec2 distance) { effectDistance_ = distance; }
    // Whether a copy's alpha is the effect colour's times the graphic's own at each vertex.
    bool UseGraphicAlpha() const { return useGraphicAlpha_; }
    void SetUseGraphicAlpha(bool value) { useGraphicAlpha_ = value; }

    void ModifyBatches(MeshBatches& batches) override;
    void ReadProperties(const PropertyReader& reader) override;

protected:
    // Where the copies go, first drawn first: at most kMostOffsets, kept where the caller says, since the
    // meshes are built every frame.
    static constexpr std::size_t kMostOffsets = 8;
    using OffsetList = std::array<glm::vec2, kMostOffsets>;
    // Fills offsets and returns how many it filled.
    virtual std::size_t Offsets(OffsetList& offsets) const = 0;

private:
    glm::vec4 effectColor_{0, 0, 0, 0.5f};
    glm::vec2 effectDistance_{4, -4};
    bool useGraphicAlpha_ = true;
};

}  // namespace engine
