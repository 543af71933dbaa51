#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace engine {

// An icon file made into PNG bytes for a tile: a PNG is passed on as it is (the tile scales it), an SVG
// is drawn by librsvg into a square of the size asked for, its proportions kept. Icon files come from
// whatever is installed, so a file larger than 4 MB is refused, and an SVG is drawn from its bytes
// alone, with no base folder, so it cannot pull in other files.
class IconPicture {
public:
    static constexpr std::uintmax_t kMaxFileBytes = 4 << 20;
    static constexpr int kMaxSize = 1024;

    // The PNG bytes, or empty (logged) when the file cannot be drawn.
    static std::string Draw(const std::filesystem::path& file, int size);

private:
    static std::string DrawSvg(const std::string& svg, int size, std::string& error);
};

}  // namespace engine
