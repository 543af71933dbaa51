#pragma once

#include <optional>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Node;
class Selectable;

// Where the focus goes: over every selectable widget that a tap could reach now (active, interactable
// and not covered), whatever screen shows it, so screens need no focus wiring of their own.
class FocusNavigator {
public:
    enum class Direction { Up, Down, Left, Right };

    // The selectable nodes under root that a tap could reach, in reading order: rows from the top of the
    // screen, each from the left.
    static std::vector<Node*> Reachable(const Node& root);
    // The same nodes sorted into reading order by where they are on the screen.
    static void SortInReadingOrder(std::vector<Node*>& nodes);
    // The nearest of the candidates in a direction from a node, favouring those in line with it; none
    // when nothing lies that way.
    static Node* Next(const Node& from, Direction direction, const std::vector<Node*>& candidates);
    // The next selectable that way in the scroll view holding the node, seen or not, scrolled into view;
    // none when there is none, or the node is in no scroll view that scrolls along the direction.
    static Node* NextInScrollView(const Node& from, Direction direction);
    // A node's centre on the screen, in pixels from the bottom-left.
    static std::optional<glm::vec2> ScreenCentre(const Node& node);
};

}  // namespace engine
