/*
 * Turns the bytes of a GIF into frames held as runs of palette indices, or only measures what that
 * would take. GifReader does the first: each image is expanded into a scratch rectangle, the part
 * its data did not reach is marked see-through, and the drawn pixels are then packed into the
 * frame. GifWalker steps over the same blocks without expanding them and applies the same size and
 * memory rules, so a change to one has to be made in the other. Both read through a ByteCursor,
 * and both give up at the first block that is cut short or unknown.
 */
#include "engine/media/GifDecoder.h"

#include <algorithm>
#include <array>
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

// Bounds that keep a hostile file from asking for unbounded memory: the indices of every frame and one
// composed picture.
constexpr int kMaxSide = 8192;
constexpr std::size_t kMaxDecodedBytes = MediaLimits::kMaxDecodedBytes;
// Shared by reader and walker, so that both refuse a file in the same words.
constexpr const char* kTooManyFrames = "the frames exceed the memory allowed for one GIF";

// Four bytes a pixel, for the one composed RGBA picture. Reader and walker both start their memory
// count from it.
std::size_t CanvasBytes(int width, int height) {
    return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
}

// What a graphic control extension says about the image that follows. The defaults serve an image
// without one: it is kept, has no delay and has no see-through index.
struct FrameControl {
    GifDisposal disposal = GifDisposal::Keep;
    float delay = 0;
    // -1 equals no index, since indices are bytes from 0 to 255.
    int transparentIndex = -1;
};

struct ImageRect {
    int left;
    int top;
    int width;
    int height;

    std::size_t Area() const { return static_cast<std::size_t>(width) * static_cast<std::size_t>(height); }
};

// Only what lies on the logical screen is ever held, whatever size the frame declares.
ImageRect ClipToScreen(const ImageRect& rect, int screenWidth, int screenHeight) {
    // On a screen 100 wide, an image at 90 that is 30 wide keeps clamp(10, 0, 30) = 10 columns.
    // One at 120 gives -20, clamped to 0: it still becomes a frame, but an empty one.
    const int width = std::clamp(screenWidth - rect.left, 0, rect.width);
    const int height = std::clamp(screenHeight - rect.top, 0, rect.height);
    return {rect.left, rect.top, width, height};
}

using Palette = std::vector<std::uint8_t>;  // RGB triples

// A cursor over the file's bytes; every read fails once the bytes run out.
class ByteCursor {
public:
    explicit ByteCursor(std::string_view bytes) : bytes_(bytes) {}

    // Goes through uint8_t because char may be signed: 0xF9 has to come out as 249, not as a
    // negative number.
    std::optional<int> Byte() {
        if (at_ >= bytes_.size()) return std::nullopt;
        return static_cast<std::uint8_t>(bytes_[at_++]);
    }
    // Low byte first: 0x2C then 0x01 is 44 + 256 = 300.
    std::optional<int> Word() {
        auto low = Byte();
        auto high = Byte();
        if (!low || !high) return std::nullopt;
        return *low | (*high << 8);
    }
    std::optional<std::string_view> Take(std::size_t count) {
        // at_ never passes the end, so this subtraction cannot wrap, whereas at_ + count might. A
        // failed Take leaves the cursor where it was.
        if (bytes_.size() - at_ < count) return std::nullopt;
        auto taken = bytes_.substr(at_, count);
        at_ += count;
        return taken;
    }
    // The same walk as SubBlocks without joining anything, for callers that need only the position
    // after the data. False means the bytes ran out before the empty terminator.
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

// Reads a GIF block by block, keeping each image's visible rectangle as indices.
class GifReader {
public:
    explicit GifReader(std::string_view bytes) : in_(bytes) {}

    // Meant to run once per reader, since the animation is moved out on return. Only the trailer
    // leaves problem_ empty; a bad header gives no frames at all, and every other exit goes
    // through Stop, which hands over the frames finished so far.
    GifAnimation Read() {
        if (!ReadHeader()) return {};
        while (true) {
            auto introducer = in_.Byte();
            if (!introducer) return Stop("the file ends before its trailer");
            if (*introducer == 0x3B) return std::move(animation_);
            if (*introducer == 0x21) {
                if (!ReadExtension()) return Stop("an extension is cut short");
            } else if (*introducer == 0x2C) {
                const ImageOutcome outcome = ReadImage();
                if (outcome == ImageOutcome::CutShort) return Stop("an image is cut short");
                if (outcome == ImageOutcome::OverBudget) return Stop(kTooManyFrames);
            } else {
                return Stop("an unknown block follows");
            }
        }
    }

