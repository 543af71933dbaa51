/*
 * Turns each frame's touch, mouse and key input into handler calls on UI nodes. Process rebuilds
 * the list of drawn graphics, and each touch or mouse event is raycast against it and passed to
 * ProcessPointer, which runs hover, press, drag and release in turn. What a pointer is doing is
 * kept between frames in its entry in pointers_, one per touch and one per mouse button. Apart
 * from the pointers there is one selected node, which receives the keys, and a focus that hovers a
 * node through a pointer of its own until the mouse or a touch is used.
 */
#include "engine/ui/EventSystem.h"

#include <SDL_keycode.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"

namespace engine {
namespace {

// Two clicks on one target closer than this make a double click.
constexpr double kDoubleClickSeconds = 0.3;

bool IsAlive(const Ref<Node>& ref) {
    return ref.Get() != nullptr;
}

}  // namespace

EventSystem& EventSystem::Current() {
    static EventSystem instance;
    return instance;
}

// Assigns over the one instance, so references from Current stay valid. Selection, pointers and
// focus are dropped without any deselect, exit or release calls.
void EventSystem::Reset() {
    Current() = EventSystem();
}

// Negative values count as 0, with which Move treats any travel at all as a drag.
void EventSystem::SetDragThreshold(int pixels) {
    dragThreshold_ = std::max(0, pixels);
}

// Handlers run from here may not change the selection again; selecting_ makes such calls a logged
// no-op. The new node is stored before OnDeselect runs, so the old node's handlers already see it
// as selected.
void EventSystem::SetSelected(Node* node) {
    if (selecting_) {
        Log::Warning("A selection change was asked for while one was running; it is ignored");
        return;
    }
    if (node == selected_.Get()) return;
    selecting_ = true;
    Node* old = selected_.Get();
    selected_ = node;
    ExecuteEvents::Execute<DeselectHandler>(old, [](DeselectHandler& handler) { handler.OnDeselect(); });
    ExecuteEvents::Execute<SelectHandler>(node, [](SelectHandler& handler) { handler.OnSelect(); });
    selecting_ = false;
}

bool EventSystem::IsPointerOverGameObject() const {
    return std::any_of(pointers_.begin(), pointers_.end(),
                       [](const auto& entry) { return IsAlive(entry.second.currentRaycast); });
}

bool EventSystem::IsPointerOverGameObject(long long pointerId) const {
    return CurrentHovered(pointerId) != nullptr;
}

Node* EventSystem::CurrentHovered(long long pointerId) const {
    // The mouse buttons share one cursor, so the left button's pointer answers for all three.
    if (pointerId == kMouseRight || pointerId == kMouseMiddle) pointerId = kMouseLeft;
    const PointerEventData* data = Pointer(pointerId);
    return data ? data->currentRaycast.Get() : nullptr;
}

// The result points into pointers_ and must not be kept, since a touch's entry is erased when the
// touch ends.
const PointerEventData* EventSystem::Pointer(long long pointerId) const {
    auto it = pointers_.find(pointerId);
    return it == pointers_.end() ? nullptr : &it->second;
}

// Walks the draw list backwards, so the topmost graphic wins, whether or not it handles anything;
// callers look further up the hierarchy themselves. Destroyed and inactive nodes are tested here
// because handlers may have changed them since the list was built.
Node* EventSystem::Raycast(glm::vec2 screen) const {
    glm::vec2 pixels = RectUtility::ScreenToPixels(screen);
    const auto& items = list_.Items();
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const Graphic* graphic = it->graphic;
        if (!it->blocksRaycasts || !graphic->RaycastTarget() || graphic->IsDestroyed()) continue;
        if (it->clipped && !it->clip.Contains(pixels)) continue;
        glm::vec2 local;
        if (!RectUtility::PixelsToLocal(it->toPixels, pixels, local)) continue;
        Node* node = graphic->GetNode();
        if (node->ActiveInHierarchy() && graphic->HitTest(local)) return node;
    }
    return nullptr;
}

// Tests only the centre of the rectangle. A hit on a descendant counts, so a button's label does
// not hide the button, while a popup drawn over that point does.
bool EventSystem::IsReachable(const Node& node) const {
    const RectTransform* rect = RectTransform::Of(&node);
    glm::vec2 screen;
    if (!rect || !node.ActiveInHierarchy() ||
        !RectUtility::LocalToScreen(*rect, rect->GetRect().Center(), screen))
        return false;
    for (Node* hit = Raycast(screen); hit; hit = hit->Parent()) {
        if (hit == &node) return true;
    }
    return false;
}

