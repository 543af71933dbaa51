#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Drawable.h"
#include "engine/render/RenderLayer.h"
#include "engine/render/ScaledPictures.h"

namespace engine {
namespace {

Uint8 ToByte(float value) {
    return static_cast<Uint8>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255));
}

float PixelsPerUnit(const glm::mat4& toPixels) {
    return std::hypot(toPixels[0][0], toPixels[0][1]);
}

}  // namespace

Renderer::Renderer(SDL_Renderer* renderer) : renderer_(renderer) {
    SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
    SDL_RendererInfo info;
    software_ = SDL_GetRendererInfo(renderer_, &info) == 0 && (info.flags & SDL_RENDERER_SOFTWARE) != 0;
    if (software_) scaledPictures_ = std::make_unique<ScaledPictures>(renderer_);
}

Renderer::~Renderer() {
    scaledPictures_.reset();
    for (auto& [id, layer] : layers_)
        if (layer.texture) SDL_DestroyTexture(layer.texture);
    Texture::ForgetRenderer(renderer_);
    SDL_DestroyRenderer(renderer_);
}

bool Renderer::SetVSync(bool enabled) {
    return SDL_RenderSetVSync(renderer_, enabled ? 1 : 0) == 0;
}

glm::ivec2 Renderer::OutputSize() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return {width, height};
}

bool Renderer::Render(const DrawList& list) {
    const std::size_t next = 1 - current_;
    Prepare(list, frames_[next]);
    bool same = outputValid_ && SameFrame(frames_[next], frames_[current_]);
    // A software renderer's output keeps its pixels, so a frame may draw only what changed.
    const bool inPart = !same && outputValid_ && software_ && FindDamage(frames_[next], frames_[current_]);
    // What changed may show nowhere (off the screen, fully transparent).
    same = same || (inPart && damage_.empty());
    current_ = next;
    if (same) {
        ++framesUnchanged_;
        return false;
    }
    if (inPart) {
        ExecuteDamage(frames_[current_]);
        ++framesDrawnInPart_;
    } else {
        damage_.clear();
        Execute(frames_[current_]);
    }
    outputValid_ = true;
    ++framesDrawn_;
    return true;
}

void Renderer::Prepare(const DrawList& list, Frame& frame) {
    const Camera* camera = Camera::Main();
    frame.background = camera ? camera->BackgroundColor() : glm::vec4(0, 0, 0, 1);
    frame.outputSize = OutputSize();
    output_ = frame.outputSize;
    frame.items.clear();
    frame.batches.clear();
    frame.textureStates.clear();
    for (std::size_t i = 0; i < list.DrawCount(); ++i) {
        PreparedItem prepared{list.DrawAt(i)};
        const DrawItem& item = prepared.item;
        if (item.target) {
            prepared.targetOrigin = item.target->Origin();
            prepared.targetSize = item.target->Size();
            prepared.targetId = item.target->Id();
        }
        if (item.picture) {
            prepared.pictureOrigin = item.picture->Origin();
            prepared.pictureSize = item.picture->Size();
            prepared.pictureId = item.picture->Id();
        }
        scratch_.clear();
        item.drawable->BuildDrawBatches(scratch_, {PixelsPerUnit(item.toPixels)});
        prepared.firstBatch = frame.batches.size();
        for (MeshBatch& batch : scratch_) {
            const Texture* texture = batch.texture.get();
            frame.textureStates.push_back(texture ? texture->PixelRevision() * 2 +
                                                        (texture->GetFilter() == Texture::Filter::Point)
                                                  : 0);
            // Copied, not moved: each place of the frame keeps its own memory, grown to what it holds.
            MeshBatch& kept = frame.batches.emplace_back();
            kept.texture = std::move(batch.texture);
            kept.mesh.vertices.assign(batch.mesh.vertices.begin(), batch.mesh.vertices.end());
            kept.mesh.indices.assign(batch.mesh.indices.begin(), batch.mesh.indices.end());
        }
        prepared.batchEnd = frame.batches.size();
        frame.items.push_back(prepared);
    }
    scratch_.clear();
}

namespace {

template <class T>
bool SameBytes(const std::vector<T>& a, const std::vector<T>& b) {
    return a.size() == b.size() && (a.empty() || std::memcmp(a.data(), b.data(), a.size() * sizeof(T)) == 0);
}

bool SameRect(const PixelRect& a, const PixelRect& b) {
    return a.min == b.min && a.max == b.max;
}

}  // namespace

// Exact comparisons throughout: any change of a vertex, a matrix or a texture draws the item again.
bool Renderer::SameItem(const Frame& a, const PreparedItem& x, const Frame& b, const PreparedItem& y) {
    if (x.item.toPixels != y.item.toPixels || !SameRect(x.item.clip, y.item.clip) ||
        x.item.clipped != y.item.clipped || x.item.alpha != y.item.alpha || x.targetId != y.targetId ||
        x.pictureId != y.pictureId || x.targetOrigin != y.targetOrigin || x.targetSize != y.targetSize ||
        x.pictureOrigin != y.pictureOrigin || x.pictureSize != y.pictureSize ||
        x.batchEnd - x.firstBatch != y.batchEnd - y.firstBatch)
        return false;
    for (std::size_t i = 0; i < x.batchEnd - x.firstBatch; ++i) {
        const std::size_t at = x.firstBatch + i, other = y.firstBatch + i;
        const MeshBatch &u = a.batches[at], &v = b.batches[other];
        if (a.textureStates[at] != b.textureStates[other] || u.texture != v.texture ||
            !SameBytes(u.mesh.vertices, v.mesh.vertices) || !SameBytes(u.mesh.indices, v.mesh.indices))
            return false;
    }
    return true;
}

