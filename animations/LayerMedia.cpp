/*
 * Records a media file's length, hash and header details, and later decodes the file only if a
 * fresh read gives the same length and hash. Each operation reads the whole file again and keeps
 * nothing between calls.
 */
#include "animations/LayerMedia.h"

#include <functional>
#include <string_view>

#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/media/GifDecoder.h"
#include "engine/media/PictureDecoder.h"
#include "engine/media/Texture.h"

namespace quilby {

// The standard promises equal std::hash results only within one run of the program, so this value
// must not be saved for a later run.
std::size_t LayerMedia::Hash(const std::string& bytes) {
    return std::hash<std::string_view>{}(bytes);
}

std::optional<LayerMedia::Source> LayerMedia::Read(const std::string& path, Kind kind) {
    const auto bytes = engine::ReadWholeFile(path);
    if (!bytes) return std::nullopt;
    const engine::MediaHeader header = kind == Kind::Gif ? engine::GifDecoder::ReadHeader(*bytes)
                                                         : engine::PictureDecoder::ReadHeader(*bytes);
    return Source{path, kind, bytes->size(), Hash(*bytes), header.decodedBytes, header.Decodable()};
}

bool LayerMedia::StillMatches(const Source& source) {
    const auto bytes = engine::ReadWholeFile(source.path);
    // Comparing the length first spares hashing a file whose size already differs.
    return bytes && bytes->size() == source.length && Hash(*bytes) == source.hash;
}

LayerMedia::Decoded LayerMedia::Decode(const Source& source) {
    Decoded decoded;
    const auto bytes = engine::ReadWholeFile(source.path);
    // The check is made on the very bytes that are decoded below. Calling StillMatches and then
    // reading again would let the file change between the two reads.
    if (!bytes || bytes->size() != source.length || Hash(*bytes) != source.hash) {
        engine::Log::Error("The media file " + source.path +
                           " is gone or changed since its package was loaded");
        decoded.fileChanged = true;
        return decoded;
    }
    if (source.kind == Kind::Gif) {
        engine::GifAnimation gif = engine::GifDecoder::Decode(*bytes);
        if (!gif.problem.empty()) engine::Log::Error("Error while loading gif!\n" + gif.problem);
        decoded.gif = std::make_shared<const engine::GifAnimation>(std::move(gif));
        return decoded;
    }
    decoded.picture = engine::Texture::Decode(*bytes);
    // The name is the file name without directory or extension: "a/b.png" gives "b".
    if (decoded.picture) decoded.picture->SetName(std::filesystem::path(source.path).stem().string());
    return decoded;
}

}  // namespace quilby
