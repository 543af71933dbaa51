#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// What happens to a frame's rectangle before the next frame is drawn.
enum class GifDisposal { Keep, RestoreBackground, RestorePrevious };

// One GIF image as the file holds it: palette indices of its rectangle (clipped to the logical screen),
// the palette they index, the index drawn as see-through, and what follows it.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // width * height indices, rows from the top.
    std::vector<std::uint8_t> indices;
    // RGB triples; the file's global table is shared by every frame that uses it.
    std::shared_ptr<const std::vector<std::uint8_t>> palette;
    int transparentIndex = -1;
    GifDisposal disposal = GifDisposal::Keep;
    // Seconds the frame stays on screen, as the file says.
    float delay = 0;
};

// A GIF's frames kept as the file's indexed rectangles: a GifCanvas composes them into full pictures, so
// that a long GIF takes about a byte a pixel of what it changes, not four bytes a pixel a frame.
struct GifAnimation {
    // The logical screen.
    int width = 0;
    int height = 0;
    std::vector<GifFrame> frames;
    // Why reading stopped before the end (the frames before stay), or why nothing was read; empty for a
    // whole file.
    std::string problem;

    bool Empty() const { return frames.empty(); }
    // The memory the frames hold, palettes aside.
    std::size_t IndexedBytes() const {
        std::size_t bytes = 0;
        for (const auto& frame : frames) bytes += frame.indices.size();
        return bytes;
    }
    // The memory of one composed picture.
    std::size_t CanvasBytes() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

}  // namespace engine
