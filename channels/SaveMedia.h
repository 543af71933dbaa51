#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quilby {

class AnimatedImage;

// The plain file-name part of a layer's media name, or none when nothing usable is left. Packages come
// from other users, so a name like "../../prefs.json" must never reach outside the package's folder.
std::optional<std::string> PlainMediaName(std::string_view imageName);

// Writes one layer's media file into a package's work folder: a GIF or video as the bytes of its source
// file, a still picture as the bytes it was read from while it is unchanged, else as PNG whatever its
// name says. Icon layers and layers without a name write nothing.
// False, with a logged error, when the file could not be written.
bool SaveLayerMedia(const AnimatedImage& layer, const std::filesystem::path& folder);

}  // namespace quilby
