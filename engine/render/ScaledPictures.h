#pragma once

#include <cstdint>
#include <memory>
#include <unordered_map>

#include <glm/glm.hpp>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

class Texture;

// Areas of textures scaled to the sizes the software renderer copies them at, kept while they are drawn.
// SDL's software renderer scales a blended copy through pictures it makes and frees for each copy, and
// when a clip cuts a scaled copy it samples the texture elsewhere. Scaled here once, as SDL scales them
// (linear filter, into a picture of the texture's format), a copy is then one at its own size: the same
// pixels, nothing made per frame while the size holds, and cut by any clip exactly.
class ScaledPictures {
public:
    explicit ScaledPictures(SDL_Renderer* renderer) : renderer_(renderer) {}
    ~ScaledPictures();
    ScaledPictures(const ScaledPictures&) = delete;
    ScaledPictures& operator=(const ScaledPictures&) = delete;

    struct Area {
        int x, y, width, height;
        bool operator==(const Area&) const = default;
    };
    // Whether a copy of this texture at that size goes through a scaled picture: linear filtering, and no
    // bigger than the output (a camera zoomed in stretches pictures far past it).
    static bool Scales(const Texture& texture, glm::ivec2 size, glm::ivec2 output);
    // The area scaled to the size, at the top-left of the picture returned; null when it cannot be made.
    // It may change the renderer's target.
    SDL_Texture* Get(const std::shared_ptr<Texture>& source, SDL_Texture* gpu, Area area, glm::ivec2 size);
    // Pictures not drawn since the last call are freed, after a frame drawn whole; after one drawn in
    // part only those of textures that are gone.
    void EndFrame(bool wholeFrame);
    std::size_t Count() const { return pictures_.size(); }

private:
    struct Picture {
        std::weak_ptr<Texture> source;
        std::uint64_t revision = 0;
        Area area{};
        glm::ivec2 size{0};
        SDL_Texture* texture = nullptr;
        glm::ivec2 capacity{0};
        bool used = false;
    };
    bool Draw(Picture& picture, SDL_Texture* gpu);

    SDL_Renderer* renderer_;
    std::unordered_multimap<const Texture*, Picture> pictures_;
};

}  // namespace engine