void EventSystem::SetFocus(Node* node) {
    if (!node) {
        ClearFocus();
        return;
    }
    // The mouse gives up its hover first, so that it and the focus do not highlight two nodes at
    // once. The count check avoids creating an entry.
    if (PointerEventData* mouse = pointers_.count(kMouseLeft) ? &pointers_[kMouseLeft] : nullptr)
        UpdateHover(*mouse, nullptr);
    Node* old = Focused();
    if (old && old == selected_.Get()) SetSelected(nullptr);
    focus_.pointerId = kFocusPointer;
    focusShown_ = true;
    UpdateHover(focus_, node);
    // Selecting a text field would start editing it, so focusing one only hovers it and leaves
    // that to SubmitFocus.
    if (!node->GetComponent<InputField>()) SetSelected(node);
}

void EventSystem::ClearFocus() {
    if (!focusShown_) return;
    focusShown_ = false;
    Node* old = Focused();
    // Only a selection that belongs to the focus is dropped; another selected node stays selected.
    if (old && old == selected_.Get()) SetSelected(nullptr);
    UpdateHover(focus_, nullptr);
}

// Returns false when there is no focus or something covers it. For a text field the first submit
// only selects it; OnSubmit reaches it on the next one.
bool EventSystem::SubmitFocus() {
    Node* node = Focused();
    if (!node || !IsReachable(*node)) return false;
    if (node != selected_.Get()) {
        SetSelected(node);
        // Selecting a text field starts its editing, which is what submitting it asks for.
        if (node->GetComponent<InputField>()) return true;
    }
    ExecuteEvents::Execute<SubmitHandler>(node, [](SubmitHandler& h) { h.OnSubmit(); });
    return true;
}

// A move event that reports the position already known does not count, so it cannot take the focus
// away. Without a known mouse pointer, any event counts.
bool EventSystem::MouseUsed(const PointerEventData* mouse) {
    for (const MouseEvent& event : Input::MouseEvents()) {
        if (event.kind != MouseEvent::Kind::Move || !mouse || event.position != mouse->position) return true;
    }
    return Input::MouseScrollDelta() != glm::vec2(0);
}

void EventSystem::Process(Scene& scene) {
    // Built now rather than taken from the last drawing, so a popup opened since then already takes input.
    list_.Build(scene, Camera::Main(), Screen::Size());
    ReleaseLostSelection();
    // This has to come before the pointers are processed, because ProcessMouseAt tracks hover only
    // while the focus is not shown.
    if (IsFocusShown() && (MouseUsed(Pointer(kMouseLeft)) || !Input::TouchEvents().empty())) ClearFocus();
    ProcessTouches();
    ProcessMouse();
    ProcessSelected();
}

void EventSystem::ReleaseLostSelection() {
    Node* selected = selected_.Get();
    if (selected && !selected->ActiveInHierarchy()) SetSelected(nullptr);
}

PointerEventData& EventSystem::PointerFor(long long pointerId, PointerButton button) {
    // The id and button are set only on creation; later calls return the entry with its press and
    // drag state intact.
    auto [it, added] = pointers_.try_emplace(pointerId);
    if (added) {
        it->second.pointerId = pointerId;
        it->second.button = button;
    }
    return it->second;
}

void EventSystem::ProcessTouches() {
    CancelVanishedTouches();
    // Each phase is handled where and in the order it happened, so a tap within one frame still taps.
    const auto& events = Input::TouchEvents();
    for (const Touch& event : events) ProcessTouch(event);
    // A touch that stays put is raycast again: what lies under it may have moved.
    for (const Touch& touch : Input::Touches()) {
        bool handled = std::any_of(events.begin(), events.end(),
                                   [&](const Touch& event) { return event.id == touch.id; });
        if (!handled) ProcessTouch(touch);
    }
}