bool Renderer::SameFrame(const Frame& a, const Frame& b) {
    if (a.background != b.background || a.outputSize != b.outputSize || a.items.size() != b.items.size() ||
        a.batches.size() != b.batches.size())
        return false;
    for (std::size_t i = 0; i < a.items.size(); ++i)
        if (!SameItem(a, a.items[i], b, b.items[i])) return false;
    return true;
}

namespace {

using Box = Renderer::Box;

Box Intersect(const Box& a, const Box& b) {
    return {glm::max(a.min, b.min), glm::min(a.max, b.max)};
}

Box Union(const Box& a, const Box& b) {
    return {glm::min(a.min, b.min), glm::max(a.max, b.max)};
}

bool Overlap(const Box& a, const Box& b) {
    return !Intersect(a, b).Empty();
}

bool Holds(const Box& outer, const Box& inner) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

long long Area(const Box& box) {
    return box.Empty() ? 0 : static_cast<long long>(box.max.x - box.min.x) * (box.max.y - box.min.y);
}

// Pixels far past any output (a camera zoomed far in) are held where they still fit an int.
constexpr float kFarPixels = 1e9f;

glm::ivec2 Pixels(glm::vec2 whole) {
    return glm::ivec2(glm::clamp(whole, glm::vec2(-kFarPixels), glm::vec2(kFarPixels)));
}

// A clip as SDL applies it: widened to whole pixels.
Box WholePixels(const PixelRect& rect) {
    return {Pixels(glm::floor(rect.min)), Pixels(glm::ceil(rect.max))};
}

Box BoxOf(const SDL_Rect& rect) {
    return {{rect.x, rect.y}, {rect.x + rect.w, rect.y + rect.h}};
}

// Boxes that overlap become one, so that no pixel is drawn twice; touching ones stay apart.
void AddDamage(std::vector<Box>& boxes, Box box) {
    if (box.Empty()) return;
    for (std::size_t i = 0; i < boxes.size();) {
        if (!Overlap(boxes[i], box)) {
            ++i;
            continue;
        }
        box = Union(box, boxes[i]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(i));
        i = 0;
    }
    boxes.push_back(box);
}

// Each box is a pass over the frame's items: past a few, the two whose union adds least become one.
constexpr std::size_t kMostDamageBoxes = 8;

void LimitDamage(std::vector<Box>& boxes) {
    while (boxes.size() > kMostDamageBoxes) {
        std::size_t first = 0, second = 1;
        long long least = std::numeric_limits<long long>::max();
        for (std::size_t i = 0; i < boxes.size(); ++i)
            for (std::size_t j = i + 1; j < boxes.size(); ++j) {
                const long long added = Area(Union(boxes[i], boxes[j])) - Area(boxes[i]) - Area(boxes[j]);
                if (added < least) least = added, first = i, second = j;
            }
        const Box merged = Union(boxes[first], boxes[second]);
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(second));
        boxes.erase(boxes.begin() + static_cast<std::ptrdiff_t>(first));
        AddDamage(boxes, merged);
    }
}

// Past this share of the output, drawing the whole frame costs no more.
constexpr long long kMostDamagedShare = 2;  // one half

}  // namespace

bool Renderer::FindDamage(const Frame& now, const Frame& before) {
    damageBoxes_.clear();
    damage_.clear();
    if (now.background != before.background || now.outputSize != before.outputSize) return false;
    const auto damageItem = [&](const Frame& frame, const PreparedItem& prepared) {
        for (std::size_t at = prepared.firstBatch; at < prepared.batchEnd; ++at)
            AddDamage(damageBoxes_, Reach(frame.batches[at], prepared, frame.outputSize));
    };
    // Items alike at the start and the end of both frames keep their order; between them, the items are
    // compared side by side where both frames have as many, else all of them changed.
    const std::size_t count = now.items.size(), beforeCount = before.items.size();
    std::size_t first = 0, last = 0;
    while (first < count && first < beforeCount &&
           SameItem(now, now.items[first], before, before.items[first]))
        ++first;
    while (last < count - first && last < beforeCount - first &&
           SameItem(now, now.items[count - 1 - last], before, before.items[beforeCount - 1 - last]))
        ++last;
    const bool sideBySide = count == beforeCount;
    for (std::size_t i = first; i < count - last; ++i) {
        if (sideBySide && SameItem(now, now.items[i], before, before.items[i])) continue;
        damageItem(now, now.items[i]);
        if (sideBySide) damageItem(before, before.items[i]);
    }
    if (!sideBySide)
        for (std::size_t i = first; i < beforeCount - last; ++i) damageItem(before, before.items[i]);
    LimitDamage(damageBoxes_);
    DamageWholeWhereInexact(now);
    long long area = 0;
    for (const Box& box : damageBoxes_) area += Area(box);
    if (area * kMostDamagedShare > static_cast<long long>(now.outputSize.x) * now.outputSize.y) return false;
    for (const Box& box : damageBoxes_)
        damage_.push_back({box.min.x, box.min.y, box.max.x - box.min.x, box.max.y - box.min.y});
    return true;
}