    const std::string& Problem() const { return problem_; }

private:
    enum class ImageOutcome { Read, CutShort, OverBudget };

    bool ReadHeader() {
        // The checks run in file order, as each read depends on the cursor standing right behind
        // the one before.
        auto signature = in_.Take(6);
        if (!signature || (*signature != "GIF87a" && *signature != "GIF89a")) return Fail("not a GIF file");
        auto width = in_.Word();
        auto height = in_.Word();
        auto flags = in_.Byte();
        // Background and aspect are read to move the cursor on and to notice a short header; their
        // values are not used.
        auto background = in_.Byte();
        auto aspect = in_.Byte();
        if (!width || !height || !flags || !background || !aspect) return Fail("the header is cut short");
        if (*width <= 0 || *height <= 0 || *width > kMaxSide || *height > kMaxSide)
            return Fail("the picture size " + std::to_string(*width) + "x" + std::to_string(*height) +
                        " is not allowed");
        animation_.width = *width;
        animation_.height = *height;
        // The composed picture is counted before any frame, so the frames share what is left of
        // the limit.
        decodedBytes_ = CanvasBytes(*width, *height);
        if (*flags & 0x80) {
            auto palette = ReadPalette(*flags & 0x07);
            if (!palette) return Fail("the colour table is cut short");
            globalPalette_ = std::make_shared<const Palette>(std::move(*palette));
        }
        return true;
    }

    // The table holds 2^(sizeBits + 1) colours of 3 bytes: sizeBits 1 gives 3 << 2 = 12 bytes for
    // 4 colours, and 7 gives 768 for 256. The bytes are copied, so a palette outlives the file's
    // buffer.
    std::optional<Palette> ReadPalette(int sizeBits) {
        auto bytes = in_.Take(std::size_t{3} << (sizeBits + 1));
        if (!bytes) return std::nullopt;
        return Palette(bytes->begin(), bytes->end());
    }

    // Reads every extension through to its terminator, so that the next introducer is found
    // whatever the label. Only 0xF9 changes any state, and of several before one image the last
    // counts.
    bool ReadExtension() {
        auto label = in_.Byte();
        if (!label) return false;
        auto data = in_.SubBlocks();
        if (!data) return false;
        // A control block with fewer than 4 bytes is passed over and control_ stays as it was.
        if (*label == 0xF9 && data->size() >= 4) {
            const auto flags = static_cast<std::uint8_t>((*data)[0]);
            const int centiseconds =
                static_cast<std::uint8_t>((*data)[1]) | (static_cast<std::uint8_t>((*data)[2]) << 8);
            // Bits 2 to 4 of the flags: 0x09 is 00001001, which gives disposal 2 and, from its
            // lowest bit, a see-through index. Values other than 2 and 3 count as Keep.
            const int disposal = (flags >> 2) & 0x07;
            control_.disposal = disposal == 2   ? GifDisposal::RestoreBackground
                                : disposal == 3 ? GifDisposal::RestorePrevious
                                                : GifDisposal::Keep;
            control_.delay = static_cast<float>(centiseconds) / 100.0f;
            control_.transparentIndex = (flags & 0x01) ? static_cast<std::uint8_t>((*data)[3]) : -1;
        }
        return true;
    }

