#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Node.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"
#include "engine/ui/Selectable.h"

namespace engine {
namespace {

// Centres closer than this in height are one row.
constexpr float kRowTolerance = 8;
// How much being out of line counts against a candidate, against its distance along the direction.
constexpr float kOffLineWeight = 2;

glm::vec2 Unit(FocusNavigator::Direction direction) {
    switch (direction) {
        case FocusNavigator::Direction::Up:
            return {0, 1};
        case FocusNavigator::Direction::Down:
            return {0, -1};
        case FocusNavigator::Direction::Left:
            return {-1, 0};
        default:
            return {1, 0};
    }
}

}  // namespace

std::optional<glm::vec2> FocusNavigator::ScreenCentre(const Node& node) {
    const RectTransform* rect = RectTransform::Of(&node);
    glm::vec2 screen;
    if (!rect || !RectUtility::LocalToScreen(*rect, rect->GetRect().Center(), screen)) return std::nullopt;
    return screen;
}

std::vector<Node*> FocusNavigator::Reachable(const Node& root) {
    std::vector<Node*> nodes;
    const EventSystem& events = EventSystem::Current();
    for (Selectable* selectable : root.GetComponentsInChildren<Selectable>()) {
        Node* node = selectable->GetNode();
        if (selectable->IsActiveAndEnabled() && selectable->IsInteractable() && events.IsReachable(*node))
            nodes.push_back(node);
    }
    SortInReadingOrder(nodes);
    return nodes;
}

void FocusNavigator::SortInReadingOrder(std::vector<Node*>& nodes) {
    struct Placed {
        Node* node;
        glm::vec2 centre;
    };
    std::vector<Placed> placed;
    placed.reserve(nodes.size());
    for (Node* node : nodes) {
        if (auto centre = ScreenCentre(*node)) placed.push_back({node, *centre});
    }
    std::stable_sort(placed.begin(), placed.end(), [](const Placed& a, const Placed& b) {
        if (std::abs(a.centre.y - b.centre.y) > kRowTolerance) return a.centre.y > b.centre.y;
        return a.centre.x < b.centre.x;
    });
    nodes.clear();
    for (const Placed& entry : placed) nodes.push_back(entry.node);
}

Node* FocusNavigator::Next(const Node& from, Direction direction, const std::vector<Node*>& candidates) {
    const std::optional<glm::vec2> start = ScreenCentre(from);
    if (!start) return nullptr;
    const glm::vec2 along = Unit(direction);
    const glm::vec2 across{along.y, -along.x};
    Node* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (Node* candidate : candidates) {
        const std::optional<glm::vec2> centre = candidate == &from ? std::nullopt : ScreenCentre(*candidate);
        if (!centre) continue;
        const glm::vec2 offset = *centre - *start;
        const float ahead = glm::dot(offset, along);
        if (ahead < 1) continue;
        const float score = ahead + kOffLineWeight * std::abs(glm::dot(offset, across));
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

}  // namespace engine