// Drawn clipped by a box that holds all it may change where it is clipped already, anything SDL draws
// gives the pixels it gives unclipped; so a batch whose pixels a damage box cuts is either drawn exactly
// when clipped (fills, copies at their own size) or taken into the damage whole. Layers' pictures are
// drawn whole whenever their area is damaged.
void Renderer::DamageWholeWhereInexact(const Frame& frame) {
    exactWhenClipped_.assign(frame.batches.size(), -1);
    for (bool grew = true; grew;) {
        grew = false;
        for (const PreparedItem& prepared : frame.items) {
            if (prepared.item.target) continue;
            for (std::size_t at = prepared.firstBatch; at < prepared.batchEnd; ++at) {
                const Box reach = Reach(frame.batches[at], prepared, frame.outputSize);
                if (reach.Empty()) continue;
                const bool cut = std::any_of(damageBoxes_.begin(), damageBoxes_.end(), [&](const Box& box) {
                    return Overlap(box, reach) && !Holds(box, reach);
                });
                if (!cut) continue;
                if (exactWhenClipped_[at] < 0)
                    exactWhenClipped_[at] = DrawnExactlyWhenClipped(frame.batches[at], prepared) ? 1 : 0;
                if (exactWhenClipped_[at] == 1) continue;
                AddDamage(damageBoxes_, reach);
                grew = true;
            }
        }
    }
}

bool Renderer::DrawnExactlyWhenClipped(const MeshBatch& batch, const PreparedItem& prepared) {
    const DrawItem& item = prepared.item;
    SDL_Texture* texture = nullptr;
    PictureSource source{};
    if (item.picture) {
        const auto found = layers_.find(item.picture->Id());
        if (found == layers_.end() || !found->second.texture) return false;
        texture = found->second.texture;
        source = {-glm::vec2(prepared.pictureOrigin), glm::vec2(prepared.pictureSize),
                  glm::vec2(found->second.capacity)};
    } else if (batch.texture) {
        texture = batch.texture->GetGpuTexture(renderer_);
        if (!texture) return true;  // not drawn
    }
    glm::vec2 min, max;
    if (batch.mesh.indices.empty() || !PlaceVertices(batch, item, item.picture ? &source : nullptr, min, max))
        return true;
    if (!PlanCopies(texture, batch)) return false;
    if (!texture) return true;
    for (const CopyCommand& copy : copies_) {
        const SDL_Rect target = TargetOf(copy);
        if (target.w == copy.sourceWidth && target.h == copy.sourceHeight) continue;
        if (ScalesAhead(batch, {target.w, target.h})) continue;
        if (batch.texture &&
            batch.texture->UniformColor(copy.sourceX, copy.sourceY, copy.sourceWidth, copy.sourceHeight))
            continue;
        return false;
    }
    return true;
}

void Renderer::BeginFrame(const Frame& frame) {
    targetKnown_ = false;
    SetTarget(nullptr);
    for (auto& [id, layer] : layers_) layer.drawnThisFrame = false;
    drawCalls_ = 0;
    batchesLeftOut_ = 0;
    FindCovered(frame);
}

void Renderer::EndFrame(bool wholeFrame) {
    SetTarget(nullptr);
    ReleaseUndrawnLayers();
    if (scaledPictures_) scaledPictures_->EndFrame(wholeFrame);
}

void Renderer::Execute(const Frame& frame) {
    BeginFrame(frame);
    const glm::vec4 background = frame.background;
    SDL_SetRenderDrawColor(renderer_, ToByte(background.r), ToByte(background.g), ToByte(background.b), 255);
    SDL_RenderClear(renderer_);
    for (const PreparedItem& prepared : frame.items) Draw(prepared, frame);
    EndFrame(true);
}

// Each damage box is a pass over the whole frame clipped by it; the layers whose area it touches are
// drawn whole in the first pass that needs them, and the others keep last frame's pictures.
void Renderer::ExecuteDamage(const Frame& frame) {
    BeginFrame(frame);
    const glm::vec4 background = frame.background;
    for (pass_ = 0; pass_ < damage_.size(); ++pass_) {
        damageClip_ = &damage_[pass_];
        targetKnown_ = false;
        SetTarget(nullptr);
        FillRect(*damageClip_, ToByte(background.r), ToByte(background.g), ToByte(background.b), 255);
        for (const PreparedItem& prepared : frame.items) {
            if (prepared.item.target && !LayerItemInPass(prepared)) continue;
            Draw(prepared, frame);
        }
    }
    damageClip_ = nullptr;
    pass_ = 0;
    for (const PreparedItem& prepared : frame.items)
        for (const RenderLayer* layer : {prepared.item.target, prepared.item.picture}) {
            const auto kept = layer ? layers_.find(layer->Id()) : layers_.end();
            if (kept != layers_.end()) kept->second.drawnThisFrame = true;
        }
    EndFrame(false);
}

bool Renderer::LayerItemInPass(const PreparedItem& prepared) const {
    const auto found = layers_.find(prepared.item.target->Id());
    if (found != layers_.end() && found->second.drawnThisFrame) return found->second.pass == pass_;
    const Box area{prepared.targetOrigin, prepared.targetOrigin + prepared.targetSize};
    return Overlap(area, BoxOf(*damageClip_));
}

