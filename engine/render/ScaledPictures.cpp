/*
 * Caches scaled copies of texture areas in render-target textures, so that a repeated request
 * costs only a lookup. Get finds a picture matching source, pixel revision, area and size, or
 * hands an entry to Draw to be filled. The used flag ties the calls together: Get sets it, which
 * keeps that picture from being overwritten during the frame, and EndFrame clears it, which frees
 * the entry for reuse.
 */
#include "engine/render/ScaledPictures.h"

#include <SDL.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/media/Texture.h"

namespace engine {

// Must run before the SDL renderer is destroyed, since that frees its textures too.
ScaledPictures::~ScaledPictures() {
    for (auto& [key, picture] : pictures_)
        if (picture.texture) SDL_DestroyTexture(picture.texture);
}

// Compares areas, not sides: for a 1920x1080 output, 4000x500 passes. The products are widened
// first, as 50000x50000 would overflow an int.
bool ScaledPictures::Scales(const Texture& texture, glm::ivec2 size, glm::ivec2 output) {
    return texture.GetFilter() == Texture::Filter::Linear && size.x > 0 && size.y > 0 &&
           static_cast<long long>(size.x) * size.y <= static_cast<long long>(output.x) * output.y;
}

SDL_Texture* ScaledPictures::Get(const std::shared_ptr<Texture>& source, SDL_Texture* gpu, Area area,
                                 glm::ivec2 size) {
    const auto [from, to] = pictures_.equal_range(source.get());
    Picture* spare = nullptr;
    for (auto it = from; it != to; ++it) {
        Picture& picture = it->second;
        // The key is a bare address, which a new texture may take over once the old one is gone;
        // the weak pointer tells them apart.
        const bool current = picture.source.lock() == source && picture.revision == source->PixelRevision();
        if (current && picture.area == area && picture.size == size) {
            picture.used = true;
            return picture.texture;
        }
        // One not drawn yet this frame is scaled again: an icon that grows keeps its one picture.
        if (!picture.used && (!spare || (picture.area == area && spare->area != area))) spare = &picture;
    }
    if (!spare) spare = &pictures_.emplace(source.get(), Picture{})->second;
    *spare = {source, source->PixelRevision(), area, size, spare->texture, spare->capacity, true};
    if (!Draw(*spare, gpu)) return nullptr;
    return spare->texture;
}

bool ScaledPictures::Draw(Picture& picture, SDL_Texture* gpu) {
    // A capacity of 100x40 asked for 110x40 becomes 150x60; smaller sizes reuse the texture's
    // top-left.
    if (picture.size.x > picture.capacity.x || picture.size.y > picture.capacity.y) {
        if (picture.texture) SDL_DestroyTexture(picture.texture);
        // With room to spare, so that a picture that grows a little each frame is seldom made again.
        picture.capacity = glm::max(picture.size, picture.capacity + picture.capacity / 2);
        // In the texture's own format, so that SDL scales into it directly, as it scales for a copy.
        picture.texture = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_TARGET,
                                            picture.capacity.x, picture.capacity.y);
        if (!picture.texture) {
            Log::Error(std::string("Could not make a scaled picture: ") + SDL_GetError());
            // Zero capacity makes the next Draw try to create the texture again.
            picture.capacity = glm::ivec2(0);
            return false;
        }
        SDL_SetTextureBlendMode(picture.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(picture.texture, SDL_ScaleModeNearest);
    }
    const SDL_Rect from{picture.area.x, picture.area.y, picture.area.width, picture.area.height};
    const SDL_Rect to{0, 0, picture.size.x, picture.size.y};
    SDL_SetRenderTarget(renderer_, picture.texture);
    // Without blending, the copy replaces old pixels, alpha included; full modulation keeps an
    // earlier tint out of the picture.
    SDL_SetTextureBlendMode(gpu, SDL_BLENDMODE_NONE);
    SDL_SetTextureColorMod(gpu, 255, 255, 255);
    SDL_SetTextureAlphaMod(gpu, 255);
    SDL_RenderCopy(renderer_, gpu, &from, &to);
    SDL_SetTextureBlendMode(gpu, SDL_BLENDMODE_BLEND);
    return true;
}

void ScaledPictures::EndFrame(bool wholeFrame) {
    for (auto it = pictures_.begin(); it != pictures_.end();) {
        Picture& picture = it->second;
        if ((wholeFrame && !picture.used) || picture.source.expired()) {
            if (picture.texture) SDL_DestroyTexture(picture.texture);
            it = pictures_.erase(it);
            continue;
        }
        picture.used = false;
        ++it;
    }
}

}  // namespace engine
