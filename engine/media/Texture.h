#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

struct SDL_Renderer;
struct SDL_Texture;

namespace engine {

// RGBA8 pixels kept on the CPU, rows from the top, with a GPU copy made when the renderer first asks.
// Making, decoding and editing textures may happen on any thread (one thread at a time per texture);
// the GPU copy is made, refreshed and used on the main thread only.
class Texture {
public:
    enum class Filter { Linear, Point };

    // Null (with a logged error) when the sizes are not positive or rgba is not width * height * 4 bytes.
    static std::shared_ptr<Texture> FromPixels(int width, int height, std::vector<std::uint8_t> rgba);
    // colour in 0..1 per channel.
    static std::shared_ptr<Texture> Solid(int width, int height, glm::vec4 colour);
    // PNG or JPEG (recognised by its content) through PictureDecoder; null with a logged error otherwise.
    static std::shared_ptr<Texture> Decode(std::string_view bytes);
    // Decode of a file's bytes, named after the file.
    static std::shared_ptr<Texture> Load(const std::filesystem::path& path);

    ~Texture();
    Texture(const Texture&) = delete;
    Texture& operator=(const Texture&) = delete;

    int Width() const { return width_; }
    int Height() const { return height_; }
    // The size the decoded picture declares: larger than the pixels when it was scaled down to fit.
    int DeclaredWidth() const { return declaredWidth_; }
    int DeclaredHeight() const { return declaredHeight_; }
    void SetDeclaredSize(int width, int height);
    // Counts the changes of the pixels: what was decoded from a file is unchanged while it is 0.
    std::uint64_t PixelRevision() const { return pixelRevision_; }
    const std::vector<std::uint8_t>& Pixels() const { return pixels_; }
    // Transparent black outside the texture.
    glm::u8vec4 Pixel(int x, int y) const;
    // Replaces every pixel (rgba must hold width * height * 4 bytes); the GPU copy is refreshed before
    // its next use.
    bool SetPixels(std::vector<std::uint8_t> rgba);
    // The pixels to change in place, counted as a change: the GPU copy is refreshed before its next use.
    std::span<std::uint8_t> EditPixels();

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    Filter GetFilter() const { return filter_; }
    void SetFilter(Filter filter);

    // The colour every pixel of the rectangle has, when they all have the same one; none otherwise or
    // for a rectangle outside the texture. Answers are kept until the pixels change.
    std::optional<glm::u8vec4> UniformColor(int x, int y, int width, int height) const;

    // The same shape in white: every pixel white with this texture's alpha, for tinted silhouettes.
    // Made once and kept until the pixels change.
    std::shared_ptr<Texture> Silhouette() const;

    // Pixels, declared size, name and filter; the copy has its own GPU copy.
    std::shared_ptr<Texture> Copy() const;
    // PNG bytes, empty (with a logged error) on failure.
    std::string EncodePng() const;
    bool SavePng(const std::filesystem::path& path) const;

    // Main thread only. The GPU copy for renderer, made or refreshed as needed; null when the renderer
    // cannot make it.
    SDL_Texture* GetGpuTexture(SDL_Renderer* renderer);
    // Main thread only, before renderer is destroyed: drops every GPU copy made for it, leaving their
    // freeing to the renderer's own destruction.
    static void ForgetRenderer(SDL_Renderer* renderer);

private:
    // A GPU copy counts only while its renderer has not been forgotten since the copy was made.
    struct GpuCopy {
        SDL_Renderer* renderer = nullptr;
        SDL_Texture* texture = nullptr;
        std::uint64_t rendererEpoch = 0;
    };

    Texture(int width, int height, std::vector<std::uint8_t> rgba);
    static std::shared_ptr<Texture> DecodeNamed(std::string_view bytes, const std::string& what);
    static bool IsLive(const GpuCopy& copy);
    static void Release(GpuCopy copy);
    bool MakeGpuCopy(SDL_Renderer* renderer);

    int width_;
    int height_;
    int declaredWidth_;
    int declaredHeight_;
    std::uint64_t pixelRevision_ = 0;
    std::vector<std::uint8_t> pixels_;
    std::string name_;
    Filter filter_ = Filter::Linear;
    GpuCopy gpu_;
    bool gpuPixelsStale_ = true;
    mutable std::shared_ptr<Texture> silhouette_;
    struct UniformAnswer {
        glm::ivec4 rect;
        std::optional<glm::u8vec4> color;
    };
    mutable std::vector<UniformAnswer> uniformAnswers_;
    bool gpuFilterStale_ = true;
    bool gpuFailureLogged_ = false;
};

}  // namespace engine
