#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine {

// What happens to a frame's rectangle before the next frame is drawn.
enum class GifDisposal { Keep, RestoreBackground, RestorePrevious };

// A piece of one row of a frame's rectangle, relative to the rectangle.
struct GifRun {
    std::uint16_t row = 0;
    std::uint16_t column = 0;
    std::uint16_t length = 0;
};

// One GIF image as the file holds it: the pixels of its rectangle (clipped to the logical screen) that it
// draws, as runs of palette indices, the palette they index, the index drawn as see-through, and what
// follows it. Most frames of an animated GIF draw a small part of their rectangle; see-through stretches
// longer than a run's own size are left out, shorter ones stay in their run and are skipped when drawn.
struct GifFrame {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    // Rows from the top, left to right within a row.
    std::vector<GifRun> runs;
    // The runs' indices, one run after another.
    std::vector<std::uint8_t> indices;
    // RGB triples; the file's global table is shared by every frame that uses it.
    std::shared_ptr<const std::vector<std::uint8_t>> palette;
    int transparentIndex = -1;
    GifDisposal disposal = GifDisposal::Keep;
    // Seconds the frame stays on screen, as the file says.
    float delay = 0;

    // The most memory a frame of that rectangle holds: a row costs at most its pixels and one run.
    static std::size_t MostBytesHeld(int width, int height) {
        if (width <= 0 || height <= 0) return 0;
        return static_cast<std::size_t>(height) * (static_cast<std::size_t>(width) + sizeof(GifRun));
    }
    std::size_t BytesHeld() const { return indices.size() + runs.size() * sizeof(GifRun); }
};

// A GIF's frames kept as the runs of indices they draw: a GifCanvas composes them into full pictures, so
// that a long GIF takes about a byte a pixel of what it draws, not four bytes a pixel a frame.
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
        for (const auto& frame : frames) bytes += frame.BytesHeld();
        return bytes;
    }
    // The memory of one composed picture.
    std::size_t CanvasBytes() const {
        return static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4;
    }
};

}  // namespace engine
