/*
 * Picks the codec for a still picture from its bytes: the PNG test runs first, then the JPEG one.
 * ReadHeader and Decode test in the same order, so the same bytes reach the same codec in both.
 */
#include "engine/media/PictureDecoder.h"

#include "engine/media/JpegDecoder.h"
#include "engine/media/PngCodec.h"
#include "engine/media/Texture.h"

namespace engine {
namespace {

constexpr const char* kUnknownFormat = "it is neither a PNG nor a JPEG picture";

}  // namespace

MediaHeader PictureDecoder::ReadHeader(std::string_view bytes) {
    if (PngCodec::IsPng(bytes)) return PngCodec::ReadHeader(bytes);
    if (JpegDecoder::IsJpeg(bytes)) return JpegDecoder::ReadHeader(bytes);
    MediaHeader unknown;
    // Sizes stay 0 here, and the filled problem makes Decodable() false.
    unknown.problem = bytes.empty() ? "it holds no bytes" : kUnknownFormat;
    return unknown;
}

PictureDecoder::Result PictureDecoder::Decode(std::string_view bytes) {
    Result result;
    if (PngCodec::IsPng(bytes)) {
        result.texture = PngCodec::Decode(bytes, result.problem);
    } else if (JpegDecoder::IsJpeg(bytes)) {
        result.texture = JpegDecoder::Decode(bytes, result.problem);
    } else {
        result.problem = bytes.empty() ? "it holds no bytes" : kUnknownFormat;
    }
    return result;
}

}  // namespace engine