namespace {

// A few of the latest opaque fills are enough: covering is looked for where a screen lies over another.
constexpr std::size_t kMostCoverers = 8;

PixelRect Bounds(const MeshBatch& batch, const DrawItem& item) {
    PixelRect bounds{glm::vec2(std::numeric_limits<float>::max()),
                     glm::vec2(std::numeric_limits<float>::lowest())};
    for (const UIVertex& vertex : batch.mesh.vertices) {
        const glm::vec2 pixel(item.toPixels * glm::vec4(vertex.position, 0, 1));
        bounds.min = glm::min(bounds.min, pixel);
        bounds.max = glm::max(bounds.max, pixel);
    }
    return bounds;
}

bool Inside(const PixelRect& inner, const PixelRect& outer) {
    return inner.min.x >= outer.min.x && inner.min.y >= outer.min.y && inner.max.x <= outer.max.x &&
           inner.max.y <= outer.max.y;
}

}  // namespace

// The output's whole pixels a batch may change, with a pixel to spare as MayShow has: through its layer's
// picture, where it draws into one.
Renderer::Box Renderer::Reach(const MeshBatch& batch, const PreparedItem& prepared, glm::ivec2 output) {
    const DrawItem& item = prepared.item;
    if (batch.mesh.vertices.empty() || batch.mesh.indices.empty() || item.alpha <= 0) return {};
    PixelRect bounds = Bounds(batch, item);
    if (item.picture) {
        const glm::vec2 from(prepared.pictureOrigin), to(prepared.pictureOrigin + prepared.pictureSize);
        bounds = {glm::clamp(bounds.min, from, to), glm::clamp(bounds.max, from, to)};
    }
    Box reach{Pixels(glm::floor(bounds.min)) - 1, Pixels(glm::ceil(bounds.max)) + 1};
    if (item.clipped) reach = Intersect(reach, WholePixels(item.clip));
    if (item.target)
        reach = Intersect(reach, {prepared.targetOrigin, prepared.targetOrigin + prepared.targetSize});
    return Intersect(reach, {glm::ivec2(0), output});
}

// Such a fill is drawn by SubmitCopies as a rectangle that FillRect fills without blending: one quad
// of one colour, upright, its edges rounded to whole pixels as there, cut by the clip as SDL cuts it.
bool Renderer::OpaqueFill(const MeshBatch& batch, const DrawItem& item, PixelRect& pixels) {
    const Mesh& mesh = batch.mesh;
    if (batch.texture || mesh.vertices.size() != 4 || mesh.indices.size() != 6 || item.target || item.picture)
        return false;
    const auto& at = mesh.indices;
    if (at[3] != at[0] || at[4] != at[2]) return false;
    const auto pixel = [&](int index) {
        return glm::vec2(item.toPixels *
                         glm::vec4(mesh.vertices[static_cast<std::size_t>(index)].position, 0, 1));
    };
    const glm::vec2 a = pixel(at[0]), b = pixel(at[1]), c = pixel(at[2]), d = pixel(at[5]);
    const bool upright = a.x == b.x && c.x == d.x && b.y == c.y && a.y == d.y && b.x < c.x && b.y < a.y;
    if (!upright) return false;
    const glm::vec4 colour = mesh.vertices[0].color;
    for (const UIVertex& vertex : mesh.vertices) {
        const glm::vec4 other = vertex.color;
        if (ToByte(other.r) != ToByte(colour.r) || ToByte(other.g) != ToByte(colour.g) ||
            ToByte(other.b) != ToByte(colour.b) || ToByte(other.a * item.alpha) != 255)
            return false;
    }
    const float width = c.x - b.x, height = a.y - b.y;
    const auto left = static_cast<float>(std::lround(b.x)), top = static_cast<float>(std::lround(b.y));
    pixels = {{left, top},
              {static_cast<float>(std::lround(b.x + width)), static_cast<float>(std::lround(b.y + height))}};
    if (item.clipped) pixels = pixels.Intersect({glm::floor(item.clip.min), glm::ceil(item.clip.max)});
    return !pixels.Empty();
}

void Renderer::FindCovered(const Frame& frame) {
    covered_.assign(frame.batches.size(), false);
    coverers_.clear();
    if (!leavingOut_) return;
    for (std::size_t i = frame.items.size(); i-- > 0;) {
        const PreparedItem& prepared = frame.items[i];
        const DrawItem& item = prepared.item;
        if (item.target) continue;
        for (std::size_t at = prepared.batchEnd; at-- > prepared.firstBatch;) {
            const MeshBatch& batch = frame.batches[at];
            if (batch.mesh.vertices.empty()) continue;
            PixelRect reach = Bounds(batch, item);
            reach = {reach.min - 1.0f, reach.max + 1.0f};
            if (item.clipped)
                reach = reach.Intersect({glm::floor(item.clip.min) - 1.0f, glm::ceil(item.clip.max) + 1.0f});
            if (std::any_of(coverers_.begin(), coverers_.end(),
                            [&](const PixelRect& c) { return Inside(reach, c); })) {
                covered_[at] = true;
                continue;
            }
            PixelRect fill;
            if (coverers_.size() < kMostCoverers && OpaqueFill(batch, item, fill)) coverers_.push_back(fill);
        }
    }
}

