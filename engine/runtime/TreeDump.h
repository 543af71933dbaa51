#pragma once

#include <filesystem>
#include <string>

namespace engine {

class Scene;

// The scene's node tree as JSON: each node's name, active state, rectangle on screen in design units
// (x, y from the top-left, width, height; null outside any canvas), component types and shown text.
class TreeDump {
public:
    static std::string ToJson(const Scene& scene);
    static bool Write(const Scene& scene, const std::filesystem::path& path);
};

}  // namespace engine
