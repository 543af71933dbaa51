#pragma once

#include <map>
#include <optional>

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/platform/Input.h"
#include "engine/ui/PointerEventData.h"
#include "engine/ui/RenderList.h"

namespace engine {

class Node;
class Scene;

// Turns the frame's mouse and touches into pointer events on the interface: each pointer is raycast
// against the graphics drawn this frame, topmost first, and its target gets enter and exit, down, up and
// click, and the nearest drag handler above it the drag. It also keeps the selected node, which gets the
// keys and typed text. One process-wide instance, run once a frame by the engine after input.
class EventSystem {
public:
    static constexpr long long kMouseLeft = -1;
    static constexpr long long kMouseRight = -2;
    static constexpr long long kMouseMiddle = -3;
    // The focus's stand-in pointer, in the events its hover sends.
    static constexpr long long kFocusPointer = -4;
    static constexpr int kDefaultDragThreshold = 10;

    static EventSystem& Current();
    // Forgets every pointer and the selection, and restores the defaults.
    static void Reset();

    void Process(Scene& scene);

    // Pixels a pointer must move from its press before it drags (and no longer clicks).
    int DragThreshold() const { return dragThreshold_; }
    void SetDragThreshold(int pixels);

    Node* CurrentSelected() const { return selected_.Get(); }
    // Deselects the old node and selects the new one (null for none).
    void SetSelected(Node* node);

    // Whether any pointer (or this one) is over a raycast target.
    bool IsPointerOverGameObject() const;
    bool IsPointerOverGameObject(long long pointerId) const;
    // The topmost target under a pointer as of the last processing; the right and middle mouse buttons
    // share the mouse's.
    Node* CurrentHovered(long long pointerId) const;
    // A pointer's state, or null when it is not being tracked.
    const PointerEventData* Pointer(long long pointerId) const;

    // The topmost raycast target at a screen position in the graphics last processed.
    Node* Raycast(glm::vec2 screen) const;
    // Whether a tap at the node's centre would reach it, through whatever covers it.
    bool IsReachable(const Node& node) const;

    // The focus: a widget chosen by keys or a game controller instead of a pointer. It shows as a pointer's
    // hover would (the same enter and exit handlers), and the mouse's own hover steps aside until a
    // pointer is used again, which takes the focus away: the last one used shows. The focused widget is
    // also the selection, but for a text field, which is selected (and edited) only when submitted.
    // The focused widget; none when it is gone, though the focus still shows until a pointer is used.
    Node* Focused() const { return focus_.pointerEnter.Get(); }
    bool IsFocusShown() const { return focusShown_; }
    void SetFocus(Node* node);
    void ClearFocus();
    // A press of the focused widget, as Return on a selected one, if a tap could reach it now.
    bool SubmitFocus();

private:
    void ReleaseLostSelection();
    void ProcessTouches();
    void CancelVanishedTouches();
    void ProcessTouch(const Touch& touch);
    void ProcessMouse();
    void ProcessMouseAt(glm::vec2 position, std::optional<MouseButton> changed, bool down);
    void ProcessSelected();

    PointerEventData& PointerFor(long long pointerId, PointerButton button);
    void ProcessPointer(PointerEventData& data, glm::vec2 position, Node* hit, bool pressed, bool released,
                        bool tracksHover);
    void Press(PointerEventData& data, Node* hit);
    void Move(PointerEventData& data);
    void Release(PointerEventData& data, Node* hit);
    void CancelClick(PointerEventData& data);
    void UpdateHover(PointerEventData& data, Node* target);
    void DeselectIfOutside(Node* hit);
    Node* DragHandlerFor(Node* hit, const PointerEventData& data) const;
    void Scroll(PointerEventData& data, glm::vec2 delta);

    // Whether the mouse was moved or pressed this frame.
    static bool MouseUsed(const PointerEventData* mouse);

    RenderList list_;
    PointerEventData focus_;
    bool focusShown_ = false;
    std::map<long long, PointerEventData> pointers_;
    Ref<Node> selected_;
    bool selecting_ = false;
    int dragThreshold_ = kDefaultDragThreshold;
    Ref<Node> lastClickTarget_;
    double lastClickTime_ = -1;
    int lastClickCount_ = 0;
};

}  // namespace engine
