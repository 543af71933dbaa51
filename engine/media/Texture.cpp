/*
 * Keeps a picture's RGBA8 pixels on the CPU and mirrors them to one SDL texture on demand. Edits
 * mark the GPU copy stale and drop the cached silhouette and uniform-colour answers; GetGpuTexture
 * later recreates, uploads or refilters as the marks say. Each GPU copy records its renderer's
 * epoch, and ForgetRenderer raises that epoch, so a copy from a forgotten renderer is neither used
 * nor freed through a dead pointer. The epoch table is shared by all textures and guarded by a
 * mutex, while a texture's own fields have no lock.
 */
#include "engine/media/Texture.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <unordered_map>

#include "engine/core/AtomicFile.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/media/PictureDecoder.h"
#include "engine/media/PngCodec.h"

namespace engine {
namespace {

// How many times each renderer address has been forgotten: a copy made before the latest count belongs
// to a renderer that is gone (or to an older one that happened to have the same address).
std::mutex g_epochMutex;
std::unordered_map<SDL_Renderer*, std::uint64_t> g_rendererEpochs;

// An address never forgotten counts as 0. A copy made at 0 stops matching once ForgetRenderer
// raises the count to 1, and a new renderer at the same address makes its copies with 1.
std::uint64_t RendererEpoch(SDL_Renderer* renderer) {
    std::lock_guard lock(g_epochMutex);
    auto found = g_rendererEpochs.find(renderer);
    return found == g_rendererEpochs.end() ? 0 : found->second;
}

std::size_t ByteCount(int width, int height) {
    // Widening before multiplying keeps large sizes from overflowing int: 32768x32768 needs
    // 4294967296 bytes.
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

std::uint8_t ChannelByte(float value) {
    // Rounds to the nearest byte after clamping: 0.5 gives 127.5 and so 128, while 1.7 gives 255.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width),
      height_(height),
      declaredWidth_(width),
      declaredHeight_(height),
      pixels_(std::move(rgba)) {}

Texture::~Texture() {
    Release(gpu_);
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
    // The sign tests come first, as a negative side would turn into a huge size_t in ByteCount.
    if (width <= 0 || height <= 0 || rgba.size() != ByteCount(width, height)) {
        Log::Error("A texture of " + std::to_string(width) + "x" + std::to_string(height) + " cannot take " +
                   std::to_string(rgba.size()) + " bytes of pixels");
        return nullptr;
    }
    return std::shared_ptr<Texture>(new Texture(width, height, std::move(rgba)));
}

std::shared_ptr<Texture> Texture::Solid(int width, int height, glm::vec4 colour) {
    if (width <= 0 || height <= 0) return FromPixels(width, height, {});
    const std::uint8_t pixel[4] = {ChannelByte(colour.x), ChannelByte(colour.y), ChannelByte(colour.z),
                                   ChannelByte(colour.w)};
    std::vector<std::uint8_t> rgba(ByteCount(width, height));
    for (std::size_t i = 0; i < rgba.size(); i += 4) std::memcpy(&rgba[i], pixel, 4);
    return FromPixels(width, height, std::move(rgba));
}

std::shared_ptr<Texture> Texture::Decode(std::string_view bytes) {
    return DecodeNamed(bytes, "from memory");
}

std::shared_ptr<Texture> Texture::Load(const std::filesystem::path& path) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        Log::Error("Could not read the picture " + path.string());
        return nullptr;
    }
    auto texture = DecodeNamed(*bytes, path.string());
    if (texture) texture->SetName(path.stem().string());
    return texture;
}

std::shared_ptr<Texture> Texture::DecodeNamed(std::string_view bytes, const std::string& what) {
    PictureDecoder::Result decoded = PictureDecoder::Decode(bytes);
    if (!decoded.texture) {
        Log::Error("Could not decode the picture " + what + ": " + decoded.problem);
    } else if (!decoded.problem.empty()) {
        Log::Warning("The picture " + what + " is damaged (" + decoded.problem + "); showing what was read");
    }
    return decoded.texture;
}

void Texture::SetDeclaredSize(int width, int height) {
    declaredWidth_ = width > 0 ? width : width_;
    declaredHeight_ = height > 0 ? height : height_;
}

glm::u8vec4 Texture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const std::uint8_t* pixel = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                          static_cast<std::size_t>(x)) *
                                         4];
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

bool Texture::SetPixels(std::vector<std::uint8_t> rgba) {
    // Keeping the byte count at width * height * 4 is what lets Pixel index and GetGpuTexture
    // upload without checking the vector's size.
    if (rgba.size() != pixels_.size()) {
        Log::Error("The texture " + name_ + " needs " + std::to_string(pixels_.size()) +
                   " bytes of pixels, not " + std::to_string(rgba.size()));
        return false;
    }
    pixels_ = std::move(rgba);
    EditPixels();
    return true;
}

// The marks are set before the caller writes, so call this again for a new round of edits: writes
// through a span kept past a GetGpuTexture, Silhouette or UniformColor call would not be noticed.
std::span<std::uint8_t> Texture::EditPixels() {
    ++pixelRevision_;
    gpuPixelsStale_ = true;
    silhouette_.reset();
    uniformAnswers_.clear();
    return pixels_;
}