void Renderer::Draw(const PreparedItem& prepared, const Frame& frame) {
    const DrawItem& item = prepared.item;
    if (item.alpha <= 0 || (item.clipped && item.clip.Empty())) return;
    const LayerTarget* picture = nullptr;
    if (item.picture) {
        auto found = layers_.find(item.picture->Id());
        // A picture nothing was drawn into this frame is empty.
        if (found == layers_.end() || !found->second.drawnThisFrame) return;
        picture = &found->second;
    }
    glm::vec2 origin(0);
    targetArea_ = glm::vec2(frame.outputSize);
    if (item.target) {
        const LayerTarget* target = PrepareLayer(*item.target);
        if (!target) return;
        origin = glm::vec2(target->origin);
        targetArea_ = glm::vec2(target->size);
    }
    SetTarget(item.target);
    // A layer's picture holds the output's pixels of its area from its top-left corner.
    DrawItem placed = item;
    placed.toPixels = glm::translate(glm::mat4(1), glm::vec3(-origin, 0)) * item.toPixels;
    placed.clip = {item.clip.min - origin, item.clip.max - origin};
    if (picture) {
        const PictureSource source{origin - glm::vec2(picture->origin), glm::vec2(picture->size),
                                   glm::vec2(picture->capacity)};
        for (std::size_t at = prepared.firstBatch; at < prepared.batchEnd; ++at) {
            if (covered_[at]) {
                ++batchesLeftOut_;
                continue;
            }
            Submit(frame.batches[at], placed, picture->texture, &source);
        }
        return;
    }
    for (std::size_t at = prepared.firstBatch; at < prepared.batchEnd; ++at) {
        const MeshBatch& batch = frame.batches[at];
        if (covered_[at]) {
            ++batchesLeftOut_;
            continue;
        }
        SDL_Texture* texture = batch.texture ? batch.texture->GetGpuTexture(renderer_) : nullptr;
        if (batch.texture && !texture) continue;
        Submit(batch, placed, texture, nullptr);
    }
}

void Renderer::SetTarget(RenderLayer* layer) {
    if (targetKnown_ && layer == currentTarget_) return;
    SDL_SetRenderTarget(renderer_, layer ? layers_.at(layer->Id()).texture : nullptr);
    // Each target has its own clip; start every one unclipped.
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipActive_ = false;
    currentTarget_ = layer;
    targetKnown_ = true;
}

Renderer::LayerTarget* Renderer::PrepareLayer(const RenderLayer& layer) {
    LayerTarget& target = layers_[layer.Id()];
    if (target.drawnThisFrame) return &target;
    const glm::ivec2 size = layer.Size();
    if (size.x <= 0 || size.y <= 0) return nullptr;
    if (size.x > target.capacity.x || size.y > target.capacity.y) {
        // Grown with room to spare, so a tile that zooms in makes few new pictures.
        const glm::ivec2 capacity =
            glm::min(glm::max(size, target.capacity + target.capacity / 2), glm::max(size, OutputSize()));
        SDL_Texture* texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ARGB8888,
                                                 SDL_TEXTUREACCESS_TARGET, capacity.x, capacity.y);
        if (!texture) {
            // Once: every frame asks again.
            if (!layerFailureLogged_)
                Log::Error(std::string("Could not make a layer picture: ") + SDL_GetError());
            layerFailureLogged_ = true;
            if (target.texture) SDL_DestroyTexture(target.texture);
            layers_.erase(layer.Id());
            targetKnown_ = false;
            return nullptr;
        }
        ++layerTargetsMade_;
        if (target.texture) SDL_DestroyTexture(target.texture);
        SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(texture, SDL_ScaleModeNearest);
        target.texture = texture;
        target.capacity = capacity;
    }
    target.origin = layer.Origin();
    target.size = size;
    target.drawnThisFrame = true;
    target.pass = pass_;
    // Cleared to nothing at its first use in the frame; SetTarget then binds it with its clip.
    SDL_SetRenderTarget(renderer_, target.texture);
    targetKnown_ = false;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 0);
    SDL_RenderClear(renderer_);
    return &target;
}

void Renderer::ReleaseUndrawnLayers() {
    for (auto it = layers_.begin(); it != layers_.end();) {
        if (it->second.drawnThisFrame) {
            ++it;
            continue;
        }
        if (it->second.texture) SDL_DestroyTexture(it->second.texture);
        it = layers_.erase(it);
    }
}

// On the output, a pass over the damage clips everything by its box too.
void Renderer::ApplyClip(const DrawItem& item) {
    const bool damaged = damageClip_ && !currentTarget_;
    if (!item.clipped && !damaged) {
        if (clipActive_) SDL_RenderSetClipRect(renderer_, nullptr);
        clipActive_ = false;
        return;
    }
    Box clip = item.clipped ? WholePixels(item.clip) : BoxOf(*damageClip_);
    if (damaged) clip = Intersect(clip, BoxOf(*damageClip_));
    const glm::ivec4 rect(clip.min, clip.max - clip.min);
    if (clipActive_ && currentClip_ == rect) return;
    const SDL_Rect sdlRect{rect.x, rect.y, rect.z, rect.w};
    SDL_RenderSetClipRect(renderer_, &sdlRect);
    clipActive_ = true;
    currentClip_ = rect;
}

void Renderer::Submit(const MeshBatch& batch, const DrawItem& item, SDL_Texture* texture,
                      const PictureSource* picture) {
    if (batch.mesh.indices.empty()) return;
    glm::vec2 min, max;
    if (!PlaceVertices(batch, item, picture, min, max)) return;
    if (leavingOut_ && !MayShow(min, max, item)) {
        ++batchesLeftOut_;
        return;
    }
    const bool copies = PlanCopies(texture, batch);
    if (copies && texture) ScaleCopies(texture, batch);
    ApplyClip(item);
    if (copies)
        SubmitCopies(texture, batch);
    else
        SubmitGeometry(texture, batch);
}

