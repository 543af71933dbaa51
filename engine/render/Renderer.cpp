#include "engine/render/Renderer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/media/Texture.h"
#include "engine/render/Camera.h"
#include "engine/ui/Graphic.h"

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
}

Renderer::~Renderer() {
    Texture::ForgetRenderer(renderer_);
    SDL_DestroyRenderer(renderer_);
}

glm::ivec2 Renderer::OutputSize() const {
    int width = 0, height = 0;
    SDL_GetRendererOutputSize(renderer_, &width, &height);
    return {width, height};
}

void Renderer::Render(const Scene& scene) {
    glm::vec2 size(OutputSize());
    const Camera* camera = Camera::Main();
    glm::vec4 background = camera ? camera->BackgroundColor() : glm::vec4(0, 0, 0, 1);
    SDL_RenderSetClipRect(renderer_, nullptr);
    clipActive_ = false;
    SDL_SetRenderDrawColor(renderer_, ToByte(background.r), ToByte(background.g), ToByte(background.b), 255);
    SDL_RenderClear(renderer_);
    drawCalls_ = 0;
    list_.Build(scene, camera, size);
    for (const auto& item : list_.Items()) Draw(item);
    SDL_RenderSetClipRect(renderer_, nullptr);
}

void Renderer::Draw(const RenderItem& item) {
    if (item.alpha <= 0 || (item.clipped && item.clip.Empty())) return;
    batches_.clear();
    item.graphic->BuildMeshes(batches_, {PixelsPerUnit(item.toPixels)});
    auto effects = item.graphic->GetNode()->GetComponents<MeshEffect>();
    for (auto& batch : batches_) {
        for (auto* effect : effects) {
            if (effect->Enabled()) effect->ModifyMesh(batch.mesh);
        }
        Submit(batch, item);
    }
}

void Renderer::ApplyClip(const RenderItem& item) {
    if (!item.clipped) {
        if (clipActive_) SDL_RenderSetClipRect(renderer_, nullptr);
        clipActive_ = false;
        return;
    }
    if (clipActive_ && currentClip_.min == item.clip.min && currentClip_.max == item.clip.max) return;
    SDL_Rect rect{static_cast<int>(std::floor(item.clip.min.x)),
                  static_cast<int>(std::floor(item.clip.min.y)),
                  static_cast<int>(std::ceil(item.clip.max.x - std::floor(item.clip.min.x))),
                  static_cast<int>(std::ceil(item.clip.max.y - std::floor(item.clip.min.y)))};
    SDL_RenderSetClipRect(renderer_, &rect);
    clipActive_ = true;
    currentClip_ = item.clip;
}

void Renderer::Submit(const MeshBatch& batch, const RenderItem& item) {
    if (batch.mesh.indices.empty()) return;
    SDL_Texture* texture = batch.texture ? batch.texture->GetGpuTexture(renderer_) : nullptr;
    if (batch.texture && !texture) return;
    vertices_.clear();
    vertices_.reserve(batch.mesh.vertices.size());
    for (const auto& vertex : batch.mesh.vertices) {
        glm::vec4 pixel = item.toPixels * glm::vec4(vertex.position, 0, 1);
        vertices_.push_back({{pixel.x, pixel.y},
                             {ToByte(vertex.color.r), ToByte(vertex.color.g), ToByte(vertex.color.b),
                              ToByte(vertex.color.a * item.alpha)},
                             {vertex.uv.x, vertex.uv.y}});
    }
    ApplyClip(item);
    if (SDL_RenderGeometry(renderer_, texture, vertices_.data(), static_cast<int>(vertices_.size()),
                           batch.mesh.indices.data(), static_cast<int>(batch.mesh.indices.size())) != 0) {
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
