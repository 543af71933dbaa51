#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

namespace engine {

class Texture;
class AudioClip;

// The asset registry: where the assets live, and the textures, sounds and layout documents read from them,
// loaded once and shared. Asset paths are relative to the assets root with forward slashes
// ("textures/frame.png"); a path that is absolute, holds a backslash, a drive colon, or an empty, "." or
// ".." part is refused with a logged error. Every asset byte is read through SDL_RWFromFile, which on
// Android reads from the app package. Safe on any thread.
class Assets {
public:
    // The folder the paths are relative to: the one set (by the engine, from its settings), else the
    // environment variable QUILBY_ASSETS, else the built-in root.
    static std::string Root();
    // The assets of an installed program (../share/quilby from the executable's folder) where they are,
    // else the source tree's asset folder, for a program run from its build folder (on Android: the app
    // package, an empty root).
    static std::string BuiltInRoot();
    static void SetRoot(std::string root);
    // Back to the environment's or the build's root.
    static void ResetRoot();

    // Whether a path may name an asset; logs why when it may not.
    static bool IsValidPath(std::string_view relative);
    // The file the path names under the root, or empty (logged) when the path is refused.
    static std::string Resolve(std::string_view relative);
    static bool Exists(std::string_view relative);
    // The file's bytes, or nothing (logged) when the path is refused or the file cannot be read.
    static std::optional<std::string> ReadBytes(std::string_view relative);

    // Shared, decoded once per file; null (logged) when the file is missing or cannot be decoded.
    static std::shared_ptr<engine::Texture> Texture(std::string_view relative);
    static std::shared_ptr<engine::AudioClip> Audio(std::string_view relative);
    // A layout file parsed as JSON (comments allowed); null (logged) when it is not JSON or not a layout:
    // an object with a "templates" object and/or a "root" object.
    static std::shared_ptr<const nlohmann::json> LayoutDocument(std::string_view relative);

    // Forgets every shared asset, so the next request reads its file again.
    static void ClearCaches();
};

}  // namespace engine