    // Reads one image from just after its introducer. A frame is added only once its data was read
    // up to the terminator, so a cut-short image leaves nothing behind. Data that is whole as
    // blocks but expands to too few indices still makes a frame.
    ImageOutcome ReadImage() {
        auto left = in_.Word();
        auto top = in_.Word();
        auto width = in_.Word();
        auto height = in_.Word();
        auto flags = in_.Byte();
        if (!left || !top || !width || !height || !flags) return ImageOutcome::CutShort;
        const ImageRect rect{*left, *top, *width, *height};
        const ImageRect visible = ClipToScreen(rect, animation_.width, animation_.height);
        // The upper bound is charged, not what the runs turn out to take. It is known before
        // anything is expanded, and the walker can work out the same figure, so both stop at the
        // same frame.
        const std::size_t held = GifFrame::MostBytesHeld(visible.width, visible.height);
        if (decodedBytes_ + held > kMaxDecodedBytes) return ImageOutcome::OverBudget;
        std::shared_ptr<const Palette> palette = globalPalette_;
        if (*flags & 0x80) {
            auto read = ReadPalette(*flags & 0x07);
            if (!read) return ImageOutcome::CutShort;
            palette = std::make_shared<const Palette>(std::move(*read));
        }
        auto minCodeSize = in_.Byte();
        if (!minCodeSize) return ImageOutcome::CutShort;
        auto data = in_.SubBlocks();
        if (!data) return ImageOutcome::CutShort;

        GifFrame frame;
        frame.left = visible.left;
        frame.top = visible.top;
        frame.width = visible.width;
        frame.height = visible.height;
        // With neither a table of its own nor a global one, the frame gets an empty palette rather
        // than null. No index then has a colour, so nothing of it is drawn.
        frame.palette = palette ? std::move(palette) : std::make_shared<const Palette>();
        frame.transparentIndex = control_.transparentIndex;
        frame.disposal = control_.disposal;
        frame.delay = control_.delay;
        // The zero fill matters beyond tidiness: LeaveUnreachedUnpainted counts on pixels without
        // data holding index 0. The vector is reused from image to image, so all of it is set
        // again here.
        rectangle_.assign(visible.Area(), 0);
        const bool interlaced = (*flags & 0x40) != 0;
        // These three steps depend on their order: the number of expanded indices tells where the
        // data stopped, marking the rest may choose the frame's see-through index, and packing the
        // runs relies on that index.
        const std::size_t expanded = Expand(rect, visible, *data, *minCodeSize, interlaced, rectangle_);
        LeaveUnreachedUnpainted(rect, visible, interlaced, expanded, rectangle_, frame);
        KeepDrawnRuns(frame);
        decodedBytes_ += held;
        animation_.frames.push_back(std::move(frame));
        // A control block applies to one image only; without this reset the next image would
        // inherit its delay and see-through index.
        control_ = {};
        return ImageOutcome::Read;
    }

