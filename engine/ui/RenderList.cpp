/*
 * Flattens a scene's canvases into lists in drawing order. FindTrees lays the node trees out in
 * canvases_, entries_ and graphics_, and does so again only when the root or the tree version
 * differs. Build then sorts the canvases and sends Visit down each with a Walk, which gathers
 * transform, clip, fade and pointer flags. Visit fills items_ and draws_ together; they part ways
 * at rounded masks, whose children are drawn into a layer.
 */
#include "engine/ui/RenderList.h"

#include <algorithm>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RoundedMask.h"

namespace engine {
namespace {

// The upright box around the transformed corners. A square 10 pixels wide turned by 45 degrees
// gives a box about 14.1 wide, so a turned mask clips to that box and not to its slanted edges.
PixelRect PixelBounds(const glm::mat4& toPixels, const RectTransform::Rect& rect) {
    glm::vec2 max = rect.Max();
    const glm::vec2 corners[4] = {rect.min, {rect.min.x, max.y}, max, {max.x, rect.min.y}};
    PixelRect bounds{glm::vec2(1e9f), glm::vec2(-1e9f)};
    for (auto corner : corners) {
        glm::vec2 pixel(toPixels * glm::vec4(corner, 0, 1));
        bounds.min = glm::min(bounds.min, pixel);
        bounds.max = glm::max(bounds.max, pixel);
    }
    return bounds;
}

}  // namespace

glm::mat4 RenderList::CanvasBase(const Canvas& canvas, const Camera* camera, glm::vec2 screenSize) {
    if (canvas.GetMode() == Canvas::Mode::World && camera) return camera->WorldToPixels(screenSize);
    // The width alone sets the scale; the origin sits mid-screen and y is flipped to point up. On
    // a screen twice the design width, (10, 10) lands 20 pixels right of the centre and 20 above
    // it.
    float scale = screenSize.x / Screen::kDesignWidth;
    glm::mat4 matrix = glm::translate(glm::mat4(1), glm::vec3(screenSize * 0.5f, 0));
    return glm::scale(matrix, glm::vec3(scale, -scale, 1));
}

void RenderList::CollectCanvases(const Node& node) {
    for (const auto& child : node.Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        // The search stops at a canvas: one nested inside it gets a plain entry from AddEntries
        // and draws with it.
        if (auto* canvas = child->GetComponent<Canvas>()) {
            RectTransform* parentRect =
                child->Parent() ? child->Parent()->GetComponentInParent<RectTransform>() : nullptr;
            const auto order = static_cast<std::uint32_t>(canvases_.size());
            canvases_.push_back({canvas, parentRect, AddEntries(*child), order});
        } else {
            CollectCanvases(*child);
        }
    }
}

// Depth-first order lets a walk pass over a subtree by jumping to its end: a node at 0 with two
// leaf children gives the ends 3, 2 and 3. Inactive nodes are entered too, as Visit tests for them
// every frame.
std::uint32_t RenderList::AddEntries(const Node& node) {
    const auto index = static_cast<std::uint32_t>(entries_.size());
    const auto firstGraphic = static_cast<std::uint32_t>(graphics_.size());
    for (const auto& component : node.Components()) {
        if (auto* graphic = dynamic_cast<Graphic*>(component.get())) graphics_.push_back(graphic);
    }
    entries_.push_back({&node, node.GetComponent<RectTransform>(), node.GetComponent<CanvasGroup>(),
                        node.GetComponent<RectMask>(), node.GetComponent<RoundedMask>(), firstGraphic,
                        static_cast<std::uint32_t>(graphics_.size()), 0});
    for (const auto& child : node.Children()) AddEntries(*child);
    // Set through the index, because the recursion may have moved the vector's storage and left a
    // reference dangling.
    entries_[index].end = static_cast<std::uint32_t>(entries_.size());
    return index;
}

void RenderList::FindTrees(const Scene& scene) {
    if (foundUnder_ == scene.Root() && foundAt_ == Node::TreeVersion()) return;
    canvases_.clear();
    entries_.clear();
    graphics_.clear();
    CollectCanvases(*scene.Root());
    foundUnder_ = scene.Root();
    foundAt_ = Node::TreeVersion();
}

void RenderList::Build(const Scene& scene, const Camera* camera, glm::vec2 screenSize) {
    items_.clear();
    draws_.clear();
    screenSize_ = screenSize;
    FindTrees(scene);
    // By sorting order; at the same order a world canvas goes under an overlay, then in tree order. A
    // world canvas may so still draw above overlays (the pointer cursors, which must zoom with the world,
    // do). Sorting orders may change without the tree changing, so the canvases are sorted every frame.
    std::sort(canvases_.begin(), canvases_.end(), [](const CanvasTree& a, const CanvasTree& b) {
        if (a.canvas->SortingOrder() != b.canvas->SortingOrder())
            return a.canvas->SortingOrder() < b.canvas->SortingOrder();
        const bool aWorld = a.canvas->GetMode() == Canvas::Mode::World;
        const bool bWorld = b.canvas->GetMode() == Canvas::Mode::World;
        if (aWorld != bWorld) return aWorld;
        // canvases_ may still hold the last frame's order and std::sort is not stable, so tree
        // order has to be compared outright.
        return a.treeOrder < b.treeOrder;
    });
    for (const CanvasTree& tree : canvases_) {
        glm::mat4 base = CanvasBase(*tree.canvas, camera, screenSize);
        // The canvas node's parents still place a world canvas.
        if (tree.parentRect) base *= tree.parentRect->WorldMatrix();
        Visit(tree.entry, {base, {}, false, 1, true, true, nullptr, 1, true});
    }
}

RenderList::Walk RenderList::IntoLayer(const Walk& walk, RenderLayer& layer, const PixelRect& bounds) const {
    // The smooth edge reaches a pixel past the rectangle; the layer needs no more than the screen shows.
    PixelRect area{bounds.min - 1.0f, bounds.max + 1.0f};
    if (walk.clipped) area = area.Intersect(walk.clip);
    area = area.Intersect({glm::vec2(0), screenSize_});
    // Rounded outwards to whole pixels: 10.4 to 20.2 becomes 10 to 21, a layer 11 wide.
    const glm::ivec2 origin(glm::floor(area.min)), end(glm::ceil(area.max));
    layer.Place(origin, glm::max(end - origin, glm::ivec2(0)));
    Walk inner = walk;
    inner.clip = walk.clip.Intersect(bounds);
    inner.clipped = true;
    inner.target = &layer;
    // Groups above the mask fade the finished layer once, not each child. With 0.5 above and 0.8
    // inside, a child enters the layer at 0.8 and the layer is drawn at 0.5, while the child's
    // item keeps the product, 0.4.
    inner.drawAlpha = 1;
    // A layer that would not be seen drops its children's draws, but their items are still
    // recorded.
    inner.drawn = walk.drawn && walk.drawAlpha > 0 && !area.Empty();
    return inner;
}

void RenderList::Visit(std::uint32_t index, Walk walk) {
    const Entry& entry = entries_[index];
    const Node& node = *entry.node;
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    RectTransform* rect = entry.rect && !entry.rect->IsDestroyed() ? entry.rect : nullptr;
    // walk is a copy, so changes reach the node's descendants but not its siblings.
    if (rect) walk.toPixels *= rect->LocalMatrix();

    if (CanvasGroup* group = entry.group; group && !group->IsDestroyed()) {
        if (group->IgnoreParentGroups()) {
            walk.alpha = 1, walk.interactable = true, walk.blocksRaycasts = true, walk.drawAlpha = 1;
        }
        walk.alpha *= group->Alpha();
        walk.drawAlpha *= group->Alpha();
        walk.interactable = walk.interactable && group->Interactable();
        walk.blocksRaycasts = walk.blocksRaycasts && group->BlocksRaycasts();
    }
    // The node's own graphics come before its masks take effect, so those masks do not clip them.
    for (std::uint32_t at = entry.firstGraphic; at < entry.graphicEnd; ++at) {
        Graphic* graphic = graphics_[at];
        if (graphic->Enabled() && !graphic->IsDestroyed()) {
            items_.push_back({graphic, walk.toPixels, walk.clip, walk.clipped, walk.alpha, walk.interactable,
                              walk.blocksRaycasts});
            if (walk.drawn)
                draws_.push_back(
                    {graphic, walk.toPixels, walk.clip, walk.clipped, walk.drawAlpha, walk.target, nullptr});
        }
    }
    if (RectMask* mask = entry.mask; mask && !mask->IsDestroyed() && mask->Enabled() && rect) {
        walk.clip = walk.clip.Intersect(PixelBounds(walk.toPixels, rect->GetRect()));
        walk.clipped = true;
    }
    RoundedMask* rounded = entry.rounded;
    if (!rounded || rounded->IsDestroyed() || !rounded->Enabled() || !rect) {
        for (std::uint32_t child = index + 1; child < entry.end; child = entries_[child].end)
            Visit(child, walk);
        return;
    }
    const Walk inner = IntoLayer(walk, rounded->Layer(), PixelBounds(walk.toPixels, rect->GetRect()));
    for (std::uint32_t child = index + 1; child < entry.end; child = entries_[child].end) Visit(child, inner);
    // The children's draws have to fill the layer first. The outer walk is used here, so the layer
    // gets the clip, target and fade that apply around the mask.
    if (inner.drawn)
        draws_.push_back({rounded, walk.toPixels, walk.clip, walk.clipped, walk.drawAlpha, walk.target,
                          &rounded->Layer()});
}

}  // namespace engine