bool Renderer::PlaceVertices(const MeshBatch& batch, const DrawItem& item, const PictureSource* picture,
                             glm::vec2& min, glm::vec2& max) {
    vertices_.clear();
    vertices_.reserve(batch.mesh.vertices.size());
    for (const auto& vertex : batch.mesh.vertices) {
        glm::vec2 pixel(item.toPixels * glm::vec4(vertex.position, 0, 1));
        glm::vec2 uv = vertex.uv;
        if (picture) {
            // A picture holds only its area: what falls outside is drawn at its edge (exactly the area's
            // part, for an upright rectangle). Its shape's corners are on whole pixels: its middle goes as
            // copies, whose edges are rounded, and the software renderer's triangles would otherwise
            // leave a seam beside them. The picture's pixels are taken right where they land.
            pixel = glm::round(glm::clamp(pixel, -picture->shift, -picture->shift + picture->size));
            uv = (pixel + picture->shift) / picture->capacity;
        }
        vertices_.push_back({{pixel.x, pixel.y},
                             {ToByte(vertex.color.r), ToByte(vertex.color.g), ToByte(vertex.color.b),
                              ToByte(vertex.color.a * item.alpha)},
                             {uv.x, uv.y}});
    }
    // Fully transparent quads change no pixel; invisible hit areas are made of them.
    bool seen = false;
    min = glm::vec2(std::numeric_limits<float>::max());
    max = glm::vec2(std::numeric_limits<float>::lowest());
    for (const SDL_Vertex& vertex : vertices_) {
        seen = seen || vertex.color.a != 0;
        min = glm::min(min, glm::vec2(vertex.position.x, vertex.position.y));
        max = glm::max(max, glm::vec2(vertex.position.x, vertex.position.y));
    }
    return seen;
}

// Against the clip as SDL applies it (widened to whole pixels) and what the target holds, with a pixel to
// spare: a batch left out here would have changed no pixel that is shown.
bool Renderer::MayShow(glm::vec2 min, glm::vec2 max, const DrawItem& item) const {
    PixelRect area{glm::vec2(0), targetArea_};
    if (item.clipped) area = area.Intersect({glm::floor(item.clip.min), glm::ceil(item.clip.max)});
    if (damageClip_ && !currentTarget_) {
        const Box box = BoxOf(*damageClip_);
        area = area.Intersect({glm::vec2(box.min), glm::vec2(box.max)});
    }
    return max.x + 1 > area.min.x && max.y + 1 > area.min.y && min.x - 1 < area.max.x &&
           min.y - 1 < area.max.y && !area.Empty();
}

