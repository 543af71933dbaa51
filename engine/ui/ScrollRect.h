#pragma once

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/UiEvent.h"

namespace engine {

class RectTransform;

// A view onto content larger than itself: dragged with a finger or the mouse, carried on by inertia
// after release, held inside its viewport elastically or strictly, and scrolled by the mouse wheel.
// Positions are the content's anchored position, in the viewport's units.
class ScrollRect : public ComponentOf<ScrollRect, Behaviour>,
                   public InitializePotentialDragHandler,
                   public BeginDragHandler,
                   public DragHandler,
                   public EndDragHandler,
                   public ScrollHandler {
public:
    static constexpr const char* kTypeName = "ScrollRect";
    // Unrestricted lets the content go anywhere; Elastic lets it past the edges and springs it back;
    // Clamped stops it at the edges.
    enum class MovementType { Unrestricted, Elastic, Clamped };

    // The normalized position after every movement.
    UiEvent<glm::vec2> onValueChanged;

    RectTransform* Content() const { return content_.Get(); }
    void SetContent(RectTransform* content);
    // The visible area; the scroll view's own rectangle when none is set.
    RectTransform* Viewport() const;
    void SetViewport(RectTransform* viewport);

    bool Horizontal() const { return horizontal_; }
    void SetHorizontal(bool value) { horizontal_ = value; }
    bool Vertical() const { return vertical_; }
    void SetVertical(bool value) { vertical_ = value; }
    MovementType Movement() const { return movementType_; }
    void SetMovement(MovementType type) { movementType_ = type; }
    // Seconds the spring back from past an edge roughly takes.
    float Elasticity() const { return elasticity_; }
    void SetElasticity(float seconds);
    bool Inertia() const { return inertia_; }
    void SetInertia(bool value) { inertia_ = value; }
    // The share of its speed the content keeps after one second of coasting.
    float DecelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float rate);
    // Units moved per wheel step.
    float ScrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float units) { scrollSensitivity_ = units; }

    // Units per second.
    glm::vec2 Velocity() const { return velocity_; }
    void SetVelocity(glm::vec2 velocity) { velocity_ = velocity; }
    void StopMovement() { velocity_ = glm::vec2(0); }
    bool IsDragging() const { return dragging_; }

    // 0 shows the left or bottom end of the content, 1 the right or top end.
    glm::vec2 NormalizedPosition() const;
    void SetNormalizedPosition(glm::vec2 position);
    float HorizontalNormalizedPosition() const { return NormalizedAlong(0); }
    void SetHorizontalNormalizedPosition(float value) { SetNormalizedAlong(0, value); }
    float VerticalNormalizedPosition() const { return NormalizedAlong(1); }
    void SetVerticalNormalizedPosition(float value) { SetNormalizedAlong(1, value); }

    void OnInitializePotentialDrag(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnScroll(PointerEventData& data) override;
    bool AcceptsDrag(const PointerEventData& data) const override;

    void RemapReferences(const CloneMap& map) override;
    void ReadProperties(const PropertyReader& reader) override;

protected:
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    struct Bounds {
        glm::vec2 min{0};
        glm::vec2 max{0};
        glm::vec2 Size() const { return max - min; }
        bool operator==(const Bounds&) const = default;
    };
    // The viewport's rectangle, and the content's in the viewport's units; content smaller than the view
    // counts as filling it, keeping its place by its pivot.
    Bounds ViewBounds() const;
    Bounds ContentBounds() const;
    // How far the content, moved by delta, would have to move back to sit inside the view.
    glm::vec2 OffsetToFit(glm::vec2 delta) const;
    float NormalizedAlong(int axis) const;
    void SetNormalizedAlong(int axis, float value);
    void SetContentPosition(glm::vec2 position);
    bool LocalCursor(const PointerEventData& data, glm::vec2& local) const;
    bool IsDriving(const PointerEventData& data) const;
    void Coast(float deltaTime);
    void NotifyIfMoved();

    Ref<RectTransform> content_;
    Ref<RectTransform> viewport_;
    bool horizontal_ = true;
    bool vertical_ = true;
    MovementType movementType_ = MovementType::Elastic;
    float elasticity_ = 0.1f;
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 60;

    // Runtime state.
    glm::vec2 velocity_{0};
    bool dragging_ = false;
    bool scrolling_ = false;
    long long dragPointer_ = 0;
    glm::vec2 pointerStart_{0};
    glm::vec2 contentStart_{0};
    glm::vec2 previousPosition_{0};
    Bounds previousView_;
    Bounds previousContent_;
};

}  // namespace engine