// Touches that vanished without ending (input was reset) are cancelled.
void EventSystem::CancelVanishedTouches() {
    const auto& touches = Input::Touches();
    std::vector<long long> vanished;
    for (auto& [id, data] : pointers_) {
        bool present = std::any_of(touches.begin(), touches.end(),
                                   [pointer = id](const Touch& touch) { return touch.id == pointer; });
        // Gathered first and erased afterwards, as erasing inside the loop would invalidate its
        // iterator.
        if (data.IsTouch() && !present) vanished.push_back(id);
    }
    for (long long id : vanished) {
        PointerEventData& data = pointers_[id];
        // Release then still sends the pointer up and the end of a drag, but no click.
        data.eligibleForClick = false;
        Release(data, nullptr);
        UpdateHover(data, nullptr);
        pointers_.erase(id);
    }
}

void EventSystem::ProcessTouch(const Touch& touch) {
    bool known = pointers_.count(touch.id) > 0;
    PointerEventData& data = PointerFor(touch.id, PointerButton::Left);
    bool ended = touch.phase == Touch::Phase::Ended || touch.phase == Touch::Phase::Canceled;
    // A touch first seen already moving or ending (its start was lost to a reset) still presses.
    bool pressed = touch.phase == Touch::Phase::Began || !data.pressed;
    // Makes a new touch start with a delta of zero instead of a jump from the default position.
    if (!known) data.position = touch.position;
    Node* hit = Raycast(touch.position);
    if (touch.phase == Touch::Phase::Canceled) {
        ProcessPointer(data, touch.position, hit, pressed, false, true);
        // This sends the pointer up and clears the press target, so Release does not send it
        // again. A target that also takes the drag is kept and gets its pointer up from Release.
        CancelClick(data);
        Release(data, hit);
    } else {
        ProcessPointer(data, touch.position, hit, pressed, ended, true);
    }
    if (ended) {
        UpdateHover(data, nullptr);
        pointers_.erase(touch.id);
    }
}

void EventSystem::ProcessMouse() {
    if (!Input::MousePresent()) return;
    const auto& events = Input::MouseEvents();
    // Presses and releases are handled where and in the order they happened; with none, the mouse is
    // raycast where it rests, since what lies under it may have moved.
    if (events.empty()) ProcessMouseAt(Input::MousePosition(), std::nullopt, false);
    for (const MouseEvent& event : events) {
        if (event.kind == MouseEvent::Kind::Move)
            ProcessMouseAt(event.position, std::nullopt, false);
        else
            ProcessMouseAt(event.position, event.button, event.kind == MouseEvent::Kind::Press);
    }
    // Runs after the events, so the wheel goes to what lies under the mouse's final position.
    if (glm::vec2 wheel = Input::MouseScrollDelta(); wheel != glm::vec2(0))
        Scroll(pointers_[kMouseLeft], wheel);
}

// One raycast serves all three button pointers. Each is moved, but only the button in changed is
// pressed or released: a right press leaves the left pointer just moving and hovering.
void EventSystem::ProcessMouseAt(glm::vec2 position, std::optional<MouseButton> changed, bool down) {
    Node* hit = Raycast(position);
    struct ButtonPointer {
        long long id;
        MouseButton mouse;
        PointerButton button;
    };
    const ButtonPointer buttons[] = {{kMouseLeft, MouseButton::Left, PointerButton::Left},
                                     {kMouseRight, MouseButton::Right, PointerButton::Right},
                                     {kMouseMiddle, MouseButton::Middle, PointerButton::Middle}};
    for (const auto& button : buttons) {
        PointerEventData& data = PointerFor(button.id, button.button);
        bool thisButton = changed && *changed == button.mouse;
        // Hover follows the mouse itself, which the left button's pointer stands for, unless the focus
        // shows instead.
        ProcessPointer(data, position, hit, thisButton && down, thisButton && !down,
                       button.id == kMouseLeft && !IsFocusShown());
    }
}

// The order matters: position and delta are read by the later steps, entering precedes pressing,
// and the last motion reaches a drag before Release ends it. With both pressed and released set, a
// whole tap happens in one call.
void EventSystem::ProcessPointer(PointerEventData& data, glm::vec2 position, Node* hit, bool pressed,
                                 bool released, bool tracksHover) {
    data.delta = position - data.position;
    data.position = position;
    data.currentRaycast = hit;
    if (tracksHover) UpdateHover(data, hit);
    if (pressed) Press(data, hit);
    Move(data);
    if (released) Release(data, hit);
}

