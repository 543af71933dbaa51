#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/media/GifAnimation.h"

namespace engine {
class Texture;
}

namespace quilby {

// A layer's picture or GIF file as it was when its package was loaded, so that decoding it later reads
// that file and nothing else: its path, and the length and hash of its bytes. A file deleted, replaced
// or changed since (another package unpacked in its place, an import, a rename) no longer matches.
class LayerMedia {
public:
    enum class Kind { Picture, Gif };

    struct Source {
        std::string path;
        Kind kind = Kind::Picture;
        std::size_t length = 0;
        std::size_t hash = 0;
        // What its header declares it takes decoded, and whether it can be decoded as far as it tells.
        std::size_t decodedBytes = 0;
        bool decodable = false;
    };

    // What decoding gave; neither picture nor GIF when the file no longer matches or cannot be decoded.
    struct Decoded {
        std::shared_ptr<engine::Texture> picture;
        std::shared_ptr<const engine::GifAnimation> gif;
        bool fileChanged = false;
    };

    // The file as it is now; none when it cannot be read.
    static std::optional<Source> Read(const std::string& path, Kind kind);
    // Any thread. Reads and decodes the source's file when it still matches.
    static Decoded Decode(const Source& source);
    // The file still holds the bytes it held when read.
    static bool StillMatches(const Source& source);

private:
    static std::size_t Hash(const std::string& bytes);
};

}  // namespace quilby
