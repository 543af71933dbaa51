/*
 * Turns PNG bytes into RGBA8 textures, and RGBA8 pixels back into PNG bytes, through libspng.
 * ReadHeader and Decode both go through OpenHeader and PlanFor and compare the planned working
 * memory with the media limit, so they refuse the same oversized pictures before decoding pixels.
 * Decode then fills a full-size buffer when the factor is 1, or feeds the rows to a box filter
 * otherwise. A context needs its limits and source buffer before the header is read, and the
 * header before the rows.
 */
#include "engine/media/PngCodec.h"

#include <spng.h>

#include <array>
#include <cstdlib>
#include <cstring>

#include "engine/media/BoxFilter.h"
#include "engine/media/MediaLimits.h"
#include "engine/media/Texture.h"

namespace engine {
namespace {

constexpr std::string_view kSignature("\x89PNG\r\n\x1a\n", 8);
// The widest side a box filter of 16-bit sums can shrink to the media limit.
constexpr int kMaxDeclaredSide = MediaLimits::kMaxSide * BoxFilter::kMaxFactor;
// Text, profiles and other chunks kept in memory while decoding.
constexpr std::size_t kMaxChunkBytes = std::size_t{64} << 20;
constexpr std::size_t kMaxChunkCacheBytes = std::size_t{16} << 20;

// Adam7 passes: the first column of each and the step between its columns.
constexpr std::array<int, 7> kPassFirstColumn{0, 4, 0, 2, 0, 1, 0};
// Pass 1, for instance, starts at column 4 and steps by 8, so it carries columns 4, 12, 20 and so
// on; the last entry, column 0 with step 1, also describes a row that holds every column.
constexpr std::array<int, 7> kPassColumnStep{8, 8, 4, 4, 2, 2, 1};

class SpngContext {
public:
    explicit SpngContext(int flags = 0) : context_(spng_ctx_new(flags)) {}
    ~SpngContext() { spng_ctx_free(context_); }
    SpngContext(const SpngContext&) = delete;
    SpngContext& operator=(const SpngContext&) = delete;
    spng_ctx* Get() const { return context_; }

private:
    spng_ctx* context_;
};

std::string SpngProblem(int code) {
    return spng_strerror(code);
}

// What decoding a picture of this header needs: the factor it shrinks by and the memory it takes.
struct Plan {
    int factor = 1;
    bool interlaced = false;
    std::size_t workingBytes = 0;
    std::size_t decodedBytes = 0;
};

// The casts to int hold because OpenHeader has already capped both sides at kMaxDeclaredSide, so
// call this only with a header it accepted. The five rows are two decoder rows at twice the size
// of ours, plus one of ours: a 4096x4096 picture at factor 1 takes 64 MB decoded and 80 KB of
// rows.
Plan PlanFor(const spng_ihdr& header) {
    Plan plan;
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    plan.factor = BoxFilter::FactorToFit(width, height, MediaLimits::kMaxSide);
    plan.interlaced = header.interlace_method != SPNG_INTERLACE_NONE;
    const std::size_t row = static_cast<std::size_t>(width) * 4;
    // The decoder's own rows (up to 16-bit samples, this one and the one above) and ours.
    const std::size_t rows = row * 5;
    if (plan.factor == 1) {
        plan.decodedBytes = row * header.height;
        plan.workingBytes = plan.decodedBytes + rows;
    } else {
        plan.decodedBytes = static_cast<std::size_t>(BoxFilter::ShrunkSide(width, plan.factor)) *
                            static_cast<std::size_t>(BoxFilter::ShrunkSide(height, plan.factor)) * 4;
        plan.workingBytes = BoxFilter::WorkingBytes(width, height, plan.factor, !plan.interlaced) + rows;
    }
    return plan;
}

// Opens bytes and reads the header; empty on success, else why not.
std::string OpenHeader(const SpngContext& context, std::string_view bytes, spng_ihdr& header) {
    if (!context.Get()) return "out of memory";
    // The limits go in before spng_get_ihdr, which checks the header against them and reports the
    // user-limit codes that become a size message below.
    spng_set_image_limits(context.Get(), kMaxDeclaredSide, kMaxDeclaredSide);
    spng_set_chunk_limits(context.Get(), kMaxChunkBytes, kMaxChunkCacheBytes);
    // Only the picture's own data must be whole; damaged extras are skipped.
    spng_set_crc_action(context.Get(), SPNG_CRC_ERROR, SPNG_CRC_DISCARD);
    if (int code = spng_set_png_buffer(context.Get(), bytes.data(), bytes.size())) return SpngProblem(code);
    if (int code = spng_get_ihdr(context.Get(), &header)) {
        if (code == SPNG_EWIDTH || code == SPNG_EHEIGHT || code == SPNG_EUSER_WIDTH ||
            code == SPNG_EUSER_HEIGHT)
            return "its size is larger than " + std::to_string(kMaxDeclaredSide) + " pixels on a side";
        return SpngProblem(code);
    }
    return {};
}

std::string TooLarge(const spng_ihdr& header, const Plan& plan) {
    return "its size " + std::to_string(header.width) + "x" + std::to_string(header.height) + " needs " +
           std::to_string(plan.workingBytes >> 20) + " MB, more than the " +
           std::to_string(MediaLimits::kMaxDecodedBytes >> 20) + " MB allowed";
}

// Decodes every row into the full-size picture.
std::string DecodeWhole(spng_ctx* context, std::vector<std::uint8_t>& pixels, std::size_t rowBytes) {
    while (true) {
        spng_row_info info{};
        int code = spng_get_row_info(context, &info);
        // An interlaced picture visits the same row_num in several passes; each pass writes its
        // own columns, so the full row fills up over time. With 1000 pixels across, row 3 starts
        // at byte 12000.
        if (code == 0) code = spng_decode_row(context, pixels.data() + info.row_num * rowBytes, rowBytes);
        if (code == SPNG_EOI) return {};
        if (code != 0) return SpngProblem(code);
    }
}

// Decodes every row through the box filter.
std::string DecodeShrunk(spng_ctx* context, BoxFilter& filter, std::size_t rowBytes, bool interlaced) {
    // One buffer serves every row, so in an interlaced pass the columns outside that pass may hold
    // leftovers; just the pass's own columns may go to the filter.
    std::vector<std::uint8_t> row(rowBytes);
    while (true) {
        spng_row_info info{};
        int code = spng_get_row_info(context, &info);
        if (code == 0) code = spng_decode_row(context, row.data(), rowBytes);
        if (code != 0 && code != SPNG_EOI) return SpngProblem(code);
        const auto pass = static_cast<std::size_t>(interlaced ? info.pass : 6);
        // The row is added before the end test, since SPNG_EOI arrives together with the last
        // row's pixels.
        filter.AddRow(static_cast<int>(info.row_num), row.data(), kPassFirstColumn[pass],
                      kPassColumnStep[pass]);
        if (code == SPNG_EOI) return {};
    }
}

}  // namespace

bool PngCodec::IsPng(std::string_view bytes) {
    // substr clips to what is there, so empty or short input compares unequal instead of being
    // read past its end.
    return bytes.substr(0, kSignature.size()) == kSignature;
}

MediaHeader PngCodec::ReadHeader(std::string_view bytes) {
    MediaHeader result;
    SpngContext context;
    spng_ihdr header{};
    result.problem = OpenHeader(context, bytes, header);
    if (!result.Decodable()) return result;
    result.width = static_cast<int>(header.width);
    result.height = static_cast<int>(header.height);
    const Plan plan = PlanFor(header);
    result.decodedBytes = plan.decodedBytes;
    // A picture over the memory limit still reports its size and decodedBytes; problem alone marks
    // it as not decodable.
    if (plan.workingBytes > MediaLimits::kMaxDecodedBytes) result.problem = TooLarge(header, plan);
    return result;
}

std::shared_ptr<Texture> PngCodec::Decode(std::string_view bytes, std::string& problem) {
    SpngContext context;
    spng_ihdr header{};
    problem = OpenHeader(context, bytes, header);
    if (!problem.empty()) return nullptr;
    const Plan plan = PlanFor(header);
    if (plan.workingBytes > MediaLimits::kMaxDecodedBytes) {
        problem = TooLarge(header, plan);
        return nullptr;
    }
    // With no output buffer and the progressive flag, this call just prepares decoding; the rows
    // are pulled one at a time below.
    if (int code = spng_decode_image(context.Get(), nullptr, 0, SPNG_FMT_RGBA8,
                                     SPNG_DECODE_TRNS | SPNG_DECODE_PROGRESSIVE)) {
        problem = SpngProblem(code);
        return nullptr;
    }
    const int width = static_cast<int>(header.width);
    const int height = static_cast<int>(header.height);
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 4;
    std::shared_ptr<Texture> texture;
    if (plan.factor == 1) {
        std::vector<std::uint8_t> pixels(rowBytes * header.height);
        problem = DecodeWhole(context.Get(), pixels, rowBytes);
        if (problem.empty()) texture = Texture::FromPixels(width, height, std::move(pixels));
    } else {
        // These arguments match those PlanFor gave to WorkingBytes, so the limit check above
        // speaks for the filter built here; change them together.
        BoxFilter filter(width, height, plan.factor, !plan.interlaced);
        problem = DecodeShrunk(context.Get(), filter, rowBytes, plan.interlaced);
        if (problem.empty()) texture = Texture::FromPixels(filter.Width(), filter.Height(), filter.Finish());
    }
    if (texture) texture->SetDeclaredSize(width, height);
    return texture;
}

std::string PngCodec::Encode(int width, int height, const std::vector<std::uint8_t>& rgba,
                             std::string& problem) {
    SpngContext context(SPNG_CTX_ENCODER);
    if (!context.Get()) {
        problem = "out of memory";
        return {};
    }
    spng_set_option(context.Get(), SPNG_ENCODE_TO_BUFFER, 1);
    spng_ihdr header{};
    header.width = static_cast<std::uint32_t>(width);
    header.height = static_cast<std::uint32_t>(height);
    header.bit_depth = 8;
    header.color_type = SPNG_COLOR_TYPE_TRUECOLOR_ALPHA;
    int code = spng_set_ihdr(context.Get(), &header);
    // SPNG_FMT_PNG says the pixels already have the header's layout, 8-bit RGBA, and finalizing
    // writes the closing chunk.
    if (code == 0)
        code = spng_encode_image(context.Get(), rgba.data(), rgba.size(), SPNG_FMT_PNG, SPNG_ENCODE_FINALIZE);
    if (code != 0) {
        problem = SpngProblem(code);
        return {};
    }
    std::size_t length = 0;
    void* buffer = spng_get_png_buffer(context.Get(), &length, &code);
    if (!buffer) {
        problem = SpngProblem(code);
        return {};
    }
    // libspng hands the buffer over to the caller, so it is copied and then released with free;
    // the context's destructor leaves it alone.
    std::string png(static_cast<const char*>(buffer), length);
    std::free(buffer);
    return png;
}

}  // namespace engine
