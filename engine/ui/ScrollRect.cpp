/*
 * Moves a content rectangle within a viewport by changing its anchored position, through dragging,
 * the wheel, coasting or a normalized position. Drags are measured from where they began. Update
 * runs Coast, which tracks the drag's speed or else springs and slows the content, and then
 * NotifyIfMoved, which reports changes; Coast must come first, as it needs the earlier position
 * that NotifyIfMoved overwrites. The limits come from ContentBounds and ViewBounds, both in the
 * viewport's units, which OffsetToFit compares.
 */
#include "engine/ui/ScrollRect.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"

namespace engine {
namespace {

// Content closer than this to an edge counts as at the edge.
constexpr float kEdgeTolerance = 0.001f;
// Coasting slower than this (units per second) stops.
constexpr float kRestSpeed = 1;

// How far content dragged overStretch past an edge is drawn: less and less the further it goes, never
// more than the view's size.
float RubberDelta(float overStretch, float viewSize) {
    if (viewSize <= 0) return 0;
    // In a view of 200, a stretch of 100 gives 1 - 1 / 1.275, about 0.216 of the view, or 43
    // units.
    float magnitude = (1 - 1 / (std::abs(overStretch) * 0.55f / viewSize + 1)) * viewSize;
    return std::copysign(magnitude, overStretch);
}

// A critically damped spring towards target taking roughly smoothTime seconds; velocity carries over.
float SmoothDamp(float current, float target, float& velocity, float smoothTime, float deltaTime) {
    // An elasticity of 0 is allowed and would otherwise divide by zero.
    smoothTime = std::max(0.0001f, smoothTime);
    float omega = 2 / smoothTime;
    float x = omega * deltaTime;
    // A cheap approximation of exp(-x). From rest at 0 towards 30, with a smoothTime of 0.1 and a
    // frame of 0.02 seconds, x is 0.4, decay about 0.67 and the output about 1.85.
    float decay = 1 / (1 + x + 0.48f * x * x + 0.235f * x * x * x);
    float change = current - target;
    float temp = (velocity + omega * change) * deltaTime;
    velocity = (velocity - omega * temp) * decay;
    float output = target + (change + temp) * decay;
    // Never overshoot.
    if ((target - current > 0) == (output > target)) {
        output = target;
        velocity = 0;
    }
    return output;
}

}  // namespace

RectTransform* ScrollRect::Viewport() const {
    if (auto* viewport = viewport_.Get()) return viewport;
    return RectTransform::Of(GetNode());
}

void ScrollRect::SetContent(RectTransform* content) {
    content_ = content;
}

void ScrollRect::SetViewport(RectTransform* viewport) {
    viewport_ = viewport;
}

void ScrollRect::SetElasticity(float seconds) {
    elasticity_ = std::max(0.0f, seconds);
}

void ScrollRect::SetDecelerationRate(float rate) {
    // Above 1 coasting would speed up, and a negative base could make pow in Coast return NaN.
    decelerationRate_ = std::clamp(rate, 0.0f, 1.0f);
}

ScrollRect::Bounds ScrollRect::ViewBounds() const {
    RectTransform* viewport = Viewport();
    if (!viewport) return {};
    RectTransform::Rect rect = viewport->GetRect();
    return {rect.min, rect.Max()};
}

ScrollRect::Bounds ScrollRect::ContentBounds() const {
    RectTransform* content = content_.Get();
    RectTransform* viewport = Viewport();
    if (!content || !viewport) return {};
    glm::mat4 toView = glm::inverse(viewport->WorldMatrix()) * content->WorldMatrix();
    RectTransform::Rect rect = content->GetRect();
    glm::vec2 max = rect.Max();
    const glm::vec2 corners[4] = {rect.min, {rect.min.x, max.y}, max, {max.x, rect.min.y}};
    Bounds bounds{glm::vec2(1e30f), glm::vec2(-1e30f)};
    for (glm::vec2 corner : corners) {
        glm::vec2 point(toView * glm::vec4(corner, 0, 1));
        bounds.min = glm::min(bounds.min, point);
        bounds.max = glm::max(bounds.max, point);
    }
    glm::vec2 viewSize = ViewBounds().Size();
    glm::vec2 size = bounds.Size();
    glm::vec2 centre = (bounds.min + bounds.max) * 0.5f;
    for (int axis = 0; axis < 2; ++axis) {
        float excess = viewSize[axis] - size[axis];
        if (excess <= 0) continue;
        // Grown about the pivot, so small content has a definite resting place. Content from 0 to
        // 100 with pivot 0 in a view 300 wide counts as 0 to 300 and stays at the left; pivot 1
        // would give -200 to 100.
        centre[axis] -= excess * (content->Pivot()[axis] - 0.5f);
        size[axis] = viewSize[axis];
    }
    return {centre - size * 0.5f, centre + size * 0.5f};
}

// delta lets callers test a move before making it. ContentBounds has filled small content out to
// the view, so an axis has a gap at one end at most. In a view from 0 to 100, content that would
// span 10 to 310 gives -10.
glm::vec2 ScrollRect::OffsetToFit(glm::vec2 delta) const {
    glm::vec2 offset(0);
    if (movementType_ == MovementType::Unrestricted) return offset;
    Bounds content = ContentBounds();
    Bounds view = ViewBounds();
    content.min += delta;
    content.max += delta;
    if (horizontal_) {
        if (content.min.x > view.min.x + kEdgeTolerance)
            offset.x = view.min.x - content.min.x;
        else if (content.max.x < view.max.x - kEdgeTolerance)
            offset.x = view.max.x - content.max.x;
    }
    if (vertical_) {
        if (content.max.y < view.max.y - kEdgeTolerance)
            offset.y = view.max.y - content.max.y;
        else if (content.min.y > view.min.y + kEdgeTolerance)
            offset.y = view.min.y - content.min.y;
    }
    return offset;
}

glm::vec2 ScrollRect::NormalizedPosition() const {
    return {NormalizedAlong(0), NormalizedAlong(1)};
}

void ScrollRect::SetNormalizedPosition(glm::vec2 position) {
    SetNormalizedAlong(0, position.x);
    SetNormalizedAlong(1, position.y);
}

float ScrollRect::NormalizedAlong(int axis) const {
    Bounds content = ContentBounds();
    Bounds view = ViewBounds();
    float hidden = content.Size()[axis] - view.Size()[axis];
    // With nothing hidden there is no range to divide by: the answer is 1 when the content starts
    // below the view's low edge, otherwise 0.
    if (hidden <= kEdgeTolerance) return view.min[axis] > content.min[axis] + kEdgeTolerance ? 1.0f : 0.0f;
    // Content from -150 to 250 in a view from 0 to 100 hides 300 and gives 150 / 300, or 0.5.
    return (view.min[axis] - content.min[axis]) / hidden;
}

void ScrollRect::SetNormalizedAlong(int axis, float value) {
    RectTransform* content = content_.Get();
    if (!content) return;
    Bounds bounds = ContentBounds();
    Bounds view = ViewBounds();
    float hidden = bounds.Size()[axis] - view.Size()[axis];
    // The reverse of NormalizedAlong. With 300 hidden and the view starting at 0, a value of 0.5
    // puts the content's low edge at -150. Values outside 0 to 1 are not clamped and lead past the
    // edges.
    float delta = view.min[axis] - value * hidden - bounds.min[axis];
    if (std::abs(delta) <= 0.01f) return;
    glm::vec2 position = content->AnchoredPosition();
    position[axis] += delta;
    content->SetAnchoredPosition(position);
    // Otherwise coasting would carry the content away from the place just set.
    velocity_[axis] = 0;
}

void ScrollRect::SetContentPosition(glm::vec2 position) {
    RectTransform* content = content_.Get();
    if (!content) return;
    glm::vec2 current = content->AnchoredPosition();
    if (!horizontal_) position.x = current.x;
    if (!vertical_) position.y = current.y;
    if (position != current) content->SetAnchoredPosition(position);
}

bool ScrollRect::LocalCursor(const PointerEventData& data, glm::vec2& local) const {
    RectTransform* viewport = Viewport();
    return viewport && RectUtility::ScreenToLocal(*viewport, data.position, local);
}

bool ScrollRect::IsDriving(const PointerEventData& data) const {
    // dragPointer_ keeps its value after release, so dragging_ has to be tested as well.
    return dragging_ && data.pointerId == dragPointer_;
}

bool ScrollRect::AcceptsDrag(const PointerEventData& data) const {
    return data.button == PointerButton::Left;
}

void ScrollRect::OnInitializePotentialDrag(PointerEventData& data) {
    // A finger put on coasting content stops it.
    if (data.button == PointerButton::Left) StopMovement();
}

void ScrollRect::OnBeginDrag(PointerEventData& data) {
    // Only the first finger drags; others join in only once it lifts.
    if (data.button != PointerButton::Left || dragging_ || !content_) return;
    // Without a point in the viewport no drag begins, and contentStart_ and dragPointer_ stay as
    // they were.
    if (!LocalCursor(data, pointerStart_)) return;
    contentStart_ = content_->AnchoredPosition();
    dragPointer_ = data.pointerId;
    dragging_ = true;
}

void ScrollRect::OnDrag(PointerEventData& data) {
    RectTransform* content = content_.Get();
    glm::vec2 local;
    if (!IsDriving(data) || !content || !LocalCursor(data, local)) return;
    // Worked out afresh from the drag's start, so rounding does not build up over many events.
    glm::vec2 position = contentStart_ + (local - pointerStart_);
    glm::vec2 offset = OffsetToFit(position - content->AnchoredPosition());
    position += offset;
    if (movementType_ == MovementType::Elastic) {
        glm::vec2 viewSize = ViewBounds().Size();
        for (int axis = 0; axis < 2; ++axis) {
            // position is at the edge by now and is let back out by the damped amount. Dragged 100
            // past the edge of a 200 view, offset is -100 and the content ends up 43 past it.
            if (offset[axis] != 0) position[axis] -= RubberDelta(offset[axis], viewSize[axis]);
        }
    }
    SetContentPosition(position);
}

void ScrollRect::OnEndDrag(PointerEventData& data) {
    if (IsDriving(data)) dragging_ = false;
}

void ScrollRect::OnScroll(PointerEventData& data) {
    RectTransform* content = content_.Get();
    if (!content) return;
    glm::vec2 wheel = data.scrollDelta;
    // The wheel turned away from the user shows what lies above (or, in a sideways view, before).
    glm::vec2 delta(-wheel.x, -wheel.y);
    if (!horizontal_) delta.x = 0;
    // In a view that only goes sideways a plain wheel drives x: wheel (0, 1) gives delta (1, 0).
    if (!vertical_) delta = {std::abs(wheel.y) > std::abs(wheel.x) ? wheel.y : -wheel.x, 0};
    glm::vec2 current = content->AnchoredPosition();
    glm::vec2 position = current + delta * scrollSensitivity_;
    if (movementType_ == MovementType::Clamped) position += OffsetToFit(position - current);
    SetContentPosition(position);
    // Stays set through the next Update, where Coast chooses its spring by it.
    scrolling_ = true;
}

void ScrollRect::OnEnable() {
    // Taken now so that the first Update reports only what changed since enabling.
    if (auto* content = content_.Get()) previousPosition_ = content->AnchoredPosition();
    previousView_ = ViewBounds();
    previousContent_ = ContentBounds();
}

void ScrollRect::OnDisable() {
    dragging_ = false;
    scrolling_ = false;
    StopMovement();
}

void ScrollRect::Update() {
    // Coast and NotifyIfMoved use the content unchecked and rely on this test.
    if (!content_) return;
    Coast(Time::deltaTime());
    NotifyIfMoved();
    scrolling_ = false;
}

void ScrollRect::Coast(float deltaTime) {
    // The drag speed below divides by the frame time.
    if (deltaTime <= 0) return;
    RectTransform* content = content_.Get();
    glm::vec2 current = content->AnchoredPosition();
    // OnDrag places the content, so only its speed is taken here. Ten units in 0.02 seconds is 500
    // per second; mixed in at a weight of 0.2, it raises a velocity of 0 to 100.
    if (dragging_) {
        // The speed the finger gives, smoothed over a few frames, for the coasting after release.
        if (inertia_)
            velocity_ = glm::mix(velocity_, (current - previousPosition_) / deltaTime,
                                 std::min(1.0f, deltaTime * 10));
        return;
    }
    glm::vec2 offset = OffsetToFit(glm::vec2(0));
    if (offset == glm::vec2(0) && velocity_ == glm::vec2(0)) return;
    glm::vec2 position = current;
    const bool enabled[2] = {horizontal_, vertical_};
    for (int axis = 0; axis < 2; ++axis) {
        if (enabled[axis] && movementType_ == MovementType::Elastic && offset[axis] != 0) {
            float speed = velocity_[axis];
            // A wheel step past the edge springs back more gently than a fling.
            float smoothTime = scrolling_ ? elasticity_ * 3 : elasticity_;
            // The target is the place where the content just meets the edge. speed goes in and
            // comes back changed, so a fling runs on into the spring.
            position[axis] =
                SmoothDamp(position[axis], position[axis] + offset[axis], speed, smoothTime, deltaTime);
            velocity_[axis] = std::abs(speed) < kRestSpeed ? 0 : speed;
        } else if (enabled[axis] && inertia_) {
            // Raising the rate to the frame time makes the loss independent of the frame rate: at
            // 0.135, 1000 units per second fall to 135 after one second, in however many frames.
            velocity_[axis] *= std::pow(decelerationRate_, deltaTime);
            if (std::abs(velocity_[axis]) < kRestSpeed) velocity_[axis] = 0;
            position[axis] += velocity_[axis] * deltaTime;
        } else {
            velocity_[axis] = 0;
        }
    }
    if (movementType_ == MovementType::Clamped) {
        // The move is corrected before it is made, and an axis stopped at its edge loses its speed
        // so that it does not keep pushing.
        glm::vec2 clamp = OffsetToFit(position - current);
        position += clamp;
        for (int axis = 0; axis < 2; ++axis) {
            if (clamp[axis] != 0) velocity_[axis] = 0;
        }
    }
    SetContentPosition(position);
}

void ScrollRect::NotifyIfMoved() {
    glm::vec2 position = content_->AnchoredPosition();
    Bounds view = ViewBounds();
    Bounds content = ContentBounds();
    // Resizing the view or the content counts too, as it can change the normalized position while
    // the content stands still.
    if (position == previousPosition_ && view == previousView_ && content == previousContent_) return;
    previousPosition_ = position;
    previousView_ = view;
    previousContent_ = content;
    // The new state is stored before this call, so if a listener moves the content, the next
    // Update sees that as a fresh change.
    onValueChanged.Invoke(NormalizedPosition());
}

void ScrollRect::RemapReferences(const CloneMap& map) {
    content_ = map.Remap(content_);
    viewport_ = map.Remap(viewport_);
}

void ScrollRect::ReadProperties(const PropertyReader& reader) {
    if (Node* node = reader.NodeRef("content")) SetContent(RectTransform::Of(node));
    if (Node* node = reader.NodeRef("viewport")) SetViewport(RectTransform::Of(node));
    SetHorizontal(reader.Bool("horizontal", horizontal_));
    SetVertical(reader.Bool("vertical", vertical_));
    // The names must stay in the enum's order, because the chosen index is cast straight to
    // MovementType.
    SetMovement(static_cast<MovementType>(reader.Choice(
        "movementType", {"unrestricted", "elastic", "clamped"}, static_cast<int>(movementType_))));
    SetElasticity(reader.Float("elasticity", elasticity_));
    SetInertia(reader.Bool("inertia", inertia_));
    SetDecelerationRate(reader.Float("decelerationRate", decelerationRate_));
    SetScrollSensitivity(reader.Float("scrollSensitivity", scrollSensitivity_));
}

}  // namespace engine
