#pragma once

#include <filesystem>
#include <string_view>

namespace engine {

// Replaces a file so that a crash or a full disk leaves either the old file or the new one, never a
// truncated one: the bytes go to "<name>.tmp" beside it, are flushed to disk, then renamed over it.
class AtomicFile {
public:
    enum class Access {
        // Readable by others as the umask allows.
        Shared,
        // Mode 0600 from the moment it exists: a stale temporary file is removed, never reused.
        OwnerOnly,
    };

    static bool Write(const std::filesystem::path& path, std::string_view bytes,
                      Access access = Access::Shared);
    static std::filesystem::path TempPathFor(const std::filesystem::path& path);
};

}  // namespace engine
