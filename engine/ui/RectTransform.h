#pragma once

#include <array>
#include <cstdint>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/core/Component.h"
#include "engine/core/FreshOnCopy.h"

namespace engine {

// A rectangle laid out in its parent's rectangle: anchors (fractions of the parent) define the area it
// stretches over, sizeDelta adds to that area, the pivot is the point that anchoredPosition places and
// that rotation and scale turn around. Coordinates are design units with y pointing up.
class RectTransform : public ComponentOf<RectTransform> {
public:
    static constexpr const char* kTypeName = "RectTransform";

    struct Rect {
        glm::vec2 min{0};
        glm::vec2 size{0};
        glm::vec2 Max() const { return min + size; }
        glm::vec2 Center() const { return min + size * 0.5f; }
        bool Contains(glm::vec2 point) const {
            return point.x >= min.x && point.y >= min.y && point.x <= min.x + size.x &&
                   point.y <= min.y + size.y;
        }
    };

    glm::vec2 AnchorMin() const { return anchorMin_; }
    glm::vec2 AnchorMax() const { return anchorMax_; }
    glm::vec2 Pivot() const { return pivot_; }
    glm::vec2 AnchoredPosition() const { return anchoredPosition_; }
    glm::vec2 SizeDelta() const { return sizeDelta_; }
    void SetAnchorMin(glm::vec2 value) { anchorMin_ = value; }
    void SetAnchorMax(glm::vec2 value) { anchorMax_ = value; }
    void SetAnchors(glm::vec2 min, glm::vec2 max) { anchorMin_ = min, anchorMax_ = max; }
    void SetPivot(glm::vec2 value) { pivot_ = value; }
    void SetAnchoredPosition(glm::vec2 value) { anchoredPosition_ = value; }
    void SetSizeDelta(glm::vec2 value) { sizeDelta_ = value; }

    // Stretches over the whole parent with the given insets (left, bottom, right, top).
    void Stretch(glm::vec4 insets = glm::vec4(0));
    // Anchored at one point of the parent with a fixed size.
    void Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position = glm::vec2(0),
               glm::vec2 pivot = glm::vec2(0.5f));

    // The rectangle relative to the pivot, in this node's own units.
    Rect GetRect() const;
    glm::vec2 Size() const { return GetRect().size; }
    // Changes sizeDelta so the rectangle has this size along one or both axes.
    void SetSize(glm::vec2 size);
    void SetSizeAlongAxis(int axis, float size);

    glm::vec3 LocalPosition() const;
    void SetLocalPosition(glm::vec3 position);
    glm::quat LocalRotation() const { return rotation_; }
    void SetLocalRotation(glm::quat rotation);
    // Euler angles in degrees, as last set (or derived from the rotation when it was set as a quaternion).
    glm::vec3 LocalEulerAngles() const { return euler_; }
    void SetLocalEulerAngles(glm::vec3 degrees);
    glm::vec3 LocalScale() const { return scale_; }
    void SetLocalScale(glm::vec3 scale) { scale_ = scale; }

    // From this node's units to its parent's, and to the root's.
    glm::mat4 LocalMatrix() const;
    glm::mat4 WorldMatrix() const;
    // Corners in root units: bottom-left, top-left, top-right, bottom-right.
    std::array<glm::vec3, 4> WorldCorners() const;
    glm::vec3 WorldPosition() const;

    // The parent's rectangle, or an empty one at the origin for a root.
    Rect ParentRect() const;
    static RectTransform* Of(const Node* node);

    void ReadProperties(const PropertyReader& reader) override;

private:
    glm::vec2 AnchorReference() const;
    // The nearest rectangle above, found again only when a tree changed: every rectangle's place is
    // worked out from its parents' every frame.
    const RectTransform* Above() const;
    struct FoundAbove {
        const RectTransform* rect = nullptr;
        std::uint64_t treeVersion = 0;
    };

    glm::vec2 anchorMin_{0.5f};
    glm::vec2 anchorMax_{0.5f};
    glm::vec2 pivot_{0.5f};
    glm::vec2 anchoredPosition_{0};
    glm::vec2 sizeDelta_{100};
    float z_ = 0;
    glm::quat rotation_{1, 0, 0, 0};
    glm::vec3 euler_{0};
    glm::vec3 scale_{1};
    mutable FreshOnCopy<FoundAbove> above_;
};

}  // namespace engine
