/*
 * Works out where a rectangle lies from its anchors, pivot and offsets, resolving them only when
 * asked. GetRect gives the extent around the pivot and LocalPosition puts that pivot in the
 * parent; both depend on ParentRect, which climbs to the nearest rectangle above. LocalMatrix
 * combines position, rotation and scale, and WorldMatrix chains these up to the root. Setters that
 * take a size or a local position convert it back to offsets against the parent's present
 * rectangle.
 */
#include "engine/ui/RectTransform.h"

#include <glm/gtc/matrix_transform.hpp>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Node.h"

namespace engine {

RectTransform* RectTransform::Of(const Node* node) {
    return node ? node->GetComponent<RectTransform>() : nullptr;
}

const RectTransform* RectTransform::Above() const {
    // A cached null counts as an answer too, so a root climbs its ancestors only once per tree
    // version.
    if (above_.treeVersion == Node::TreeVersion()) return above_.rect;
    above_.rect = nullptr;
    const Node* node = GetNode();
    for (const Node* parent = node ? node->Parent() : nullptr; parent && !above_.rect;
         parent = parent->Parent())
        above_.rect = Of(parent);
    above_.treeVersion = Node::TreeVersion();
    return above_.rect;
}

RectTransform::Rect RectTransform::ParentRect() const {
    // A node without a rectangle passes its parent's through.
    const RectTransform* above = Above();
    return above ? above->GetRect() : Rect{};
}

// The point anchoredPosition is measured from: a parent spanning -100 to 100 with anchors 0 and 1
// and pivot 0.25 gives -50. Changing the pivot therefore also shifts this point when the anchors
// differ.
glm::vec2 RectTransform::AnchorReference() const {
    Rect parent = ParentRect();
    glm::vec2 low = parent.min + parent.size * anchorMin_;
    glm::vec2 high = parent.min + parent.size * anchorMax_;
    return glm::mix(low, high, pivot_);
}

// Insets of 10 left and 30 right with pivot 0.5 give sizeDelta -40 and position -10, so in a
// parent from -100 to 100 the rectangle covers -90 to 70. Set the pivot beforehand, since the
// position is computed from it.
void RectTransform::Stretch(glm::vec4 insets) {
    anchorMin_ = glm::vec2(0);
    anchorMax_ = glm::vec2(1);
    sizeDelta_ = glm::vec2(-(insets.x + insets.z), -(insets.y + insets.w));
    // With a stretched rectangle, the pivot's share of the insets decides where it sits.
    anchoredPosition_ = glm::vec2(insets.x * (1 - pivot_.x) - insets.z * pivot_.x,
                                  insets.y * (1 - pivot_.y) - insets.w * pivot_.y);
}

void RectTransform::Place(glm::vec2 anchor, glm::vec2 size, glm::vec2 position, glm::vec2 pivot) {
    anchorMin_ = anchorMax_ = anchor;
    sizeDelta_ = size;
    anchoredPosition_ = position;
    pivot_ = pivot;
}

RectTransform::Rect RectTransform::GetRect() const {
    Rect parent = ParentRect();
    glm::vec2 size = parent.size * (anchorMax_ - anchorMin_) + sizeDelta_;
    return {-pivot_ * size, size};
}

// Solves GetRect's size formula for sizeDelta: 150 wide in a 200-wide parent with anchors 0 and 1
// stores -50. The size still follows the parent afterwards, reaching 250 if that grows to 300.
void RectTransform::SetSize(glm::vec2 size) {
    Rect parent = ParentRect();
    sizeDelta_ = size - parent.size * (anchorMax_ - anchorMin_);
}

void RectTransform::SetSizeAlongAxis(int axis, float size) {
    Rect parent = ParentRect();
    sizeDelta_[axis] = size - parent.size[axis] * (anchorMax_[axis] - anchorMin_[axis]);
}

glm::vec3 RectTransform::LocalPosition() const {
    return glm::vec3(AnchorReference() + anchoredPosition_, z_);
}

void RectTransform::SetLocalPosition(glm::vec3 position) {
    anchoredPosition_ = glm::vec2(position) - AnchorReference();
    z_ = position.z;
}

void RectTransform::SetLocalRotation(glm::quat rotation) {
    rotation_ = rotation;
    euler_ = glm::degrees(glm::eulerAngles(rotation));
}

void RectTransform::SetLocalEulerAngles(glm::vec3 degrees) {
    euler_ = degrees;
    // Z, then X, then Y, as game engines apply Euler angles.
    glm::vec3 radians = glm::radians(degrees);
    rotation_ = glm::angleAxis(radians.y, glm::vec3(0, 1, 0)) *
                glm::angleAxis(radians.x, glm::vec3(1, 0, 0)) * glm::angleAxis(radians.z, glm::vec3(0, 0, 1));
}

glm::mat4 RectTransform::LocalMatrix() const {
    glm::mat4 matrix = glm::translate(glm::mat4(1), LocalPosition());
    matrix *= glm::mat4_cast(rotation_);
    // Scale applies to a point first, then rotation, then translation; the local origin is the
    // pivot, so turning and scaling leave it in place.
    return glm::scale(matrix, scale_);
}

glm::mat4 RectTransform::WorldMatrix() const {
    glm::mat4 matrix = LocalMatrix();
    const Node* node = GetNode();
    for (const Node* parent = node ? node->Parent() : nullptr; parent; parent = parent->Parent()) {
        // Parents go on the left, as their transform applies after the child's; nodes without a
        // rectangle add nothing.
        if (auto* rect = Of(parent)) matrix = rect->LocalMatrix() * matrix;
    }
    return matrix;
}

std::array<glm::vec3, 4> RectTransform::WorldCorners() const {
    Rect rect = GetRect();
    glm::mat4 world = WorldMatrix();
    auto at = [&](float x, float y) { return glm::vec3(world * glm::vec4(x, y, 0, 1)); };
    glm::vec2 max = rect.Max();
    return {at(rect.min.x, rect.min.y), at(rect.min.x, max.y), at(max.x, max.y), at(max.x, rect.min.y)};
}

glm::vec3 RectTransform::WorldPosition() const {
    return glm::vec3(WorldMatrix()[3]);
}

void RectTransform::ReadProperties(const PropertyReader& reader) {
    // "anchor" sets both anchors at once, "stretch" fills the parent less insets and "size" is the size
    // whatever the anchors; each overrides the plain settings read before it.
    if (reader.Has("anchor"))
        SetAnchors(reader.Vec2("anchor", anchorMin_), reader.Vec2("anchor", anchorMax_));
    SetAnchorMin(reader.Vec2("anchorMin", anchorMin_));
    SetAnchorMax(reader.Vec2("anchorMax", anchorMax_));
    SetPivot(reader.Vec2("pivot", pivot_));
    SetAnchoredPosition(reader.Vec2("anchoredPosition", anchoredPosition_));
    SetSizeDelta(reader.Vec2("sizeDelta", sizeDelta_));
    if (reader.Has("stretch")) {
        // A wrong value reads as each fallback in turn (logged once) and stretches nothing.
        glm::vec4 insets = reader.Vec4("stretch", glm::vec4(0));
        if (insets == reader.Vec4("stretch", glm::vec4(1))) Stretch(insets);
    }
    if (reader.Has("size")) SetSize(reader.Vec2("size", Size()));
    // Skipped when absent, since setting the angles would rebuild rotation_ from euler_.
    if (reader.Has("localEulerAngles")) SetLocalEulerAngles(reader.Vec3("localEulerAngles", euler_));
    SetLocalScale(reader.Vec3("localScale", scale_));
}

}  // namespace engine
