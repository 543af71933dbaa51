#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <unordered_map>
#include <vector>

#include <glm/glm.hpp>

#include "engine/render/DrawList.h"
#include "engine/render/Mesh.h"

struct SDL_Rect;
struct SDL_Renderer;
struct SDL_Vertex;
struct SDL_Texture;

namespace engine {

class RenderLayer;
class ScaledPictures;
class Texture;

// Draws a frame's list with SDL_RenderGeometry over the main camera's background: every item's meshes,
// faded by its alpha and clipped by its clip rectangle. Items may draw into a layer's picture, which a
// later item draws through its shape. A frame whose meshes, textures, places and clips are all those of
// the frame before is not drawn again: the output still holds it. Batches that land outside their clip
// and target, and those that opaque fills drawn later cover whole, are left out. The software renderer,
// whose output keeps its pixels, draws only the parts of a frame that changed.
class Renderer {
public:
    // Whole pixels of a target, from min up to max.
    struct Box {
        glm::ivec2 min{0}, max{0};
        bool Empty() const { return max.x <= min.x || max.y <= min.y; }
    };
    explicit Renderer(SDL_Renderer* renderer);
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    SDL_Renderer* Handle() const { return renderer_; }
    glm::ivec2 OutputSize() const;
    // Presenting waits for the display's refresh; false when the renderer cannot.
    bool SetVSync(bool enabled);

    // Returns whether it drew: false when the frame is the one the output already holds.
    bool Render(const DrawList& list);
    // The next frame is drawn whatever it holds (the output was lost, or must be fresh for reading).
    void Invalidate() { outputValid_ = false; }

    // The rectangles of the output the last frame drawn changed, when it drew only part of the frame;
    // empty when it drew the whole of it.
    const std::vector<SDL_Rect>& DamageLastFrame() const { return damage_; }
    long long FramesDrawnInPart() const { return framesDrawnInPart_; }

    // A rectangle of what was last drawn (SDL pixels, top-left origin), as a texture.
    std::shared_ptr<Texture> ReadPixels(int x, int y, int width, int height) const;
    std::shared_ptr<Texture> ReadScreen() const;
    bool SaveScreenshot(const std::filesystem::path& path) const;

    int DrawCallsLastFrame() const { return drawCalls_; }
    // Frames drawn, and frames left as they were since they had not changed.
    long long FramesDrawn() const { return framesDrawn_; }
    long long FramesUnchanged() const { return framesUnchanged_; }
    // Batches left out of the last frame drawn, since they would have shown nothing. Off, every batch is
    // drawn: the pictures must be the same either way.
    int BatchesLeftOutLastFrame() const { return batchesLeftOut_; }
    void SetLeavingOut(bool enabled) { leavingOut_ = enabled; }
    // The layer pictures kept for the next frame, and how many were ever made.
    std::size_t LayerTargetCount() const { return layers_.size(); }
    std::size_t LayerTargetsMade() const { return layerTargetsMade_; }

private:
    // A layer's picture as a texture: its area maps to the texture's top-left pixels.
    struct LayerTarget {
        SDL_Texture* texture = nullptr;
        glm::ivec2 capacity{0};
        bool drawnThisFrame = false;
        glm::ivec2 origin{0};
        glm::ivec2 size{0};
        std::size_t pass = 0;  // of the frame's passes over its damage, the one that drew it
    };
    // Where a batch's texture coordinates come from when it shows a layer's picture: its pixels.
    struct PictureSource {
        glm::vec2 shift;  // from the item's pixels to the picture's
        glm::vec2 size;   // of the area it holds
        glm::vec2 capacity;
    };