// A press on the selected node or inside it keeps the selection, unless a nearer select handler
// lies between; a press on empty space clears it.
void EventSystem::DeselectIfOutside(Node* hit) {
    Node* selectable = ExecuteEvents::GetEventHandler<SelectHandler>(hit);
    if (selectable != selected_.Get()) SetSelected(nullptr);
}

// Finds the nearest drag handler that accepts this drag. A node that refuses is passed over and
// the search resumes at its parent; on a node with several handlers, one acceptance is enough.
Node* EventSystem::DragHandlerFor(Node* hit, const PointerEventData& data) const {
    for (Node* node = hit; node; node = node->Parent()) {
        Node* candidate = ExecuteEvents::GetEventHandler<DragHandler>(node);
        if (!candidate) return nullptr;
        bool accepts = false;
        ExecuteEvents::Execute<DragHandler>(
            candidate, [&](DragHandler& handler) { accepts = accepts || handler.AcceptsDrag(data); });
        if (accepts) return candidate;
        node = candidate;
    }
    return nullptr;
}

void EventSystem::Press(PointerEventData& data, Node* hit) {
    data.pressed = true;
    data.eligibleForClick = true;
    data.dragging = false;
    data.useDragThreshold = true;
    // Keeps the motion that led up to the press from starting a drag in the Move that follows.
    data.delta = glm::vec2(0);
    data.pressPosition = data.position;
    data.pressTime = Time::time();
    data.rawPointerPress = hit;

    // Done before the pointer down, so that a selection made by OnPointerDown is not cleared
    // again.
    DeselectIfOutside(hit);
    Node* pressed = ExecuteEvents::ExecuteHierarchy<PointerDownHandler>(
        hit, [&](PointerDownHandler& h) { h.OnPointerDown(data); });
    // A node that handles clicks but not presses still becomes the press target, or Release would
    // never click it.
    if (!pressed) pressed = ExecuteEvents::GetEventHandler<PointerClickHandler>(hit);

    // Time is measured from the release that made the last click to this press. Quick presses on
    // one target count 1, 2, 3 and so on.
    bool repeat =
        pressed && pressed == lastClickTarget_.Get() && Time::time() - lastClickTime_ < kDoubleClickSeconds;
    data.clickCount = repeat ? lastClickCount_ + 1 : 1;
    data.pointerPress = pressed;

    data.pointerDrag = DragHandlerFor(hit, data);
    // The handler can clear useDragThreshold here, before Move reads it.
    ExecuteEvents::Execute<InitializePotentialDragHandler>(
        data.pointerDrag.Get(),
        [&](InitializePotentialDragHandler& h) { h.OnInitializePotentialDrag(data); });
}

void EventSystem::CancelClick(PointerEventData& data) {
    // Move calls this on every step past the threshold; the flag lets only the first one of a
    // press through.
    if (!data.eligibleForClick) return;
    data.eligibleForClick = false;
    // A press that can no longer click lets go of its target, unless that target takes the drag too.
    Node* pressed = data.pointerPress.Get();
    if (pressed && pressed != data.pointerDrag.Get()) {
        ExecuteEvents::Execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(data); });
        data.pointerPress = nullptr;
    }
}

void EventSystem::Move(PointerEventData& data) {
    if (!data.pressed) return;
    glm::vec2 travel = data.position - data.pressPosition;
    float threshold = static_cast<float>(dragThreshold_);
    // Squared lengths are compared: with a threshold of 10, a travel of (6, 8) gives 100 and
    // counts. The zero test matters when the threshold is 0.
    bool beyondThreshold = glm::dot(travel, travel) >= threshold * threshold && travel != glm::vec2(0);
    if (beyondThreshold) CancelClick(data);

    Node* dragTarget = data.pointerDrag.Get();
    if (!dragTarget) return;
    bool moved = data.delta != glm::vec2(0);
    // Without the threshold any motion starts the drag, yet the press can still click until it
    // passes the threshold.
    if (!data.dragging && (beyondThreshold || (!data.useDragThreshold && moved))) {
        ExecuteEvents::Execute<BeginDragHandler>(dragTarget,
                                                 [&](BeginDragHandler& h) { h.OnBeginDrag(data); });
        data.dragging = true;
        moved = true;
    }
    if (data.dragging && moved)
        ExecuteEvents::Execute<DragHandler>(dragTarget, [&](DragHandler& h) { h.OnDrag(data); });
}

