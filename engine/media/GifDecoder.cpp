#include "engine/media/GifDecoder.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/media/GifLzwDecoder.h"
#include "engine/media/MediaLimits.h"

namespace engine {
namespace {

// Bounds that keep a hostile file from asking for unbounded memory; every frame is kept at full size.
constexpr int kMaxSide = 8192;
constexpr std::size_t kMaxDecodedBytes = MediaLimits::kMaxDecodedBytes;
constexpr const char* kTooManyFrames = "the frames exceed the memory allowed for one GIF";

std::size_t FrameBytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

enum class Disposal { Keep, RestoreBackground, RestorePrevious };

struct FrameControl {
    Disposal disposal = Disposal::Keep;
    float delay = 0;
    int transparentIndex = -1;
};

struct ImageRect {
    int left;
    int top;
    int width;
    int height;
};

using Palette = std::vector<std::uint8_t>;  // RGB triples

// A cursor over the file's bytes; every read fails once the bytes run out.
class ByteCursor {
public:
    explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

    std::optional<int> Byte() {
        if (at_ >= bytes_.size()) return std::nullopt;
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    std::optional<int> Word() {
        auto low = Byte();
        auto high = Byte();
        if (!low || !high) return std::nullopt;
        return *low | (*high << 8);
    }
    std::optional<std::string_view> Take(std::size_t count) {
        if (bytes_.size() - at_ < count) return std::nullopt;
        auto taken = bytes_.substr(at_, count);
        at_ += count;
        return taken;
    }
    bool SkipSubBlocks() {
        while (true) {
            auto size = Byte();
            if (!size) return false;
            if (*size == 0) return true;
            if (!Take(static_cast<std::size_t>(*size))) return false;
        }
    }
    // Joins a run of sub-blocks up to its empty terminator.
    std::optional<std::string> SubBlocks() {
        std::string joined;
        while (true) {
            auto size = Byte();
            if (!size) return std::nullopt;
            if (*size == 0) return joined;
            auto block = Take(static_cast<std::size_t>(*size));
            if (!block) return std::nullopt;
            joined += *block;
        }
    }

private:
    std::string_view bytes_;
    std::size_t at_ = 0;
};

// Reads a GIF block by block, drawing each image onto a full-size canvas.
class GifReader {
public:
    explicit GifReader(std::string_view bytes) : in_(bytes) {}

    GifAnimation Read() {
        if (!ReadHeader()) return {};
        while (true) {
            auto introducer = in_.Byte();
            if (!introducer) return Stop("the file ends before its trailer");
            if (*introducer == 0x3B) return std::move(animation_);
            if (*introducer == 0x21) {
                if (!ReadExtension()) return Stop("an extension is cut short");
            } else if (*introducer == 0x2C) {
                if (decodedBytes_ + canvas_.size() > kMaxDecodedBytes) return Stop(kTooManyFrames);
                if (!ReadImage()) return Stop("an image is cut short");
            } else {
                return Stop("an unknown block follows");
            }
        }
    }

    const std::string& Problem() const { return problem_; }

private:
    bool ReadHeader() {
        auto signature = in_.Take(6);
        if (!signature || (*signature != "GIF87a" && *signature != "GIF89a")) return Fail("not a GIF file");
        auto width = in_.Word();
        auto height = in_.Word();
        auto flags = in_.Byte();
        auto background = in_.Byte();
        auto aspect = in_.Byte();
        if (!width || !height || !flags || !background || !aspect) return Fail("the header is cut short");
        if (*width <= 0 || *height <= 0 || *width > kMaxSide || *height > kMaxSide)
            return Fail("the picture size " + std::to_string(*width) + "x" + std::to_string(*height) +
                        " is not allowed");
        width_ = *width;
        height_ = *height;
        canvas_.assign(FrameBytes(width_, height_), 0);
        if (*flags & 0x80) {
            auto palette = ReadPalette(*flags & 0x07);
            if (!palette) return Fail("the colour table is cut short");
            globalPalette_ = std::move(*palette);
        }
        return true;
    }

    std::optional<Palette> ReadPalette(int sizeBits) {
        auto bytes = in_.Take(std::size_t{3} << (sizeBits + 1));
        if (!bytes) return std::nullopt;
        return Palette(bytes->begin(), bytes->end());
    }

