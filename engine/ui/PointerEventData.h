#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/core/Node.h"
#include "engine/core/Ref.h"

namespace engine {

enum class PointerButton { Left, Right, Middle };

// One pointer as the event system tracks it: a touch (its finger id, 0 or more) or a mouse button (-1
// left, -2 right, -3 middle). Positions are screen pixels from the bottom-left, as Input gives them.
struct PointerEventData {
    long long pointerId = -1;
    PointerButton button = PointerButton::Left;
    glm::vec2 position{0};
    glm::vec2 delta{0};  // since the last frame
    glm::vec2 pressPosition{0};
    glm::vec2 scrollDelta{0};  // wheel steps; y up is away from the user
    double pressTime = 0;      // engine time of the press, for long presses
    int clickCount = 0;        // 2 for a double click
    bool pressed = false;
    bool eligibleForClick = false;
    bool dragging = false;
    // A handler of initialize-potential-drag may clear this to start the drag at the first movement.
    bool useDragThreshold = true;

    Ref<Node> currentRaycast;   // the topmost target under the pointer this frame
    Ref<Node> pointerEnter;     // the target the pointer last entered
    Ref<Node> pointerPress;     // the node whose handler took the press
    Ref<Node> rawPointerPress;  // the target under the press
    Ref<Node> pointerDrag;      // the node whose handler takes the drag
    std::vector<Ref<Node>> hovered;

    bool IsTouch() const { return pointerId >= 0; }
};

}  // namespace engine
