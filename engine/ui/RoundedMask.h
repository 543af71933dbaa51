#pragma once

#include <vector>

#include "engine/core/Component.h"
#include "engine/render/Drawable.h"
#include "engine/render/RenderLayer.h"
#include "engine/ui/RectTransform.h"

namespace engine {

struct Mesh;

// Clips what its node's children draw to its node's rectangle with rounded corners, smooth at the edge
// and right over any backdrop. The children are drawn into a picture of their own first (of the
// rectangle's size on screen), which is then drawn through the rounded shape; where the children leave
// that picture see-through it shows darker, so masked content starts with an opaque fill. Pointers still
// hit the children anywhere in the rectangle, as under a RectMask.
class RoundedMask : public ComponentOf<RoundedMask>, public Drawable {
public:
    static constexpr const char* kTypeName = "RoundedMask";

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled) { enabled_ = enabled; }
    // In the node's units; at most half the rectangle's shorter side.
    float CornerRadius() const { return cornerRadius_; }
    void SetCornerRadius(float radius) { cornerRadius_ = radius; }

    RenderLayer& Layer() { return layer_; }
    // The rounded shape in the node's units, opaque white: its upright middle, then its corners, whose
    // curve fades to clear over a pixel.
    void BuildDrawBatches(MeshBatches& batches, const DrawInfo& info) override;

    void ReadProperties(const PropertyReader& reader) override;

private:
    static void BuildBody(Mesh& mesh, const RectTransform::Rect& area, float radius);
    static void BuildCorners(Mesh& mesh, const RectTransform::Rect& area, float radius, float pixelsPerUnit);

    bool enabled_ = true;
    float cornerRadius_ = 0;
    RenderLayer layer_;
};

}  // namespace engine