// Sends the pointer up, then the click, then the end of the drag, and clears the press state last
// so that handlers can still read it. A click needs the press target to be the click handler found
// under the release point too.
void EventSystem::Release(PointerEventData& data, Node* hit) {
    if (!data.pressed) return;
    Node* pressed = data.pointerPress.Get();
    ExecuteEvents::Execute<PointerUpHandler>(pressed, [&](PointerUpHandler& h) { h.OnPointerUp(data); });
    Node* clickTarget = ExecuteEvents::GetEventHandler<PointerClickHandler>(hit);
    if (pressed && pressed == clickTarget && data.eligibleForClick) {
        lastClickTarget_ = pressed;
        lastClickTime_ = Time::time();
        lastClickCount_ = data.clickCount;
        ExecuteEvents::Execute<PointerClickHandler>(pressed,
                                                    [&](PointerClickHandler& h) { h.OnPointerClick(data); });
    }
    if (data.dragging)
        ExecuteEvents::Execute<EndDragHandler>(data.pointerDrag.Get(),
                                               [&](EndDragHandler& h) { h.OnEndDrag(data); });
    data.pressed = false;
    data.eligibleForClick = false;
    data.dragging = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    data.pointerDrag = nullptr;
}

void EventSystem::UpdateHover(PointerEventData& data, Node* target) {
    // A null target is not cut short, since the nodes hovered before still need their exits.
    if (target && target == data.pointerEnter.Get()) return;
    // The target and every node above it are hovered; what left that chain gets an exit, what joined it an
    // enter, both from the deepest node up.
    std::vector<Ref<Node>> chain;
    for (Node* node = target; node; node = node->Parent()) chain.emplace_back(node);
    auto contains = [](const std::vector<Ref<Node>>& nodes, Node* node) {
        return std::any_of(nodes.begin(), nodes.end(),
                           [&](const Ref<Node>& ref) { return ref.Get() == node; });
    };
    auto previous = std::move(data.hovered);
    // Stored before any handler runs, so handlers see the new state. Moving from a button's label
    // to its icon sends an exit to the label and an enter to the icon, and nothing to the button.
    // The Refs let nodes destroyed by a handler be skipped.
    data.hovered = chain;
    data.pointerEnter = target;
    for (const auto& ref : previous) {
        Node* node = ref.Get();
        if (node && !contains(chain, node))
            ExecuteEvents::Execute<PointerExitHandler>(node,
                                                       [&](PointerExitHandler& h) { h.OnPointerExit(data); });
    }
    for (const auto& ref : chain) {
        Node* node = ref.Get();
        if (node && !contains(previous, node))
            ExecuteEvents::Execute<PointerEnterHandler>(
                node, [&](PointerEnterHandler& h) { h.OnPointerEnter(data); });
    }
}

void EventSystem::Scroll(PointerEventData& data, glm::vec2 delta) {
    data.scrollDelta = delta;
    ExecuteEvents::ExecuteHierarchy<ScrollHandler>(data.currentRaycast.Get(),
                                                   [&](ScrollHandler& h) { h.OnScroll(data); });
}

void EventSystem::ProcessSelected() {
    Node* selected = selected_.Get();
    if (!selected) return;
    // Handlers may change the selection, so the steps below read selected_ afresh instead of
    // reusing the local pointer.
    ExecuteEvents::Execute<UpdateSelectedHandler>(selected,
                                                  [](UpdateSelectedHandler& h) { h.OnUpdateSelected(); });
    const bool enter = Input::GetKeyDown(SDLK_RETURN) || Input::GetKeyDown(SDLK_KP_ENTER);
    // The focus is pressed only where a tap could reach it.
    if (enter && focusShown_ && selected_.Get() == Focused())
        SubmitFocus();
    else if (enter)
        ExecuteEvents::Execute<SubmitHandler>(selected_.Get(), [](SubmitHandler& h) { h.OnSubmit(); });
    // The Android back button cancels just as Escape does.
    if (Input::GetKeyDown(SDLK_ESCAPE) || Input::GetKeyDown(SDLK_AC_BACK))
        ExecuteEvents::Execute<CancelHandler>(selected_.Get(), [](CancelHandler& h) { h.OnCancel(); });
}

}  // namespace engine
