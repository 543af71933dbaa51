#include "engine/media/GifLzwDecoder.h"

#include <array>

namespace engine {
namespace {

constexpr int kMaxCodeBits = 12;
constexpr int kTableSize = 1 << kMaxCodeBits;

// Reads codes of a changing width, low bits first.
class CodeReader {
public:
    explicit CodeReader(std::string_view data) : data_(data) {}

    // -1 once the data runs out.
    int Read(int width) {
        while (bitCount_ < width) {
            if (next_ >= data_.size()) return -1;
            bits_ |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(data_[next_++])) << bitCount_;
            bitCount_ += 8;
        }
        const int code = static_cast<int>(bits_ & ((1u << width) - 1));
        bits_ >>= width;
        bitCount_ -= width;
        return code;
    }

private:
    std::string_view data_;
    std::size_t next_ = 0;
    std::uint32_t bits_ = 0;
    int bitCount_ = 0;
};

// Collects indices and hands them on a table's worth at a time.
class RunBuffer {
public:
    explicit RunBuffer(const GifLzwDecoder::Sink& sink) : sink_(sink) {}

    std::size_t size() const { return given_ + count_; }
    void push_back(std::uint8_t index) {
        if (count_ == run_.size()) Flush();
        run_[count_++] = index;
    }
    std::size_t Finish() {
        Flush();
        return given_;
    }

private:
    void Flush() {
        if (count_ > 0) sink_(run_.data(), count_);
        given_ += count_;
        count_ = 0;
    }

    const GifLzwDecoder::Sink& sink_;
    std::array<std::uint8_t, kTableSize> run_{};
    std::size_t count_ = 0;
    std::size_t given_ = 0;
};

}  // namespace

std::size_t GifLzwDecoder::Expand(std::string_view data, int minCodeSize, std::size_t pixelCount,
                                  const Sink& sink) {
    if (minCodeSize < 1 || minCodeSize >= kMaxCodeBits) return 0;
    RunBuffer out(sink);

    const int clearCode = 1 << minCodeSize;
    const int endCode = clearCode + 1;
    // Each table entry is a shorter entry (its prefix) plus one index; literals are their own roots.
    std::array<std::uint16_t, kTableSize> prefix{};
    std::array<std::uint8_t, kTableSize> suffix{};
    std::array<std::uint8_t, kTableSize> expanded{};
    for (int literal = 0; literal < clearCode; ++literal)
        suffix[static_cast<std::size_t>(literal)] = static_cast<std::uint8_t>(literal);

    CodeReader reader(data);
    int width = minCodeSize + 1;
    int nextCode = endCode + 1;
    int previous = -1;
    // Writes the string of code (known to exist) and gives its first index.
    auto emit = [&](int code) {
        std::size_t length = 0;
        while (code >= clearCode) {
            expanded[length++] = suffix[static_cast<std::size_t>(code)];
            code = prefix[static_cast<std::size_t>(code)];
        }
        expanded[length++] = static_cast<std::uint8_t>(code);
        for (std::size_t i = length; i > 0 && out.size() < pixelCount; --i) out.push_back(expanded[i - 1]);
        return static_cast<std::uint8_t>(code);
    };

    while (out.size() < pixelCount) {
        const int code = reader.Read(width);
        if (code < 0 || code == endCode) break;
        if (code == clearCode) {
            width = minCodeSize + 1;
            nextCode = endCode + 1;
            previous = -1;
            continue;
        }
        if (previous < 0) {
            if (code > clearCode) break;  // the first code after a clear must be a literal
            emit(code);
            previous = code;
            continue;
        }
        if (code > nextCode || (code == nextCode && nextCode >= kTableSize)) break;
        std::uint8_t first;
        if (code < nextCode) {
            first = emit(code);
        } else {
            // The code being defined right now: the previous string plus its own first index.
            first = emit(previous);
            if (out.size() < pixelCount) out.push_back(first);
        }
        if (nextCode < kTableSize) {
            prefix[static_cast<std::size_t>(nextCode)] = static_cast<std::uint16_t>(previous);
            suffix[static_cast<std::size_t>(nextCode)] = first;
            ++nextCode;
            if (nextCode == (1 << width) && width < kMaxCodeBits) ++width;
        }
        previous = code;
    }
    return out.Finish();
}

}  // namespace engine
