/*
 * Adds up what a document's layers will occupy once decoded and words a refusal when the sum
 * passes kMaxBytes. A layer's size comes from its mediaSource when it has one, otherwise from the
 * header of its file in the unpacked folder, so no picture or video is decoded here. Counting
 * stops at the layer that crosses the limit, and the message names that layer.
 */
#include "animations/MediaBudget.h"

#include <fstream>
#include <iterator>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "engine/media/GifDecoder.h"
#include "engine/media/MediaLimits.h"
#include "engine/media/PictureDecoder.h"
#include "engine/media/VideoDecoder.h"

namespace quilby {
namespace {

// The budget must equal the engine's own limit, so changing one of them alone stops the build.
static_assert(MediaBudget::kMaxBytes == engine::MediaLimits::kMaxDecodedBytes);

// A file that cannot be opened gives an empty string, because the iterator then equals the end at
// once.
std::string ReadBytes(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Rounds up to whole units of 2^20 bytes: one byte past 256 of them reads "257 MB", so a total
// over the limit never prints as the limit itself.
std::string Megabytes(std::size_t bytes) {
    return std::to_string((bytes + (std::size_t{1} << 20) - 1) >> 20) + " MB";
}

}  // namespace

std::optional<engine::MediaHeader> MediaBudget::ReadLayerHeader(const AnimatedImage& layer,
                                                                const std::filesystem::path& extracted) {
    if (layer.isIcon || !layer.imageName) return std::nullopt;
    const std::filesystem::path media = extracted / *layer.imageName;
    // With an error_code a failed lookup counts as "not a file" and does not throw.
    std::error_code error;
    if (!std::filesystem::is_regular_file(media, error)) return std::nullopt;
    if (layer.isVideo) return engine::VideoDecoder::ReadHeader(media.string());
    const std::string bytes = ReadBytes(media);
    return layer.isGif ? engine::GifDecoder::ReadHeader(bytes) : engine::PictureDecoder::ReadHeader(bytes);
}

std::optional<std::string> MediaBudget::Exceeded(const ChannelAnimation& animation,
                                                 const std::filesystem::path& extracted) {
    std::size_t total = 0;
    for (const auto& layer : animation.images) {
        // A layer prepared for decoding later read its header then.
        std::size_t bytes = 0;
        // A mediaSource settles the size even when it is not decodable: the layer then counts as 0
        // and its file is not read.
        if (const auto& source = layer->mediaSource) {
            if (source->decodable) bytes = source->decodedBytes;
        } else if (const auto header = ReadLayerHeader(*layer, extracted); header && header->Decodable()) {
            bytes = header->decodedBytes;
        }
        // Media that cannot be decoded is never held.
        if (bytes == 0) continue;
        total += bytes;
        if (total > kMaxBytes)
            return "its media would take more than " + Megabytes(kMaxBytes) + " decoded (" +
                   Megabytes(total) + " by the layer " + *layer->imageName + ")";
    }
    return std::nullopt;
}

}  // namespace quilby