// Compares against the top-left pixel and stops at the first difference. Rectangles that are empty
// or reach outside are remembered as having no colour. The cache changes in a const method, so
// even readers must keep to one thread at a time.
std::optional<glm::u8vec4> Texture::UniformColor(int x, int y, int width, int height) const {
    const glm::ivec4 rect(x, y, width, height);
    for (const auto& answer : uniformAnswers_)
        if (answer.rect == rect) return answer.color;
    std::optional<glm::u8vec4> color;
    if (x >= 0 && y >= 0 && width > 0 && height > 0 && x + width <= width_ && y + height <= height_) {
        color = Pixel(x, y);
        for (int row = y; row < y + height && color; ++row)
            for (int column = x; column < x + width; ++column)
                if (Pixel(column, row) != *color) {
                    color.reset();
                    break;
                }
    }
    // Nine-slice pictures ask about nine rectangles each; a texture asked about many more is not one.
    constexpr std::size_t kMaxAnswers = 32;
    if (uniformAnswers_.size() >= kMaxAnswers) uniformAnswers_.clear();
    uniformAnswers_.push_back({rect, color});
    return color;
}

std::shared_ptr<Texture> Texture::Silhouette() const {
    if (silhouette_) return silhouette_;
    std::vector<std::uint8_t> white(pixels_.size(), 255);
    // Alpha is every fourth byte from index 3; the colour bytes keep the 255 they were filled
    // with.
    for (std::size_t i = 3; i < pixels_.size(); i += 4) white[i] = pixels_[i];
    silhouette_ = FromPixels(width_, height_, std::move(white));
    if (silhouette_) silhouette_->SetFilter(filter_);
    return silhouette_;
}

void Texture::SetFilter(Filter filter) {
    if (filter_ == filter) return;
    filter_ = filter;
    gpuFilterStale_ = true;
}

std::shared_ptr<Texture> Texture::Copy() const {
    // The copy starts with revision 0, empty caches and no GPU copy, whatever state this texture
    // is in.
    auto copy = std::shared_ptr<Texture>(new Texture(width_, height_, pixels_));
    copy->declaredWidth_ = declaredWidth_;
    copy->declaredHeight_ = declaredHeight_;
    copy->name_ = name_;
    copy->filter_ = filter_;
    return copy;
}

std::string Texture::EncodePng() const {
    std::string problem;
    std::string png = PngCodec::Encode(width_, height_, pixels_, problem);
    if (png.empty()) Log::Error("Could not encode the texture " + name_ + " as PNG: " + problem);
    return png;
}

bool Texture::SavePng(const std::filesystem::path& path) const {
    const std::string bytes = EncodePng();
    // A failed encode gives no bytes, and stopping there keeps an existing file from being
    // overwritten with nothing.
    return !bytes.empty() && AtomicFile::Write(path, bytes);
}

SDL_Texture* Texture::GetGpuTexture(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
    // There is room for one copy, so a request from another renderer replaces it, as does a
    // forgotten epoch. Without the reset MakeGpuCopy would be skipped and the old pointer used.
    if (gpu_.texture && (gpu_.renderer != renderer || !IsLive(gpu_))) {
        Release(gpu_);
        gpu_ = {};
    }
    if (!gpu_.texture && !MakeGpuCopy(renderer)) return nullptr;
    if (gpuPixelsStale_) {
        SDL_UpdateTexture(gpu_.texture, nullptr, pixels_.data(), width_ * 4);
        gpuPixelsStale_ = false;
    }
    if (gpuFilterStale_) {
        SDL_SetTextureScaleMode(gpu_.texture,
                                filter_ == Filter::Linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        gpuFilterStale_ = false;
    }
    return gpu_.texture;
}

bool Texture::MakeGpuCopy(SDL_Renderer* renderer) {
    SDL_Texture* texture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC, width_, height_);
    if (!texture) {
        // Once per texture: the renderer asks again every frame.
        if (!gpuFailureLogged_)
            Log::Error("Could not make the GPU texture for " + name_ + ": " + SDL_GetError());
        gpuFailureLogged_ = true;
        return false;
    }
    SDL_SetTextureBlendMode(texture, SDL_BLENDMODE_BLEND);
    gpu_ = {renderer, texture, RendererEpoch(renderer)};
    // A new SDL texture has no pixels or filter of ours yet, so both marks make GetGpuTexture set
    // them.
    gpuPixelsStale_ = true;
    gpuFilterStale_ = true;
    return true;
}

bool Texture::IsLive(const GpuCopy& copy) {
    return copy.rendererEpoch == RendererEpoch(copy.renderer);
}

void Texture::Release(GpuCopy copy) {
    if (!copy.texture) return;
    // The last owner of a texture may be a worker; GPU work waits for the main thread.
    MainThread::Post([copy] {
        // Checked when the posted work runs, not when it is posted: the renderer may have been
        // forgotten in between, and destroying a renderer frees its textures, so a second destroy
        // would hit freed memory. The copy is captured by value because the Texture itself may be
        // gone by then.
        if (IsLive(copy)) SDL_DestroyTexture(copy.texture);
    });
}

void Texture::ForgetRenderer(SDL_Renderer* renderer) {
    std::lock_guard lock(g_epochMutex);
    ++g_rendererEpochs[renderer];
}

}  // namespace engine
