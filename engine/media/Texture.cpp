#include "engine/media/Texture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <unordered_map>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"

namespace engine {
namespace {

// How many times each renderer address has been forgotten: a copy made before the latest count belongs
// to a renderer that is gone (or to an older one that happened to have the same address).
std::mutex g_epochMutex;
std::unordered_map<SDL_Renderer*, std::uint64_t> g_rendererEpochs;

std::uint64_t RendererEpoch(SDL_Renderer* renderer) {
    std::lock_guard lock(g_epochMutex);
    auto found = g_rendererEpochs.find(renderer);
    return found == g_rendererEpochs.end() ? 0 : found->second;
}

// SDL_image sets its codecs up lazily without locking; doing it once up front keeps decoding on
// several threads at a time safe.
void EnsureImageCodecs() {
    static std::once_flag once;
    std::call_once(once, [] { IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG); });
}

std::size_t ByteCount(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// An SDL write stream that appends to a string, for encoders that only know how to write to streams.
class StringWriter {
public:
    StringWriter() : ops_(SDL_AllocRW()) {
        if (!ops_) return;
        ops_->type = SDL_RWOPS_UNKNOWN;
        ops_->hidden.unknown.data1 = this;
        ops_->size = [](SDL_RWops* ops) { return static_cast<Sint64>(Self(ops).bytes_.size()); };
        ops_->seek = &StringWriter::Seek;
        ops_->read = [](SDL_RWops*, void*, size_t, size_t) -> size_t { return 0; };
        ops_->write = &StringWriter::Write;
        ops_->close = [](SDL_RWops*) { return 0; };
    }
    ~StringWriter() {
        if (ops_) SDL_FreeRW(ops_);
    }
    StringWriter(const StringWriter&) = delete;
    StringWriter& operator=(const StringWriter&) = delete;

    SDL_RWops* Ops() const { return ops_; }
    std::string Take() { return std::move(bytes_); }

private:
    static StringWriter& Self(SDL_RWops* ops) {
        return *static_cast<StringWriter*>(ops->hidden.unknown.data1);
    }

    static Sint64 SDLCALL Seek(SDL_RWops* ops, Sint64 offset, int whence) {
        auto& self = Self(ops);
        Sint64 base = whence == RW_SEEK_SET   ? 0
                      : whence == RW_SEEK_CUR ? static_cast<Sint64>(self.position_)
                                              : static_cast<Sint64>(self.bytes_.size());
        if (base + offset < 0) return SDL_SetError("Seek before the start of the stream");
        self.position_ = static_cast<std::size_t>(base + offset);
        return static_cast<Sint64>(self.position_);
    }

    static size_t SDLCALL Write(SDL_RWops* ops, const void* data, size_t size, size_t count) {
        auto& self = Self(ops);
        const std::size_t length = size * count;
        if (self.bytes_.size() < self.position_ + length) self.bytes_.resize(self.position_ + length);
        std::memcpy(self.bytes_.data() + self.position_, data, length);
        self.position_ += length;
        return count;
    }

    SDL_RWops* ops_;
    std::string bytes_;
    std::size_t position_ = 0;
};

std::vector<std::uint8_t> RgbaPixelsOf(SDL_Surface* surface) {
    const auto rowBytes = static_cast<std::size_t>(surface->w) * 4;
    std::vector<std::uint8_t> pixels(rowBytes * static_cast<std::size_t>(surface->h));
    SDL_LockSurface(surface);
    const auto* source = static_cast<const std::uint8_t*>(surface->pixels);
    for (int y = 0; y < surface->h; ++y) {
        std::memcpy(pixels.data() + rowBytes * static_cast<std::size_t>(y),
                    source + static_cast<std::ptrdiff_t>(y) * surface->pitch, rowBytes);
    }
    SDL_UnlockSurface(surface);
    return pixels;
}

std::uint8_t ChannelByte(float value) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

Texture::Texture(int width, int height, std::vector<std::uint8_t> rgba)
    : width_(width), height_(height), pixels_(std::move(rgba)) {}

Texture::~Texture() {
    Release(gpu_);
}

std::shared_ptr<Texture> Texture::FromPixels(int width, int height, std::vector<std::uint8_t> rgba) {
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
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        Log::Error("Could not read the picture " + path.string());
        return nullptr;
    }
    std::string bytes{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    auto texture = DecodeNamed(bytes, path.string());
    if (texture) texture->SetName(path.stem().string());
    return texture;
}

std::shared_ptr<Texture> Texture::DecodeNamed(std::string_view bytes, const std::string& what) {
    auto fail = [&](const std::string& reason) {
        Log::Error("Could not decode the picture " + what + ": " + reason);
        return nullptr;
    };
    if (bytes.empty()) return fail("no bytes");
    if (bytes.size() > static_cast<std::size_t>(INT_MAX)) return fail("too large");
    EnsureImageCodecs();
    SDL_RWops* stream = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!stream) return fail(SDL_GetError());
    SDL_Surface* decoded = IMG_Load_RW(stream, 1);
    if (!decoded) return fail(IMG_GetError());
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(decoded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(decoded);
    if (!rgba) return fail(SDL_GetError());
    auto texture = FromPixels(rgba->w, rgba->h, RgbaPixelsOf(rgba));
    SDL_FreeSurface(rgba);
    return texture;
}

glm::u8vec4 Texture::Pixel(int x, int y) const {
    if (x < 0 || y < 0 || x >= width_ || y >= height_) return {0, 0, 0, 0};
    const std::uint8_t* pixel = &pixels_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                                          static_cast<std::size_t>(x)) *
                                         4];
    return {pixel[0], pixel[1], pixel[2], pixel[3]};
}

bool Texture::SetPixels(std::vector<std::uint8_t> rgba) {
    if (rgba.size() != pixels_.size()) {
        Log::Error("The texture " + name_ + " needs " + std::to_string(pixels_.size()) +
                   " bytes of pixels, not " + std::to_string(rgba.size()));
        return false;
    }
    pixels_ = std::move(rgba);
    gpuPixelsStale_ = true;
    silhouette_.reset();
    uniformAnswers_.clear();
    return true;
}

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
    auto copy = std::shared_ptr<Texture>(new Texture(width_, height_, pixels_));
    copy->name_ = name_;
    copy->filter_ = filter_;
    return copy;
}

std::string Texture::EncodePng() const {
    EnsureImageCodecs();
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        const_cast<std::uint8_t*>(pixels_.data()), width_, height_, 32, width_ * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surface) {
        Log::Error("Could not encode the texture " + name_ + " as PNG: " + SDL_GetError());
        return {};
    }
    StringWriter writer;
    const bool saved = writer.Ops() && IMG_SavePNG_RW(surface, writer.Ops(), 0) == 0;
    SDL_FreeSurface(surface);
    if (!saved) {
        Log::Error("Could not encode the texture " + name_ + " as PNG: " + IMG_GetError());
        return {};
    }
    return writer.Take();
}

bool Texture::SavePng(const std::filesystem::path& path) const {
    const std::string bytes = EncodePng();
    return !bytes.empty() && AtomicFile::Write(path, bytes);
}

SDL_Texture* Texture::GetGpuTexture(SDL_Renderer* renderer) {
    if (!renderer) return nullptr;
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
        if (IsLive(copy)) SDL_DestroyTexture(copy.texture);
    });
}

void Texture::ForgetRenderer(SDL_Renderer* renderer) {
    std::lock_guard lock(g_epochMutex);
    ++g_rendererEpochs[renderer];
}

}  // namespace engine
