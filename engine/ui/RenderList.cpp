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
    float scale = screenSize.x / Screen::kDesignWidth;
    glm::mat4 matrix = glm::translate(glm::mat4(1), glm::vec3(screenSize * 0.5f, 0));
    return glm::scale(matrix, glm::vec3(scale, -scale, 1));
}

void RenderList::CollectCanvases(const Node& node, std::vector<Canvas*>& canvases) {
    for (const auto& child : node.Children()) {
        if (!child->ActiveSelf() || child->IsDestroyed()) continue;
        if (auto* canvas = child->GetComponent<Canvas>()) {
            canvases.push_back(canvas);
        } else {
            CollectCanvases(*child, canvases);
        }
    }
}

void RenderList::Build(const Scene& scene, const Camera* camera, glm::vec2 screenSize) {
    items_.clear();
    draws_.clear();
    canvases_.clear();
    screenSize_ = screenSize;
    CollectCanvases(*scene.Root(), canvases_);
    // By sorting order; at the same order a world canvas goes under an overlay. A world canvas may so
    // still draw above overlays (the pointer cursors, which must zoom with the world, do).
    std::stable_sort(canvases_.begin(), canvases_.end(), [](const Canvas* a, const Canvas* b) {
        if (a->SortingOrder() != b->SortingOrder()) return a->SortingOrder() < b->SortingOrder();
        bool aWorld = a->GetMode() == Canvas::Mode::World, bWorld = b->GetMode() == Canvas::Mode::World;
        return aWorld && !bWorld;
    });
    for (const Canvas* canvas : canvases_) {
        const Node& node = *canvas->GetNode();
        glm::mat4 base = CanvasBase(*canvas, camera, screenSize);
        // The canvas node's parents still place a world canvas.
        if (node.Parent()) {
            if (auto* parentRect = node.Parent()->GetComponentInParent<RectTransform>())
                base *= parentRect->WorldMatrix();
        }
        Visit(node, {base, {}, false, 1, true, true, nullptr, 1, true});
    }
}

RenderList::Walk RenderList::IntoLayer(const Walk& walk, RenderLayer& layer, const PixelRect& bounds) const {
    // The smooth edge reaches a pixel past the rectangle; the layer needs no more than the screen shows.
    PixelRect area{bounds.min - 1.0f, bounds.max + 1.0f};
    if (walk.clipped) area = area.Intersect(walk.clip);
    area = area.Intersect({glm::vec2(0), screenSize_});
    const glm::ivec2 origin(glm::floor(area.min)), end(glm::ceil(area.max));
    layer.Place(origin, glm::max(end - origin, glm::ivec2(0)));
    Walk inner = walk;
    inner.clip = walk.clip.Intersect(bounds);
    inner.clipped = true;
    inner.target = &layer;
    inner.drawAlpha = 1;
    inner.drawn = walk.drawn && walk.drawAlpha > 0 && !area.Empty();
    return inner;
}

void RenderList::Visit(const Node& node, Walk walk) {
    if (!node.ActiveSelf() || node.IsDestroyed()) return;
    auto* rect = node.GetComponent<RectTransform>();
    if (rect) walk.toPixels *= rect->LocalMatrix();

    if (auto* group = node.GetComponent<CanvasGroup>()) {
        if (group->IgnoreParentGroups()) {
            walk.alpha = 1, walk.interactable = true, walk.blocksRaycasts = true, walk.drawAlpha = 1;
        }
        walk.alpha *= group->Alpha();
        walk.drawAlpha *= group->Alpha();
        walk.interactable = walk.interactable && group->Interactable();
        walk.blocksRaycasts = walk.blocksRaycasts && group->BlocksRaycasts();
    }
    for (const auto& component : node.Components()) {
        auto* graphic = dynamic_cast<Graphic*>(component.get());
        if (graphic && graphic->Enabled() && !graphic->IsDestroyed()) {
            items_.push_back({graphic, walk.toPixels, walk.clip, walk.clipped, walk.alpha, walk.interactable,
                              walk.blocksRaycasts});
            if (walk.drawn)
                draws_.push_back(
                    {graphic, walk.toPixels, walk.clip, walk.clipped, walk.drawAlpha, walk.target, nullptr});
        }
    }
    if (auto* mask = node.GetComponent<RectMask>(); mask && mask->Enabled() && rect) {
        walk.clip = walk.clip.Intersect(PixelBounds(walk.toPixels, rect->GetRect()));
        walk.clipped = true;
    }
    auto* rounded = node.GetComponent<RoundedMask>();
    if (!rounded || !rounded->Enabled() || !rect) {
        for (const auto& child : node.Children()) Visit(*child, walk);
        return;
    }
    const Walk inner = IntoLayer(walk, rounded->Layer(), PixelBounds(walk.toPixels, rect->GetRect()));
    for (const auto& child : node.Children()) Visit(*child, inner);
    if (inner.drawn)
        draws_.push_back({rounded, walk.toPixels, walk.clip, walk.clipped, walk.drawAlpha, walk.target,
                          &rounded->Layer()});
}

}  // namespace engine