    bool ReadExtension() {
        auto label = in_.Byte();
        if (!label) return false;
        auto data = in_.SubBlocks();
        if (!data) return false;
        if (*label == 0xF9 && data->size() >= 4) {
            const auto flags = static_cast<std::uint8_t>((*data)[0]);
            const int centiseconds =
                static_cast<std::uint8_t>((*data)[1]) | (static_cast<std::uint8_t>((*data)[2]) << 8);
            const int disposal = (flags >> 2) & 0x07;
            control_.disposal = disposal == 2   ? Disposal::RestoreBackground
                                : disposal == 3 ? Disposal::RestorePrevious
                                                : Disposal::Keep;
            control_.delay = static_cast<float>(centiseconds) / 100.0f;
            control_.transparentIndex = (flags & 0x01) ? static_cast<std::uint8_t>((*data)[3]) : -1;
        }
        return true;
    }

    bool ReadImage() {
        auto left = in_.Word();
        auto top = in_.Word();
        auto width = in_.Word();
        auto height = in_.Word();
        auto flags = in_.Byte();
        if (!left || !top || !width || !height || !flags) return false;
        const ImageRect rect{*left, *top, *width, *height};
        const Palette* palette = &globalPalette_;
        Palette localPalette;
        if (*flags & 0x80) {
            auto read = ReadPalette(*flags & 0x07);
            if (!read) return false;
            localPalette = std::move(*read);
            palette = &localPalette;
        }
        auto minCodeSize = in_.Byte();
        if (!minCodeSize) return false;
        auto data = in_.SubBlocks();
        if (!data) return false;

        const bool interlaced = (*flags & 0x40) != 0;
        // Only what lies on the logical screen is ever drawn or held, whatever size the frame declares.
        const ImageRect visible = Clip(rect);
        const std::vector<std::uint8_t> before =
            control_.disposal == Disposal::RestorePrevious ? canvas_ : std::vector<std::uint8_t>{};
        Draw(rect, visible, *data, *minCodeSize, interlaced, *palette);
        AddFrame();
        Dispose(visible, before);
        control_ = {};
        return true;
    }

    // Image rows in the order they are stored: interlaced images store every 8th row from 0, every 8th
    // from 4, every 4th from 2, then every 2nd from 1.
    static std::vector<int> RowOrder(int height, bool interlaced) {
        std::vector<int> rows;
        rows.reserve(static_cast<std::size_t>(height));
        if (!interlaced) {
            for (int y = 0; y < height; ++y) rows.push_back(y);
            return rows;
        }
        constexpr int kStarts[] = {0, 4, 2, 1};
        constexpr int kSteps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int y = kStarts[pass]; y < height; y += kSteps[pass]) rows.push_back(y);
        return rows;
    }

    ImageRect Clip(const ImageRect& rect) const {
        const int width = std::clamp(width_ - rect.left, 0, rect.width);
        const int height = std::clamp(height_ - rect.top, 0, rect.height);
        return {rect.left, rect.top, width, height};
    }

    // Expands the image's indices onto the canvas; indices outside the visible part are skipped a row
    // piece at a time, and in a plain image the rows below the screen are never expanded.
    void Draw(const ImageRect& rect, const ImageRect& visible, std::string_view data, int minCodeSize,
              bool interlaced, const Palette& palette) {
        if (visible.width == 0 || visible.height == 0) return;
        const auto rows = RowOrder(rect.height, interlaced);
        const auto frameWidth = static_cast<std::size_t>(rect.width);
        const std::size_t needed =
            frameWidth * static_cast<std::size_t>(interlaced ? rect.height : visible.height);
        std::size_t next = 0;
        GifLzwDecoder::Expand(data, minCodeSize, needed, [&](const std::uint8_t* indices, std::size_t count) {
            for (std::size_t i = 0; i < count;) {
                const std::size_t column = next % frameWidth;
                const std::size_t inRow = std::min(count - i, frameWidth - column);
                const int row = rows[next / frameWidth];
                if (row < visible.height) {
                    const std::size_t end = std::min(column + inRow, static_cast<std::size_t>(visible.width));
                    for (std::size_t x = column; x < end; ++x)
                        Paint(rect.left + static_cast<int>(x), rect.top + row, indices[i + x - column],
                              palette);
                }
                i += inRow;
                next += inRow;
            }
        });
    }

    void Paint(int x, int y, int index, const Palette& palette) {
        if (index == control_.transparentIndex || static_cast<std::size_t>(index) * 3 + 2 >= palette.size())
            return;
        std::uint8_t* pixel = CanvasPixel(x, y);
        std::memcpy(pixel, &palette[static_cast<std::size_t>(index) * 3], 3);
        pixel[3] = 255;
    }

    void Dispose(const ImageRect& rect, const std::vector<std::uint8_t>& before) {
        if (control_.disposal == Disposal::RestorePrevious) {
            canvas_ = before;
        } else if (control_.disposal == Disposal::RestoreBackground) {
            // As browsers do: the background shows through, so the area becomes transparent.
            for (int y = rect.top; y < rect.top + rect.height; ++y)
                for (int x = rect.left; x < rect.left + rect.width; ++x) std::memset(CanvasPixel(x, y), 0, 4);
        }
    }

