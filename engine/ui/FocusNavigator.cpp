/*
 * Picks the widget that directional input should focus next, working from where widgets lie on the
 * screen. Reachable gathers and sorts the candidates, and Next scores a list of them by distance
 * and alignment. NextInScrollView builds its own list from a scroll view's content, lets Next
 * choose, then shifts the content so that the chosen node shows. Positions are compared through
 * ScreenCentre, so nodes under different parents can be measured against each other.
 */
#include "engine/ui/FocusNavigator.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "engine/core/Node.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectUtility.h"
#include "engine/ui/ScrollRect.h"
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

bool Scrolls(const ScrollRect& scroll, FocusNavigator::Direction direction) {
    const bool vertical =
        direction == FocusNavigator::Direction::Up || direction == FocusNavigator::Direction::Down;
    return vertical ? scroll.Vertical() : scroll.Horizontal();
}

// Moves the content by what the node's rectangle reaches past the viewport's, in the viewport's units.
void ScrollIntoView(const ScrollRect& scroll, const Node& node) {
    RectTransform* content = scroll.Content();
    const RectTransform* viewport = scroll.Viewport();
    const RectTransform* rect = RectTransform::Of(&node);
    // The shift is worked out in the viewport's units but added to the content's anchored
    // position, so the content must be the viewport's direct child for the two to agree.
    if (!content || !viewport || !rect || content->GetNode()->Parent() != viewport->GetNode()) return;
    glm::vec2 corners[2];
    const RectTransform::Rect area = rect->GetRect();
    const glm::vec2 local[2] = {area.min, area.Max()};
    for (int i = 0; i < 2; ++i) {
        glm::vec2 screen;
        if (!RectUtility::LocalToScreen(*rect, local[i], screen) ||
            !RectUtility::ScreenToLocal(*viewport, screen, corners[i]))
            return;
    }
    // A rotated or mirrored node can swap its corners on the way through the screen, so they are
    // ordered again.
    const glm::vec2 low = glm::min(corners[0], corners[1]), high = glm::max(corners[0], corners[1]);
    const RectTransform::Rect view = viewport->GetRect();
    glm::vec2 shift{0};
    for (int axis = 0; axis < 2; ++axis) {
        if (low[axis] < view.min[axis]) shift[axis] = view.min[axis] - low[axis];
        // With a view from 0 to 100, a node from 120 to 150 gives a shift of -50. A node
        // overhanging both ends keeps this second shift, which lines up its top or right edge.
        if (high[axis] > view.Max()[axis]) shift[axis] = view.Max()[axis] - high[axis];
    }
    if (!scroll.Horizontal()) shift.x = 0;
    if (!scroll.Vertical()) shift.y = 0;
    content->SetAnchoredPosition(content->AnchoredPosition() + shift);
}

}  // namespace

Node* FocusNavigator::NextInScrollView(const Node& from, Direction direction) {
    for (const Node* above = from.Parent(); above; above = above->Parent()) {
        ScrollRect* scroll = above->GetComponent<ScrollRect>();
        // A scroll view that cannot move this way is passed over for one further out, so a
        // horizontal list inside a vertical page leaves up and down to the page.
        if (!scroll || !scroll->IsActiveAndEnabled() || !Scrolls(*scroll, direction) || !scroll->Content())
            continue;
        std::vector<Node*> inside;
        // Unlike Reachable, this does not ask the event system, so widgets scrolled out of sight
        // count too.
        for (Selectable* selectable : scroll->Content()->GetNode()->GetComponentsInChildren<Selectable>()) {
            if (selectable->IsActiveAndEnabled() && selectable->IsInteractable())
                inside.push_back(selectable->GetNode());
        }
        Node* next = Next(from, direction, inside);
        // The search ends at the first suitable view, even when nothing lies that way in it.
        if (!next) return nullptr;
        scroll->StopMovement();
        ScrollIntoView(*scroll, *next);
        return next;
    }
    return nullptr;
}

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
        // A node without a screen centre is dropped, so the list can come back shorter.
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
        // Skips nodes that are behind, level or less than a pixel ahead.
        if (ahead < 1) continue;
        // A node 100 ahead and in line scores 100, while one 50 ahead but 30 to the side scores 50
        // + 2 * 30 = 110 and loses.
        const float score = ahead + kOffLineWeight * std::abs(glm::dot(offset, across));
        // Strict, so on a tie the earlier candidate stays.
        if (score < bestScore) {
            bestScore = score;
            best = candidate;
        }
    }
    return best;
}

}  // namespace engine
