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
class Texture;

// Draws a frame's list with SDL_RenderGeometry over the main camera's background: every item's meshes,
// faded by its alpha and clipped by its clip rectangle. Items may draw into a layer's picture, which a
// later item draws through its shape. A frame whose meshes, textures, places and clips are all those of
// the frame before is not drawn again: the output still holds it. Batches that land outside their clip
// and target, and those that opaque fills drawn later cover whole, are left out.
class Renderer {
public:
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
    void Prepare(const DrawList& list, Frame& frame);
    static bool SameFrame(const Frame& a, const Frame& b);
    void Execute(const Frame& frame);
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
    // Whether pixels between these corners can land where the item draws: inside its clip and target.
    bool MayShow(glm::vec2 min, glm::vec2 max, const DrawItem& item) const;
    // Draws the batch's quads that are upright rectangles with whole-pixel texture areas as copies, which
    // the software renderer does far faster than triangles; returns false when any quad is not one.
    bool SubmitAsCopies(SDL_Texture* texture, const MeshBatch& batch);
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
    };
    void FillRect(const SDL_Rect& target, unsigned char r, unsigned char g, unsigned char b, unsigned char a);
    bool FillUniformCopy(const Texture& picture, const CopyCommand& copy, const SDL_Rect& target);
    std::vector<CopyCommand> copies_;
    std::vector<bool> covered_;  // per batch of the frame being drawn
    std::vector<PixelRect> coverers_;
    std::unordered_map<std::uint64_t, LayerTarget> layers_;
    RenderLayer* currentTarget_ = nullptr;  // null: the output
    bool targetKnown_ = false;
    std::size_t layerTargetsMade_ = 0;
    bool layerFailureLogged_ = false;
    glm::vec2 targetArea_{0};  // the size of what is drawn into: the output or a layer's area
    bool clipActive_ = false;
    PixelRect currentClip_;
    int drawCalls_ = 0;
};

}  // namespace engine