    void AddFrame() {
        animation_.frames.push_back(Texture::FromPixels(width_, height_, canvas_));
        animation_.delays.push_back(control_.delay);
        decodedBytes_ += canvas_.size();
    }

    std::uint8_t* CanvasPixel(int x, int y) {
        return &canvas_[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width_) +
                         static_cast<std::size_t>(x)) *
                        4];
    }

    bool Fail(std::string problem) {
        problem_ = std::move(problem);
        return false;
    }
    // Ends early with whatever frames were completed.
    GifAnimation Stop(std::string problem) {
        problem_ = std::move(problem);
        return std::move(animation_);
    }

    ByteCursor in_;
    int width_ = 0;
    int height_ = 0;
    Palette globalPalette_;
    std::vector<std::uint8_t> canvas_;
    FrameControl control_;
    GifAnimation animation_;
    std::size_t decodedBytes_ = 0;
    std::string problem_;
};

// Counts the images of a GIF by skipping over their data; stops at the first block that is cut short,
// as decoding does.
class GifWalker {
public:
    explicit GifWalker(std::string_view bytes) : in_(bytes) {}

    MediaHeader Walk() {
        MediaHeader header;
        auto signature = in_.Take(6);
        auto width = in_.Word();
        auto height = in_.Word();
        auto flags = in_.Byte();
        if (!signature || (*signature != "GIF87a" && *signature != "GIF89a"))
            return Refused("not a GIF file");
        if (!width || !height || !flags || !in_.Take(2)) return Refused("the header is cut short");
        if (*width <= 0 || *height <= 0 || *width > kMaxSide || *height > kMaxSide)
            return Refused("the picture size " + std::to_string(*width) + "x" + std::to_string(*height) +
                           " is not allowed");
        if ((*flags & 0x80) && !SkipPalette(*flags)) return Refused("the colour table is cut short");
        header.width = *width;
        header.height = *height;
        const std::size_t frameBytes = FrameBytes(*width, *height);
        std::size_t frames = 0;
        while (frameBytes * (frames + 1) <= kMaxDecodedBytes && NextImage()) ++frames;
        if (frames == 0) return Refused(frameBytes > kMaxDecodedBytes ? kTooManyFrames : "it holds no image");
        header.decodedBytes = frames * frameBytes;
        return header;
    }

private:
    static MediaHeader Refused(std::string problem) {
        MediaHeader header;
        header.problem = std::move(problem);
        return header;
    }

    bool SkipPalette(int flags) { return in_.Take(std::size_t{3} << ((flags & 0x07) + 1)).has_value(); }

    // Skips to the end of the next whole image; false at the trailer or a block cut short.
    bool NextImage() {
        while (true) {
            auto introducer = in_.Byte();
            if (!introducer || *introducer == 0x3B) return false;
            if (*introducer == 0x21) {
                if (!in_.Byte() || !in_.SkipSubBlocks()) return false;
            } else if (*introducer == 0x2C) {
                if (!in_.Take(8)) return false;
                auto flags = in_.Byte();
                if (!flags || ((*flags & 0x80) && !SkipPalette(*flags))) return false;
                return in_.Byte() && in_.SkipSubBlocks();
            } else {
                return false;
            }
        }
    }

    ByteCursor in_;
};

GifAnimation DecodeNamed(std::string_view bytes, const std::string& what) {
    GifReader reader(bytes);
    GifAnimation animation = reader.Read();
    animation.problem = reader.Problem();
    if (animation.Empty() && animation.problem.empty()) animation.problem = "it holds no image";
    if (animation.Empty()) {
        Log::Error("Could not decode the GIF " + what + ": " +
                   (reader.Problem().empty() ? std::string("it holds no image") : reader.Problem()));
    } else if (!reader.Problem().empty()) {
        Log::Warning("The GIF " + what + " is damaged (" + reader.Problem() + "); keeping its first " +
                     std::to_string(animation.frames.size()) + " frames");
    }
    return animation;
}

}  // namespace

MediaHeader GifDecoder::ReadHeader(std::string_view bytes) {
    return GifWalker(bytes).Walk();
}

GifAnimation GifDecoder::Decode(std::string_view bytes) {
    return DecodeNamed(bytes, "from memory");
}

GifAnimation GifDecoder::Load(const std::filesystem::path& path) {
    const auto bytes = ReadWholeFile(path);
    if (!bytes) {
        Log::Error("Could not read the GIF " + path.string());
        GifAnimation unread;
        unread.problem = "the file " + path.string() + " cannot be read";
        return unread;
    }
    return DecodeNamed(*bytes, path.string());
}

}  // namespace engine
