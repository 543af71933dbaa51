#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Writes small GIF89a files frame by frame, with real LZW compression, so that decoders meet growing
// code widths the way they do in files made by other programs.
class MediaGifWriter {
public:
    enum class Disposal { Unspecified = 0, Keep = 1, RestoreBackground = 2, RestorePrevious = 3 };
    struct Frame {
        int left = 0;
        int top = 0;
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> indices;  // width * height palette indices, rows from the top
        int delayCentiseconds = 10;
        Disposal disposal = Disposal::Unspecified;
        int transparentIndex = -1;
        bool interlaced = false;
        // The frame's own colour table; empty: the global one.
        std::vector<std::array<std::uint8_t, 3>> localPalette;
    };

    // palette: up to 256 colours; the background index is 0.
    MediaGifWriter(int width, int height, std::vector<std::array<std::uint8_t, 3>> palette)
        : paletteBits_(PaletteBits(palette.size())) {
        bytes_ = "GIF89a";
        Word(width);
        Word(height);
        Byte(0x80 | 0x70 | (paletteBits_ - 1));
        Byte(0);  // background index
        Byte(0);  // aspect ratio
        palette.resize(std::size_t{1} << paletteBits_);
        for (const auto& colour : palette)
            for (auto channel : colour) Byte(channel);
    }

    void Add(const Frame& frame) {
        Byte(0x21);
        Byte(0xF9);
        Byte(4);
        Byte((static_cast<int>(frame.disposal) << 2) | (frame.transparentIndex >= 0 ? 1 : 0));
        Word(frame.delayCentiseconds);
        Byte(frame.transparentIndex >= 0 ? frame.transparentIndex : 0);
        Byte(0);

        Byte(0x2C);
        Word(frame.left);
        Word(frame.top);
        Word(frame.width);
        Word(frame.height);
        const int localBits = frame.localPalette.empty() ? 0 : PaletteBits(frame.localPalette.size());
        Byte((frame.interlaced ? 0x40 : 0) | (localBits > 0 ? 0x80 | (localBits - 1) : 0));
        if (localBits > 0) {
            auto palette = frame.localPalette;
            palette.resize(std::size_t{1} << localBits);
            for (const auto& colour : palette)
                for (auto channel : colour) Byte(channel);
        }
        WriteImageData(frame.interlaced ? Interlace(frame) : frame.indices,
                       localBits > 0 ? localBits : paletteBits_);
        frameEnds_.push_back(bytes_.size());
    }

    // The whole file, trailer included.
    std::string Bytes() const { return bytes_ + ';'; }
    // Where each frame's data ends in Bytes(), for cutting files short.
    const std::vector<std::size_t>& FrameEnds() const { return frameEnds_; }

    // A frame covering (left, top, width, height) in one palette index.
    static Frame Filled(int left, int top, int width, int height, std::uint8_t index) {
        Frame frame;
        frame.left = left;
        frame.top = top;
        frame.width = width;
        frame.height = height;
        frame.indices.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), index);
        return frame;
    }

private:
    static int PaletteBits(std::size_t colours) {
        int bits = 1;
        while ((std::size_t{1} << bits) < colours) ++bits;
        return bits;
    }

    // Rows stored as every 8th from 0, every 8th from 4, every 4th from 2, every 2nd from 1.
    static std::vector<std::uint8_t> Interlace(const Frame& frame) {
        std::vector<std::uint8_t> stored;
        const int starts[] = {0, 4, 2, 1};
        const int steps[] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass) {
            for (int y = starts[pass]; y < frame.height; y += steps[pass]) {
                auto row = frame.indices.begin() + static_cast<std::ptrdiff_t>(y) * frame.width;
                stored.insert(stored.end(), row, row + frame.width);
            }
        }
        return stored;
    }

    void Byte(int value) { bytes_.push_back(static_cast<char>(value & 0xFF)); }
    void Word(int value) {
        Byte(value);
        Byte(value >> 8);
    }

    void WriteImageData(const std::vector<std::uint8_t>& indices, int paletteBits) {
        const int minCodeSize = paletteBits < 2 ? 2 : paletteBits;
        Byte(minCodeSize);
        std::string packed = Compress(indices, minCodeSize);
        for (std::size_t at = 0; at < packed.size(); at += 255) {
            std::string block = packed.substr(at, 255);
            Byte(static_cast<int>(block.size()));
            bytes_ += block;
        }
        Byte(0);
    }

    // GIF's LZW: codes packed from the low bit up, the code width growing as the table fills.
    static std::string Compress(const std::vector<std::uint8_t>& indices, int minCodeSize) {
        const int clearCode = 1 << minCodeSize;
        const int endCode = clearCode + 1;
        std::string out;
        std::uint32_t bitBuffer = 0;
        int bitCount = 0;
        int codeSize = minCodeSize + 1;
        auto emit = [&](int code) {
            bitBuffer |= static_cast<std::uint32_t>(code) << bitCount;
            bitCount += codeSize;
            while (bitCount >= 8) {
                out.push_back(static_cast<char>(bitBuffer & 0xFF));
                bitBuffer >>= 8;
                bitCount -= 8;
            }
        };
        std::map<std::pair<int, int>, int> table;
        int lastCode = endCode;
        emit(clearCode);
        int current = -1;
        for (std::uint8_t index : indices) {
            if (current < 0) {
                current = index;
                continue;
            }
            if (auto found = table.find({current, index}); found != table.end()) {
                current = found->second;
                continue;
            }
            emit(current);
            table[{current, index}] = ++lastCode;
            if (lastCode >= (1 << codeSize)) ++codeSize;
            if (lastCode == 4095) {
                emit(clearCode);
                table.clear();
                codeSize = minCodeSize + 1;
                lastCode = endCode;
            }
            current = index;
        }
        if (current >= 0) emit(current);
        emit(endCode);
        if (bitCount > 0) out.push_back(static_cast<char>(bitBuffer & 0xFF));
        return out;
    }

    int paletteBits_;
    std::string bytes_;
    std::vector<std::size_t> frameEnds_;
};

}  // namespace testsupport
