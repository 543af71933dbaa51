#pragma once

#include <cstdint>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/DrawList.h"

namespace engine {

class Graphic;
class Node;
class Scene;
class Camera;
class Canvas;
class CanvasGroup;
class RectMask;
class RectTransform;
class RoundedMask;

// One graphic as the frame draws it, in draw order.
struct RenderItem {
    Graphic* graphic;
    glm::mat4 toPixels;  // from the node's units to SDL pixels
    PixelRect clip;
    bool clipped;
    float alpha;        // product of the canvas groups above
    bool interactable;  // every canvas group above is interactable
    bool blocksRaycasts;
};

// The visible graphics of a scene in draw order: canvases by sorting order (at the same order world
// canvases, seen through the camera, under overlay canvases); within a canvas, depth first with later
// siblings on top. Pointer raycasts walk the graphics backwards; the renderer draws the list forwards,
// where the children of a rounded mask go into the mask's layer, drawn through the mask after them.
class RenderList : public DrawList {
public:
    void Build(const Scene& scene, const Camera* camera, glm::vec2 screenSize);
    const std::vector<RenderItem>& Items() const { return items_; }
    std::size_t DrawCount() const override { return draws_.size(); }
    DrawItem DrawAt(std::size_t index) const override { return draws_[index]; }

    // Where a canvas's own units land in SDL pixels.
    static glm::mat4 CanvasBase(const Canvas& canvas, const Camera* camera, glm::vec2 screenSize);

private:
    // A node of a canvas's tree with what the walk reads of it, in depth-first order: found again only
    // when a tree changed, so that a frame looks no component up by its type.
    struct Entry {
        const Node* node;
        RectTransform* rect;
        CanvasGroup* group;
        RectMask* mask;
        RoundedMask* rounded;
        std::uint32_t firstGraphic;  // in graphics_
        std::uint32_t graphicEnd;
        std::uint32_t end;  // the entry after this node's subtree
    };
    struct CanvasTree {
        Canvas* canvas;
        RectTransform* parentRect;  // what places a nested canvas; null for none
        std::uint32_t entry;
        std::uint32_t treeOrder;
    };
    struct Walk {
        glm::mat4 toPixels;
        PixelRect clip;
        bool clipped;
        float alpha;
        bool interactable;
        bool blocksRaycasts;
        // Where the walk draws: a layer (null: the output), faded by drawAlpha, the alpha of the canvas
        // groups since that layer; nothing when drawn is false (a mask off the screen).
        RenderLayer* target;
        float drawAlpha;
        bool drawn;
    };
    void FindTrees(const Scene& scene);
    void CollectCanvases(const Node& node);
    std::uint32_t AddEntries(const Node& node);
    void Visit(std::uint32_t index, Walk walk);
    // The walk of a rounded mask's children, into its layer placed over the mask's pixels.
    Walk IntoLayer(const Walk& walk, RenderLayer& layer, const PixelRect& bounds) const;

    std::vector<RenderItem> items_;
    std::vector<DrawItem> draws_;
    glm::vec2 screenSize_{0};
    std::vector<CanvasTree> canvases_;
    std::vector<Entry> entries_;
    std::vector<Graphic*> graphics_;
    const Node* foundUnder_ = nullptr;
    std::uint64_t foundAt_ = 0;
};

}  // namespace engine