    // Image rows in the order they are stored: interlaced images store every 8th row from 0, every 8th
    // from 4, every 4th from 2, then every 2nd from 1.
    static std::vector<int> RowOrder(int height, bool interlaced) {
        // For 10 interlaced rows the order is 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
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

    // Expands the image's indices into the frame's visible rectangle; indices outside it are skipped a
    // row piece at a time, and in a plain image the rows below the screen are never expanded.
    // Returns how many of the image's indices the data held.
    static std::size_t Expand(const ImageRect& rect, const ImageRect& visible, std::string_view data,
                              int minCodeSize, bool interlaced, std::vector<std::uint8_t>& rectangle) {
        // This also keeps the divisions by frameWidth below from meeting zero, as the visible
        // width is never more than the declared one.
        if (visible.width == 0 || visible.height == 0) return 0;
        const auto rows = RowOrder(rect.height, interlaced);
        const auto frameWidth = static_cast<std::size_t>(rect.width);
        const auto visibleWidth = static_cast<std::size_t>(visible.width);
        // A plain image can stop after its last visible row. An interlaced one stores visible rows
        // up to its last pass, so all of it has to be expanded.
        const std::size_t needed =
            frameWidth * static_cast<std::size_t>(interlaced ? rect.height : visible.height);
        // Counts indices across calls of the sink, since a piece may begin and end in the middle
        // of a row.
        std::size_t next = 0;
        GifLzwDecoder::Expand(data, minCodeSize, needed, [&](const std::uint8_t* indices, std::size_t count) {
            for (std::size_t i = 0; i < count;) {
                const std::size_t column = next % frameWidth;
                // The piece is cut at row ends: in an image 10 wide, with next at 27 and 5 indices
                // given, the first step takes 3 from column 7 and the second takes 2 from column 0
                // of the next stored row.
                const std::size_t inRow = std::min(count - i, frameWidth - column);
                const int row = rows[next / frameWidth];
                if (row < visible.height && column < visibleWidth) {
                    const std::size_t end = std::min(column + inRow, visibleWidth);
                    std::memcpy(&rectangle[static_cast<std::size_t>(row) * visibleWidth + column],
                                indices + i, end - column);
                }
                i += inRow;
                next += inRow;
            }
        });
        return next;
    }

    // Data that ends before the image does paints nothing where it did not reach: those pixels take an
    // index drawn as see-through (the frame's own, else one the reached pixels do not use).
    static void LeaveUnreachedUnpainted(const ImageRect& rect, const ImageRect& visible, bool interlaced,
                                        std::size_t expanded, std::vector<std::uint8_t>& rectangle,
                                        GifFrame& frame) {
        const auto frameWidth = static_cast<std::size_t>(rect.width);
        const std::size_t total = frameWidth * static_cast<std::size_t>(rect.height);
        // Being short of total is normal for a plain image that runs below the screen. The rows it
        // lacks are then all off the screen, so unreached stays empty and the frame is not
        // changed.
        if (visible.Area() == 0 || expanded >= total) return;
        const auto rows = RowOrder(rect.height, interlaced);
        const auto visibleWidth = static_cast<std::size_t>(visible.width);
        std::vector<std::size_t> unreached;
        // Stored row by stored row: only the rows and columns on the screen are looked at.
        for (std::size_t stored = expanded / frameWidth; stored < rows.size(); ++stored) {
            const int row = rows[stored];
            if (row >= visible.height) continue;
            // Only the row where the data stopped is partly filled: with 27 indices in an image 10
            // wide, stored row 2 begins at column 7 and later rows at 0.
            const std::size_t firstColumn = stored == expanded / frameWidth ? expanded % frameWidth : 0;
            for (std::size_t column = firstColumn; column < visibleWidth; ++column)
                unreached.push_back(static_cast<std::size_t>(row) * visibleWidth + column);
        }
        if (unreached.empty()) return;
        // The frame has no see-through index yet, so one has to be found that no reached pixel
        // uses; taking a used one would make real pixels vanish.
        if (frame.transparentIndex < 0) {
            std::array<std::size_t, 256> uses{};
            for (const std::uint8_t index : rectangle) ++uses[index];
            // Unreached pixels still hold the zero they were filled with, so they are taken out of
            // the count for index 0. Otherwise index 0 would look used even where no data gave it.
            uses[0] -= unreached.size();
            const auto unused = std::find(uses.begin(), uses.end(), std::size_t{0});
            if (unused == uses.end()) return;
            frame.transparentIndex = static_cast<int>(unused - uses.begin());
        }
        for (const std::size_t at : unreached)
            rectangle[at] = static_cast<std::uint8_t>(frame.transparentIndex);
    }

    // Keeps the expanded rectangle's drawn pixels as runs. A see-through stretch shorter than a run costs
    // stays in its run, so that no row holds more than its pixels and one run.
    void KeepDrawnRuns(GifFrame& frame) {
        // Indices past the palette count as not drawn, matching the test in GifCanvas::Draw.
        const std::size_t colours = frame.palette->size() / 3;
        const auto drawn = [&](std::uint8_t index) {
            return index != frame.transparentIndex && index < colours;
        };
        // A gap of fewer indices than a GifRun has bytes is cheaper to store as indices than to
        // bridge with a new run. GifCanvas::Draw skips such pixels when it meets them.
        constexpr int kShortestGap = static_cast<int>(sizeof(GifRun));
        runs_.clear();
        drawnIndices_.clear();
        for (int y = 0; y < frame.height; ++y) {
            const std::uint8_t* row =
                &rectangle_[static_cast<std::size_t>(y) * static_cast<std::size_t>(frame.width)];
            int x = 0;
            while (x < frame.width) {
                while (x < frame.width && !drawn(row[x])) ++x;
                if (x == frame.width) break;
                const int start = x;
                int end = x;  // one past the last drawn pixel of the run
                while (x < frame.width) {
                    if (drawn(row[x])) {
                        end = ++x;
                        continue;
                    }
                    int gapEnd = x;
                    while (gapEnd < frame.width && !drawn(row[gapEnd])) ++gapEnd;
                    // A gap reaching the row's end is never kept, however short, so a run always
                    // ends on a drawn pixel.
                    if (gapEnd == frame.width || gapEnd - x >= kShortestGap) break;
                    x = gapEnd;
                }
                // The casts lose nothing: rows and columns lie within the clipped frame, and the
                // screen's sides are at most kMaxSide.
                runs_.push_back({static_cast<std::uint16_t>(y), static_cast<std::uint16_t>(start),
                                 static_cast<std::uint16_t>(end - start)});
                drawnIndices_.insert(drawnIndices_.end(), row + start, row + end);
                // x already stands here when a gap ended the run; the next pass skips the gap and
                // looks for another start.
                x = end;
            }
        }
        // Copied rather than moved, so that the scratch vectors keep their capacity for the next
        // image.
        frame.runs.assign(runs_.begin(), runs_.end());
        frame.indices.assign(drawnIndices_.begin(), drawnIndices_.end());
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
    // Shared by the frames that bring no table of their own; null when the file has no global one.
    std::shared_ptr<const Palette> globalPalette_;
    FrameControl control_;
    GifAnimation animation_;
    // The image being read, expanded over its whole visible rectangle, and what it draws of it.
    std::vector<std::uint8_t> rectangle_;
    std::vector<GifRun> runs_;
    std::vector<std::uint8_t> drawnIndices_;
    // The canvas plus the upper bound of each frame kept so far; ReadImage never lets it pass
    // kMaxDecodedBytes.
    std::size_t decodedBytes_ = 0;
    std::string problem_;
};

// Counts the images of a GIF by skipping over their data; stops at the first block that is cut short,
// as decoding does.
class GifWalker {
public:
    explicit GifWalker(std::string_view bytes) : in_(bytes) {}

    // Gives the size and memory that decoding would arrive at. A problem is reported only when not
    // even one image can be kept; a break after that merely ends the count, as the reader keeps
    // the earlier frames too.
    MediaHeader Walk() {
        MediaHeader header;
        auto signature = in_.Take(6);
        auto width = in_.Word();
        auto height = in_.Word();
        auto flags = in_.Byte();
        if (!signature || (*signature != "GIF87a" && *signature != "GIF89a"))
            return Refused("not a GIF file");
        // Take(2) steps over the background and aspect bytes.
        if (!width || !height || !flags || !in_.Take(2)) return Refused("the header is cut short");
        if (*width <= 0 || *height <= 0 || *width > kMaxSide || *height > kMaxSide)
            return Refused("the picture size " + std::to_string(*width) + "x" + std::to_string(*height) +
                           " is not allowed");
        if ((*flags & 0x80) && !SkipPalette(*flags)) return Refused("the colour table is cut short");
        header.width = *width;
        header.height = *height;
        // As decoding does: one composed picture, and the most each frame that fits may hold.
        std::size_t total = CanvasBytes(*width, *height);
        std::size_t frames = 0;
        bool overBudget = false;
        while (const auto held = NextImageHeld(*width, *height)) {
            overBudget = total + *held > kMaxDecodedBytes;
            if (overBudget) break;
            total += *held;
            ++frames;
        }
        // With no frame counted, overBudget tells an image too big for the limit from a file
        // without a whole image.
        if (frames == 0) return Refused(overBudget ? kTooManyFrames : "it holds no image");
        header.decodedBytes = total;
        return header;
    }

private:
    static MediaHeader Refused(std::string problem) {
        MediaHeader header;
        header.problem = std::move(problem);
        return header;
    }

    // Takes the whole flags byte and masks the size bits itself, whereas ReadPalette expects them
    // already masked.
    bool SkipPalette(int flags) { return in_.Take(std::size_t{3} << ((flags & 0x07) + 1)).has_value(); }

    // Skips to the end of the next whole image and gives the most it holds decoded; none at the trailer or
    // a block cut short.
    std::optional<std::size_t> NextImageHeld(int screenWidth, int screenHeight) {
        while (true) {
            auto introducer = in_.Byte();
            if (!introducer || *introducer == 0x3B) return std::nullopt;
            if (*introducer == 0x21) {
                if (!in_.Byte() || !in_.SkipSubBlocks()) return std::nullopt;
            } else if (*introducer == 0x2C) {
                auto left = in_.Word();
                auto top = in_.Word();
                auto width = in_.Word();
                auto height = in_.Word();
                auto flags = in_.Byte();
                if (!left || !top || !width || !height || !flags) return std::nullopt;
                if ((*flags & 0x80) && !SkipPalette(*flags)) return std::nullopt;
                // The single byte is the minimum code size, which stands before the image data.
                if (!in_.Byte() || !in_.SkipSubBlocks()) return std::nullopt;
                const ImageRect visible =
                    ClipToScreen({*left, *top, *width, *height}, screenWidth, screenHeight);
                return GifFrame::MostBytesHeld(visible.width, visible.height);
            } else {
                return std::nullopt;
            }
        }
    }

    ByteCursor in_;
};

// Runs the reader and logs the result under the name in what. An animation can carry both frames
// and a problem, so callers tell a damaged file from a useless one by Empty(), not by the problem.
GifAnimation DecodeNamed(std::string_view bytes, const std::string& what) {
    GifReader reader(bytes);
    GifAnimation animation = reader.Read();
    animation.problem = reader.Problem();
    // Reached by a file that is whole but goes straight to its trailer: the reader has no
    // complaint, yet there is nothing to show.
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
    // The reader only views these bytes, so they have to stay alive until it returns; the
    // animation keeps copies.
    return DecodeNamed(*bytes, path.string());
}

}  // namespace engine
