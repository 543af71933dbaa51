#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace engine {

// Every byte of a file as it is on disk; none when it cannot be opened, is a folder, or a read fails
// part way.
std::optional<std::string> ReadWholeFile(const std::filesystem::path& path);

}  // namespace engine
