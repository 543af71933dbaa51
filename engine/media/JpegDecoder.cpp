/*
 * Decodes JPEG data into an RGBA texture through libjpeg-turbo, making pictures with too long a
 * side smaller on the way. ReadDeclared gets the size and colour space, and PlanFor turns them
 * into a decoder scale, a further whole-number box reduction and the memory both need. ReadHeader
 * and Decode go through the same plan and limit, so a picture refused by one is refused by the
 * other. CMYK pictures take an extra step, in which the Adobe segment decides how their values are
 * read.
 */
#include "engine/media/JpegDecoder.h"

#include <turbojpeg.h>

#include <cstdint>
#include <optional>
#include <vector>

#include "engine/media/BoxFilter.h"
#include "engine/media/MediaLimits.h"
#include "engine/media/Texture.h"

namespace engine {
namespace {

constexpr unsigned char kMarker = 0xFF;
constexpr unsigned char kStartOfImage = 0xD8;
constexpr unsigned char kStartOfScan = 0xDA;
constexpr unsigned char kAdobeSegment = 0xEE;
constexpr std::string_view kAdobeName = "Adobe";

// Owns one decompressor and destroys it at the end of the scope; copying is off because two owners
// would destroy it twice. The handle may be null, which ReadDeclared checks before anything uses
// it.
class TurboHandle {
public:
    TurboHandle() : handle_(tjInitDecompress()) {}
    ~TurboHandle() {
        if (handle_) tjDestroy(handle_);
    }
    TurboHandle(const TurboHandle&) = delete;
    TurboHandle& operator=(const TurboHandle&) = delete;
    tjhandle Get() const { return handle_; }
    // Copied into a string, so the message outlives the handle it came from.
    std::string Problem() const { return tjGetErrorStr2(handle_); }

private:
    tjhandle handle_;
};

struct Declared {
    int width = 0;
    int height = 0;
    int colourSpace = TJCS_RGB;
};

// The scaling a decode uses, and the memory it takes: the decoder's output, and the box filter's.
struct Plan {
    tjscalingfactor scale{1, 1};
    int scaledWidth = 0;
    int scaledHeight = 0;
    int factor = 1;
    // The most held at once while decoding, which is what the limit is checked against;
    // decodedBytes is only what the finished picture keeps.
    std::size_t workingBytes = 0;
    std::size_t decodedBytes = 0;
};

bool Fits(int width, int height) {
    return width <= MediaLimits::kMaxSide && height <= MediaLimits::kMaxSide;
}

bool Below(const tjscalingfactor& a, const tjscalingfactor& b) {
    // Cross-multiplied to stay in whole numbers: 3/8 is below 1/2 because 3 * 2 = 6 is less than 1
    // * 8 = 8.
    return a.num * b.denom < b.num * a.denom;
}

// The largest of the decoder's reductions that fits, else its smallest.
tjscalingfactor ScaleFor(int width, int height) {
    if (Fits(width, height)) return {1, 1};
    int count = 0;
    const tjscalingfactor* factors = tjGetScalingFactors(&count);
    std::optional<tjscalingfactor> fitting;
    tjscalingfactor smallest{1, 1};
    for (int i = 0; factors && i < count; ++i) {
        const tjscalingfactor factor = factors[i];
        // The library's list also holds 1/1 and enlargements, which are no help here.
        if (factor.num >= factor.denom) continue;
        if (Below(factor, smallest)) smallest = factor;
        if (Fits(TJSCALED(width, factor), TJSCALED(height, factor)) && (!fitting || Below(*fitting, factor)))
            fitting = factor;
    }
    // If even the smallest scale leaves a side too long, the box filter does the rest.
    return fitting.value_or(smallest);
}

Plan PlanFor(const Declared& declared) {
    Plan plan;
    plan.scale = ScaleFor(declared.width, declared.height);
    plan.scaledWidth = TJSCALED(declared.width, plan.scale);
    plan.scaledHeight = TJSCALED(declared.height, plan.scale);
    plan.factor = BoxFilter::FactorToFit(plan.scaledWidth, plan.scaledHeight, MediaLimits::kMaxSide);
    const std::size_t scaled =
        static_cast<std::size_t>(plan.scaledWidth) * static_cast<std::size_t>(plan.scaledHeight) * 4;
    if (plan.factor == 1) {
        plan.decodedBytes = scaled;
        plan.workingBytes = scaled;
    } else {
        plan.decodedBytes = static_cast<std::size_t>(BoxFilter::ShrunkSide(plan.scaledWidth, plan.factor)) *
                            static_cast<std::size_t>(BoxFilter::ShrunkSide(plan.scaledHeight, plan.factor)) *
                            4;
        // Both are added because the decoded pixels stay alive while Shrunk feeds them to the
        // filter.
        plan.workingBytes =
            scaled + BoxFilter::WorkingBytes(plan.scaledWidth, plan.scaledHeight, plan.factor, true);
    }
    return plan;
}

// An empty string means success and a filled declared; any other is the reason for refusing.
std::string ReadDeclared(const TurboHandle& handle, std::string_view bytes, Declared& declared) {
    if (!handle.Get()) return "out of memory";
    int subsampling = 0;
    if (tjDecompressHeader3(handle.Get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                            static_cast<unsigned long>(bytes.size()), &declared.width, &declared.height,
                            &subsampling, &declared.colourSpace) != 0)
        return handle.Problem();
    if (declared.width <= 0 || declared.height <= 0) return "its pictures have no size";
    return {};
}

std::string TooLarge(const Declared& declared, const Plan& plan) {
    return "its size " + std::to_string(declared.width) + "x" + std::to_string(declared.height) + " needs " +
           std::to_string(plan.workingBytes >> 20) + " MB, more than the " +
           std::to_string(MediaLimits::kMaxDecodedBytes >> 20) + " MB allowed";
}

bool IsCmyk(int colourSpace) {
    return colourSpace == TJCS_CMYK || colourSpace == TJCS_YCCK;
}

// CMYK to RGBA in place. Plain CMYK stores ink (0 none); inverted CMYK stores its complement.
void CmykToRgba(std::vector<std::uint8_t>& pixels, bool inverted) {
    for (std::size_t i = 0; i + 3 < pixels.size(); i += 4) {
        std::uint8_t* pixel = &pixels[i];
        // Black is read before the loop, and its byte is overwritten with alpha only afterwards,
        // as all three channels are scaled by it.
        const unsigned black = inverted ? pixel[3] : 255u - pixel[3];
        for (int channel = 0; channel < 3; ++channel) {
            const unsigned paper = inverted ? pixel[channel] : 255u - pixel[channel];
            // Adding 127 rounds to the nearest value: paper 200 with black 128 gives (25600 + 127)
            // / 255 = 100. No ink at all gives 255, which is white.
            pixel[channel] = static_cast<std::uint8_t>((paper * black + 127) / 255);
        }
        pixel[3] = 255;
    }
}

std::vector<std::uint8_t> Shrunk(const std::vector<std::uint8_t>& pixels, const Plan& plan) {
    BoxFilter filter(plan.scaledWidth, plan.scaledHeight, plan.factor, true);
    const std::size_t rowBytes = static_cast<std::size_t>(plan.scaledWidth) * 4;
    for (int y = 0; y < plan.scaledHeight; ++y)
        filter.AddRow(y, pixels.data() + static_cast<std::size_t>(y) * rowBytes);
    return filter.Finish();
}

}  // namespace

// The start marker has two bytes; the third is the first byte of the marker that has to follow.
bool JpegDecoder::IsJpeg(std::string_view bytes) {
    return bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == kMarker &&
           static_cast<unsigned char>(bytes[1]) == kStartOfImage &&
           static_cast<unsigned char>(bytes[2]) == kMarker;
}

// Walks the segments ahead of the first scan. It starts at 2 to pass the start marker without
// checking it, so the bytes should already be known to be a JPEG.
bool JpegDecoder::HasAdobeSegment(std::string_view bytes) {
    std::size_t at = 2;
    while (at + 4 <= bytes.size()) {
        if (static_cast<unsigned char>(bytes[at]) != kMarker) return false;
        const auto marker = static_cast<unsigned char>(bytes[at + 1]);
        // Fill bytes before a marker.
        if (marker == kMarker) {
            ++at;
            continue;
        }
        // Compressed data follows the scan header, and it cannot be walked by segment lengths.
        if (marker == kStartOfScan) return false;
        const std::size_t length =
            (static_cast<std::size_t>(static_cast<unsigned char>(bytes[at + 2])) << 8) |
            static_cast<unsigned char>(bytes[at + 3]);
        // The length counts its own two bytes, so a smaller value is malformed.
        if (length < 2) return false;
        if (marker == kAdobeSegment && bytes.substr(at + 4, kAdobeName.size()) == kAdobeName &&
            length >= 2 + kAdobeName.size())
            return true;
        // The two marker bytes are not part of the length: a segment of length 14 takes 16 bytes.
        at += 2 + length;
    }
    return false;
}

MediaHeader JpegDecoder::ReadHeader(std::string_view bytes) {
    MediaHeader result;
    TurboHandle handle;
    Declared declared;
    result.problem = ReadDeclared(handle, bytes, declared);
    if (!result.Decodable()) return result;
    result.width = declared.width;
    result.height = declared.height;
    const Plan plan = PlanFor(declared);
    result.decodedBytes = plan.decodedBytes;
    // The size and decodedBytes stay filled in beside the problem, so a caller can still tell how
    // large the refused picture is.
    if (plan.workingBytes > MediaLimits::kMaxDecodedBytes) result.problem = TooLarge(declared, plan);
    return result;
}

// Returns null when nothing usable came out. A texture may still come with a non-empty problem,
// when the decoder gave only a warning, so success is judged by the pointer.
std::shared_ptr<Texture> JpegDecoder::Decode(std::string_view bytes, std::string& problem) {
    TurboHandle handle;
    Declared declared;
    problem = ReadDeclared(handle, bytes, declared);
    if (!problem.empty()) return nullptr;
    const Plan plan = PlanFor(declared);
    if (plan.workingBytes > MediaLimits::kMaxDecodedBytes) {
        problem = TooLarge(declared, plan);
        return nullptr;
    }
    // The library does not convert CMYK to RGB, so such pictures are decoded as four ink channels
    // and converted afterwards in the same buffer.
    const bool cmyk = IsCmyk(declared.colourSpace);
    std::vector<std::uint8_t> pixels(static_cast<std::size_t>(plan.scaledWidth) *
                                     static_cast<std::size_t>(plan.scaledHeight) * 4);
    // A long run of progressive scans is a known way to make decoding take for ever.
    if (tjDecompress2(handle.Get(), reinterpret_cast<const unsigned char*>(bytes.data()),
                      static_cast<unsigned long>(bytes.size()), pixels.data(), plan.scaledWidth, 0,
                      plan.scaledHeight, cmyk ? TJPF_CMYK : TJPF_RGBA, TJFLAG_LIMITSCANS) != 0) {
        problem = handle.Problem();
        // A warning, such as for data that ends early, leaves pixels worth showing; other errors
        // do not.
        if (tjGetErrorCode(handle.Get()) != TJERR_WARNING) return nullptr;
    }
    // An Adobe segment is taken to mean that the values are stored inverted.
    if (cmyk) CmykToRgba(pixels, HasAdobeSegment(bytes));
    auto texture = plan.factor == 1
                       ? Texture::FromPixels(plan.scaledWidth, plan.scaledHeight, std::move(pixels))
                       : Texture::FromPixels(BoxFilter::ShrunkSide(plan.scaledWidth, plan.factor),
                                             BoxFilter::ShrunkSide(plan.scaledHeight, plan.factor),
                                             Shrunk(pixels, plan));
    // The texture remembers the size in the file, even where its pixels were reduced.
    if (texture) texture->SetDeclaredSize(declared.width, declared.height);
    return texture;
}

}  // namespace engine