namespace {

bool SameColor(const SDL_Color& a, const SDL_Color& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

bool NearWhole(float value, float& whole) {
    whole = std::round(value);
    return std::abs(value - whole) < 1e-3f;
}

}  // namespace

bool Renderer::ScalesAhead(const MeshBatch& batch, glm::ivec2 size) const {
    return scaledPictures_ && batch.texture && ScaledPictures::Scales(*batch.texture, size, output_);
}

void Renderer::ScaleCopies(SDL_Texture* texture, const MeshBatch& batch) {
    bool scaled = false;
    for (CopyCommand& copy : copies_) {
        const SDL_Rect target = TargetOf(copy);
        if (target.w <= 0 || target.h <= 0 || copy.a == 0 ||
            (target.w == copy.sourceWidth && target.h == copy.sourceHeight) ||
            !ScalesAhead(batch, {target.w, target.h}) ||
            batch.texture->UniformColor(copy.sourceX, copy.sourceY, copy.sourceWidth, copy.sourceHeight))
            continue;
        copy.scaled = scaledPictures_->Get(batch.texture, texture,
                                           {copy.sourceX, copy.sourceY, copy.sourceWidth, copy.sourceHeight},
                                           {target.w, target.h});
        scaled = true;
    }
    if (!scaled) return;
    targetKnown_ = false;
    SetTarget(currentTarget_);
}

void Renderer::SubmitCopies(SDL_Texture* texture, const MeshBatch& batch) {
    for (const auto& copy : copies_) {
        const SDL_Rect target = TargetOf(copy);
        if (target.w <= 0 || target.h <= 0 || copy.a == 0) continue;
        if (batch.texture && FillUniformCopy(*batch.texture, copy, target)) {
            ++drawCalls_;
            continue;
        }
        if (texture) {
            SDL_Texture* from = copy.scaled ? copy.scaled : texture;
            const SDL_Rect source =
                copy.scaled ? SDL_Rect{0, 0, target.w, target.h}
                            : SDL_Rect{copy.sourceX, copy.sourceY, copy.sourceWidth, copy.sourceHeight};
            SDL_SetTextureColorMod(from, copy.r, copy.g, copy.b);
            SDL_SetTextureAlphaMod(from, copy.a);
            SDL_RenderCopy(renderer_, from, &source, &target);
        } else {
            FillRect(target, copy.r, copy.g, copy.b, copy.a);
        }
        ++drawCalls_;
    }
    if (texture) {
        SDL_SetTextureColorMod(texture, 255, 255, 255);
        SDL_SetTextureAlphaMod(texture, 255);
    }
}

// Edges are rounded, not sizes: neighbouring quads (the parts of a nine-slice) then meet without a seam
// or an overlap.
SDL_Rect Renderer::TargetOf(const CopyCommand& copy) {
    const int left = static_cast<int>(std::lround(copy.x)), top = static_cast<int>(std::lround(copy.y));
    return {left, top, static_cast<int>(std::lround(copy.x + copy.width)) - left,
            static_cast<int>(std::lround(copy.y + copy.height)) - top};
}

bool Renderer::PlanCopies(SDL_Texture* texture, const MeshBatch& batch) {
    const auto& indices = batch.mesh.indices;
    if (indices.size() % 6 != 0) return false;
    int textureWidth = 0, textureHeight = 0;
    if (texture) SDL_QueryTexture(texture, nullptr, nullptr, &textureWidth, &textureHeight);
    copies_.clear();
    for (size_t i = 0; i < indices.size(); i += 6) {
        // Quads come as (a, b, c, a, c, d) with a bottom-left, b top-left, c top-right, d bottom-right.
        int a = indices[i], b = indices[i + 1], c = indices[i + 2], d = indices[i + 5];
        if (indices[i + 3] != a || indices[i + 4] != c) return false;
        const SDL_Vertex &va = vertices_[static_cast<size_t>(a)], &vb = vertices_[static_cast<size_t>(b)],
                         &vc = vertices_[static_cast<size_t>(c)], &vd = vertices_[static_cast<size_t>(d)];
        bool upright = va.position.x == vb.position.x && vc.position.x == vd.position.x &&
                       vb.position.y == vc.position.y && va.position.y == vd.position.y &&
                       vb.position.x < vc.position.x && vb.position.y < va.position.y;
        if (!upright || !SameColor(va.color, vb.color) || !SameColor(va.color, vc.color) ||
            !SameColor(va.color, vd.color))
            return false;
        CopyCommand copy{0,
                         0,
                         0,
                         0,
                         vb.position.x,
                         vb.position.y,
                         vc.position.x - vb.position.x,
                         va.position.y - vb.position.y,
                         va.color.r,
                         va.color.g,
                         va.color.b,
                         va.color.a,
                         nullptr};
        if (texture) {
            float left, top, right, bottom;
            if (!NearWhole(vb.tex_coord.x * textureWidth, left) ||
                !NearWhole(vb.tex_coord.y * textureHeight, top) ||
                !NearWhole(vc.tex_coord.x * textureWidth, right) ||
                !NearWhole(va.tex_coord.y * textureHeight, bottom) || vd.tex_coord.x != vc.tex_coord.x ||
                vd.tex_coord.y != va.tex_coord.y || va.tex_coord.x != vb.tex_coord.x ||
                vc.tex_coord.y != vb.tex_coord.y || right <= left || bottom <= top)
                return false;
            copy.sourceX = static_cast<int>(left);
            copy.sourceY = static_cast<int>(top);
            copy.sourceWidth = static_cast<int>(right - left);
            copy.sourceHeight = static_cast<int>(bottom - top);
        }
        copies_.push_back(copy);
    }
    return true;
}

// A copy of one colour is a filled rectangle: the software renderer scales a copy through a temporary
// picture of the target's size, which makes stretched nine-slice middles the slowest thing it draws.
bool Renderer::FillUniformCopy(const Texture& picture, const CopyCommand& copy, const SDL_Rect& target) {
    const auto texel = picture.UniformColor(copy.sourceX, copy.sourceY, copy.sourceWidth, copy.sourceHeight);
    if (!texel) return false;
    // Tinted the way the texture's colour and alpha modulation tint it.
    const auto tint = [](Uint8 value, Uint8 mod) { return static_cast<Uint8>(value * mod / 255); };
    const Uint8 alpha = tint(texel->a, copy.a);
    if (alpha == 0) return true;
    FillRect(target, tint(texel->r, copy.r), tint(texel->g, copy.g), tint(texel->b, copy.b), alpha);
    return true;
}

// An opaque fill replaces the pixels: blending it would give the same ones, much more slowly.
void Renderer::FillRect(const SDL_Rect& target, unsigned char r, unsigned char g, unsigned char b,
                        unsigned char a) {
    SDL_SetRenderDrawColor(renderer_, r, g, b, a);
    if (a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_NONE);
    SDL_RenderFillRect(renderer_, &target);
    if (a == 255) SDL_SetRenderDrawBlendMode(renderer_, SDL_BLENDMODE_BLEND);
}

namespace {

// Along an edge that is exactly upright on screen, the texture coordinate of the other axis changes: the
// texture is turned (by a right angle, when the whole quad is upright).
bool TurnsTextureAlong(const SDL_Vertex& from, const SDL_Vertex& to) {
    return (from.position.x == to.position.x && from.tex_coord.x != to.tex_coord.x) ||
           (from.position.y == to.position.y && from.tex_coord.y != to.tex_coord.y);
}

using Triangle = std::array<SDL_Vertex, 3>;

bool TurnsTexture(const Triangle& corners) {
    return TurnsTextureAlong(corners[0], corners[1]) || TurnsTextureAlong(corners[1], corners[2]) ||
           TurnsTextureAlong(corners[2], corners[0]);
}

// SDL's software texture lookup multiplies a corner's texel position by eight times the triangle's area
// in pixels in a 32-bit integer, so their product must stay under 2^28. Past a quarter of that the
// triangle is cut.
constexpr double kMostTexelsTimesArea = double{1 << 28} / 4;

bool OverflowsTextureLookup(const Triangle& corners, glm::vec2 textureSize) {
    const auto& [a, b, c] = corners;
    const double area = std::abs(double{b.position.x - a.position.x} * (c.position.y - a.position.y) -
                                 double{b.position.y - a.position.y} * (c.position.x - a.position.x)) /
                        2;
    double texel = 0;
    for (const SDL_Vertex& corner : corners) {
        texel = std::max({texel, std::abs(double{corner.tex_coord.x} * textureSize.x),
                          std::abs(double{corner.tex_coord.y} * textureSize.y)});
    }
    return (texel + 1) * area > kMostTexelsTimesArea;
}

bool OutsideOutput(const Triangle& corners, glm::vec2 output) {
    const auto& [a, b, c] = corners;
    return std::max({a.position.x, b.position.x, c.position.x}) < 0 ||
           std::max({a.position.y, b.position.y, c.position.y}) < 0 ||
           std::min({a.position.x, b.position.x, c.position.x}) > output.x ||
           std::min({a.position.y, b.position.y, c.position.y}) > output.y;
}

SDL_Vertex Midpoint(const SDL_Vertex& a, const SDL_Vertex& b) {
    const auto half = [](Uint8 x, Uint8 y) { return static_cast<Uint8>((x + y + 1) / 2); };
    return {{(a.position.x + b.position.x) / 2, (a.position.y + b.position.y) / 2},
            {half(a.color.r, b.color.r), half(a.color.g, b.color.g), half(a.color.b, b.color.b),
             half(a.color.a, b.color.a)},
            {(a.tex_coord.x + b.tex_coord.x) / 2, (a.tex_coord.y + b.tex_coord.y) / 2}};
}

// Cuts beyond this many times give up: the triangle is drawn as it is.
constexpr int kMostCuts = 10;

}  // namespace

// SDL's software renderer goes wrong on two kinds of textured triangles:
// - it takes two triangles in a row that share two vertices and make an upright rectangle for one copy of
//   the texture between the rectangle's top-left and bottom-right corners. A copy can be mirrored but not
//   turned, so a quad turned by exactly 90 or 270 degrees came out mirrored;
// - its texture lookup overflows on big triangles of big textures, which came out streaked.
// Such triangles are drawn on vertices of their own, which no other triangle shares, so none is paired;
// big ones are cut into quarters until their lookup fits, and the quarters off the screen are dropped.
const std::vector<int>& Renderer::SoftwareSafeIndices(SDL_Texture* texture, const std::vector<int>& indices) {
    int width = 0, height = 0;
    SDL_QueryTexture(texture, nullptr, nullptr, &width, &height);
    const glm::vec2 textureSize(width, height);
    const glm::vec2 output(OutputSize());
    indices_.clear();
    for (size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Triangle corners{vertices_[static_cast<size_t>(indices[i])],
                               vertices_[static_cast<size_t>(indices[i + 1])],
                               vertices_[static_cast<size_t>(indices[i + 2])]};
        if (TurnsTexture(corners) || OverflowsTextureLookup(corners, textureSize)) {
            AddApart(corners, textureSize, output, 0);
        } else {
            indices_.insert(indices_.end(), indices.begin() + static_cast<std::ptrdiff_t>(i),
                            indices.begin() + static_cast<std::ptrdiff_t>(i + 3));
        }
    }
    return indices_;
}

void Renderer::AddApart(const Triangle& corners, glm::vec2 textureSize, glm::vec2 output, int cuts) {
    if (OutsideOutput(corners, output)) return;
    if (cuts < kMostCuts && OverflowsTextureLookup(corners, textureSize)) {
        const auto& [a, b, c] = corners;
        const SDL_Vertex ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
        for (const Triangle& quarter :
             {Triangle{a, ab, ca}, Triangle{ab, b, bc}, Triangle{ca, bc, c}, Triangle{ab, bc, ca}})
            AddApart(quarter, textureSize, output, cuts + 1);
        return;
    }
    for (const SDL_Vertex& corner : corners) {
        indices_.push_back(static_cast<int>(vertices_.size()));
        vertices_.push_back(corner);
    }
}

void Renderer::SubmitGeometry(SDL_Texture* texture, const MeshBatch& batch) {
    const std::vector<int>& indices =
        texture && software_ ? SoftwareSafeIndices(texture, batch.mesh.indices) : batch.mesh.indices;
    if (indices.empty()) return;
    if (SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           indices.data(), static_cast<int>(indices.size())) != 0) {
        Log::Error(std::string("Drawing failed: ") + SDL_GetError());
    }
    ++drawCalls_;
}

std::shared_ptr<Texture> Renderer::ReadPixels(int x, int y, int width, int height) const {
    if (width <= 0 || height <= 0) return nullptr;
    std::vector<std::uint8_t> pixels(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
    SDL_Rect rect{x, y, width, height};
    if (SDL_RenderReadPixels(renderer_, &rect, SDL_PIXELFORMAT_RGBA32, pixels.data(), width * 4) != 0) {
        Log::Error(std::string("Reading the screen failed: ") + SDL_GetError());
        return nullptr;
    }
    return Texture::FromPixels(width, height, std::move(pixels));
}

std::shared_ptr<Texture> Renderer::ReadScreen() const {
    glm::ivec2 size = OutputSize();
    return ReadPixels(0, 0, size.x, size.y);
}

bool Renderer::SaveScreenshot(const std::filesystem::path& path) const {
    auto texture = ReadScreen();
    return texture && texture->SavePng(path);
}

}  // namespace engine
