#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/render/Drawable.h"
#include "engine/render/Mesh.h"

namespace engine {

class RectTransform;
class MeshEffect;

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
    virtual void BuildMeshes(MeshBatches& batches, const DrawInfo& info) = 0;
    // The graphic's meshes as its node's mesh effects change them.
    void BuildDrawBatches(MeshBatches& batches, const DrawInfo& info) final;
    // Whether a point in the node's units hits the graphic; the rectangle by default.
    virtual bool HitTest(glm::vec2 localPoint) const;
    // The text the graphic shows, for tree dumps and tests.
    virtual std::string ShownText() const { return {}; }

protected:
    glm::vec4 color_{1};
    bool raycastTarget_ = true;

private:
    // The node's mesh effects, found again only when a tree changes: meshes are built every frame.
    struct FoundEffects {
        std::vector<MeshEffect*> effects;
        std::uint64_t treeVersion = 0;
    };
    const std::vector<MeshEffect*>& Effects();
    FreshOnCopy<FoundEffects> found_;
};

// A component that changes the meshes of the graphic on its node before they are drawn (shadows,
// outlines); it may add batches, which draw in list order.
class MeshEffect : public Behaviour {
public:
    virtual void ModifyBatches(MeshBatches& batches) = 0;
};

}  // namespace engine