    // One item of a frame, with its batches (in the frame's batches) and what else decides its pixels.
    struct PreparedItem {
        DrawItem item;
        glm::ivec2 targetOrigin{0}, targetSize{0};
        glm::ivec2 pictureOrigin{0}, pictureSize{0};
        // The layers' ids: a frame kept is compared after its layers may have gone with their nodes.
        std::uint64_t targetId = 0, pictureId = 0;
        std::size_t firstBatch = 0, batchEnd = 0;
    };
    struct Frame {
        std::vector<PreparedItem> items;
        MeshBatches batches;
        // Per batch: its texture's pixel revision and filter, which change the pixels in place.
        std::vector<std::uint64_t> textureStates;
        glm::vec4 background{0};
        glm::ivec2 outputSize{0};
    };
    static Box Reach(const MeshBatch& batch, const PreparedItem& prepared, glm::ivec2 output);
    void Prepare(const DrawList& list, Frame& frame);
    static bool SameItem(const Frame& a, const PreparedItem& x, const Frame& b, const PreparedItem& y);
    static bool SameFrame(const Frame& a, const Frame& b);
    // The parts of the output that differ between the frame the output holds and this one, in damage_;
    // false when the whole frame is better drawn.
    bool FindDamage(const Frame& now, const Frame& before);
    // Grows the damage over what SDL would not draw the same when clipped by it (scaled copies,
    // triangles), so that drawing the damage alone gives the pixels of drawing the whole frame.
    void DamageWholeWhereInexact(const Frame& frame);
    bool DrawnExactlyWhenClipped(const MeshBatch& batch, const PreparedItem& prepared);
    void Execute(const Frame& frame);
    void ExecuteDamage(const Frame& frame);
    void BeginFrame(const Frame& frame);
    void EndFrame(bool wholeFrame);
    // Whether an item drawing into a layer's picture is drawn in this pass over the damage.
    bool LayerItemInPass(const PreparedItem& prepared) const;
    // Marks the output's batches that opaque fills drawn later cover whole: they would change no pixel
    // that is shown.
    void FindCovered(const Frame& frame);
    // The whole pixels an opaque flat rectangle replaces on the output, when the batch is one.
    static bool OpaqueFill(const MeshBatch& batch, const DrawItem& item, PixelRect& pixels);
    void Draw(const PreparedItem& prepared, const Frame& frame);
    void SetTarget(RenderLayer* layer);
    // The layer's target, made or grown to hold its area and cleared on its first use in a frame.
    LayerTarget* PrepareLayer(const RenderLayer& layer);
    void ReleaseUndrawnLayers();
    void Submit(const MeshBatch& batch, const DrawItem& item, SDL_Texture* texture,
                const PictureSource* picture);
    // The batch's corners in the target's pixels, into vertices_, with their bounds; false when all of
    // them are fully transparent.
    bool PlaceVertices(const MeshBatch& batch, const DrawItem& item, const PictureSource* picture,
                       glm::vec2& min, glm::vec2& max);
    // Whether pixels between these corners can land where the item draws: inside its clip and target.
    bool MayShow(glm::vec2 min, glm::vec2 max, const DrawItem& item) const;
    // Draws the planned copies: upright rectangles with whole-pixel texture areas, which the software
    // renderer draws far faster than triangles.
    void SubmitCopies(SDL_Texture* texture, const MeshBatch& batch);
    // The copies of the placed batch into copies_; false when any quad is not one.
    bool PlanCopies(SDL_Texture* texture, const MeshBatch& batch);
    // Whether the software renderer draws a copy of this texture to that size through a scaled picture.
    bool ScalesAhead(const MeshBatch& batch, glm::ivec2 size) const;
    // The scaled pictures of the planned copies that need them; the target stays.
    void ScaleCopies(SDL_Texture* texture, const MeshBatch& batch);
    void SubmitGeometry(SDL_Texture* texture, const MeshBatch& batch);
    // The batch's indices, with the triangles the software renderer would draw wrongly moved onto vertices
    // of their own (appended to vertices_), cut smaller where they must be.
    const std::vector<int>& SoftwareSafeIndices(SDL_Texture* texture, const std::vector<int>& indices);
    void AddApart(const std::array<SDL_Vertex, 3>& corners, glm::vec2 textureSize, glm::vec2 output,
                  int cuts);
    void ApplyClip(const DrawItem& item);

    SDL_Renderer* renderer_;
    // This frame and the last drawn one, in turn; scratch_ takes an item's batches as it builds them.
    std::array<Frame, 2> frames_;
    std::size_t current_ = 0;
    MeshBatches scratch_;
    bool outputValid_ = false;
    std::vector<Box> damageBoxes_;
    std::vector<SDL_Rect> damage_;
    // While a frame's damage is drawn: the rectangle of this pass, and which pass it is.
    const SDL_Rect* damageClip_ = nullptr;
    std::size_t pass_ = 0;
    std::vector<signed char> exactWhenClipped_;  // per batch of the frame: unknown (-1), no, yes
    long long framesDrawnInPart_ = 0;
    long long framesDrawn_ = 0;
    long long framesUnchanged_ = 0;
    bool leavingOut_ = true;
    int batchesLeftOut_ = 0;
    std::vector<SDL_Vertex> vertices_;
    std::vector<int> indices_;
    // SDL's software renderer, with its faults worked around.
    bool software_ = false;
    // A quad drawn as a copy: the texture's area in whole pixels, where it goes, and its tint.
    struct CopyCommand {
        int sourceX, sourceY, sourceWidth, sourceHeight;
        float x, y, width, height;
        unsigned char r, g, b, a;
        SDL_Texture* scaled = nullptr;  // the source area at the target's size, copied instead
    };
    // Where a copy goes in whole pixels.
    static SDL_Rect TargetOf(const CopyCommand& copy);
    void FillRect(const SDL_Rect& target, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    bool FillUniformCopy(const Texture& picture, const CopyCommand& copy, const SDL_Rect& target);
    std::vector<CopyCommand> copies_;
    std::unique_ptr<ScaledPictures> scaledPictures_;  // the software renderer's
    glm::ivec2 output_{0};                            // of the frame being drawn
    std::vector<bool> covered_;                       // per batch of the frame being drawn
    std::vector<PixelRect> coverers_;
    std::unordered_map<std::uint64_t, LayerTarget> layers_;
    RenderLayer* currentTarget_ = nullptr;  // null: the output
    bool targetKnown_ = false;
    std::size_t layerTargetsMade_ = 0;
    bool layerFailureLogged_ = false;
    glm::vec2 targetArea_{0};  // the size of what is drawn into: the output or a layer's area
    bool clipActive_ = false;
    glm::ivec4 currentClip_{0};  // x, y, width, height
    int drawCalls_ = 0;
};

}  // namespace engine
