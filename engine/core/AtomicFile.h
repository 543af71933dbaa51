#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// Replaces a file so that a crash or a full disk leaves either the old file or the new one, never a
// truncated one: the bytes go to "<name>.tmp" beside it, are flushed to disk, then renamed over it.
class AtomicFile {
public:
    static bool Write(const std::filesystem::path& path, std::string_view bytes);
    static std::filesystem::path TempPathFor(const std::filesystem::path& path);
};

}  // namespace engine
