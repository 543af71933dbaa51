#include "engine/core/FileContents.h"

#include <array>
#include <fstream>
#include <system_error>

namespace engine {

std::optional<std::string> ReadWholeFile(const std::filesystem::path& path) {
    // A folder opens as a stream on some systems and then reads as empty.
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    // Read in blocks: a character at a time costs more than the reading itself. The size is a hint
    // only, since the file may change while it is read.
    std::string bytes;
    if (const auto size = std::filesystem::file_size(path, error); !error) bytes.reserve(size);
    std::array<char, std::size_t{64} * 1024> block;
    while (in) {
        in.read(block.data(), static_cast<std::streamsize>(block.size()));
        bytes.append(block.data(), static_cast<std::size_t>(in.gcount()));
    }
    if (in.bad()) return std::nullopt;
    return bytes;
}

}  // namespace engine
