#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/render/Drawable.h"
#include "engine/render/Mesh.h"

namespace engine {

class RectTransform;

// Anything drawn in an interface rectangle. Sibling order is draw order; a graphic can be the target of
// pointer raycasts.
class Graphic : public Behaviour, public Drawable {
public:
    glm::vec4 Color() const { return color_; }
    void SetColor(glm::vec4 color) { color_ = color; }
    float Alpha() const { return color_.a; }
    void SetAlpha(float alpha) { color_.a = alpha; }
    bool RaycastTarget() const { return raycastTarget_; }
    void SetRaycastTarget(bool value) { raycastTarget_ = value; }

    RectTransform* Rect() const;

    // Fills batches with this graphic's triangles in its node's units.
    virtual void BuildMeshes(std::vector<MeshBatch>& batches, const DrawInfo& info) = 0;
    // The graphic's meshes as its node's mesh effects change them.
    void BuildDrawBatches(std::vector<MeshBatch>& batches, const DrawInfo& info) final;
    // Whether a point in the node's units hits the graphic; the rectangle by default.
    virtual bool HitTest(glm::vec2 localPoint) const;
    // The text the graphic shows, for tree dumps and tests.
    virtual std::string ShownText() const { return {}; }

protected:
    glm::vec4 color_{1};
    bool raycastTarget_ = true;
};

// A component that changes the meshes of the graphic on its node before they are drawn (shadows,
// outlines); it may add batches, which draw in list order.
class MeshEffect : public Behaviour {
public:
    virtual void ModifyBatches(std::vector<MeshBatch>& batches) = 0;
};

}  // namespace engine
