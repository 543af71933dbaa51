/*
 * Finds asset files under a changeable root and keeps one shared copy of each decoded texture,
 * sound and layout. A request is checked and resolved to a file, looked up in its cache, and only
 * on a miss read through ReadBytes, decoded and stored. The root and the three caches sit in one
 * state behind a single mutex that is not recursive. Code holding it therefore must not call Root,
 * Resolve or a loader, which lock it themselves.
 */
#include "engine/assets/Assets.h"

#include <SDL.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>

#include <nlohmann/json.hpp>

#include "engine/core/Log.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Texture.h"

namespace engine {
namespace {

// Where an installed executable's assets are, from the executable's folder.
constexpr const char* kInstalledRoot = "../share/quilby";

// Keyed by the resolved file, so a change of root never serves another root's asset.
template <class T>
struct Cache {
    // The transparent comparator std::less<> allows lookups by other string types without building
    // a std::string.
    std::map<std::string, std::shared_ptr<T>, std::less<>> entries;
};

struct State {
    std::mutex mutex;
    std::optional<std::string> root;
    Cache<Texture> textures;
    Cache<AudioClip> sounds;
    Cache<const nlohmann::json> layouts;
};

State& GetState() {
    // Built on first use, with initialisation that C++ makes thread-safe, so other static
    // initialisers can already ask for assets.
    static State state;
    return state;
}

// Loads outside the lock so one slow decode does not hold up the other threads; the first copy stored wins.
template <class T, class Load>
std::shared_ptr<T> Shared(Cache<T>& cache, std::string_view relative, Load load) {
    // Has to come before the lock below, because Resolve reads the root under the same mutex.
    std::string file = Assets::Resolve(relative);
    if (file.empty()) return nullptr;
    auto& state = GetState();
    {
        std::lock_guard lock(state.mutex);
        if (auto found = cache.entries.find(file); found != cache.entries.end()) return found->second;
    }
    std::shared_ptr<T> loaded = load();
    // A failure is not stored, so the next request tries the file again.
    if (!loaded) return nullptr;
    std::lock_guard lock(state.mutex);
    // If two threads miss together, both decode, but try_emplace keeps the entry already there and
    // both callers receive that same pointer.
    return cache.entries.try_emplace(file, std::move(loaded)).first->second;
}

bool Refuse(std::string_view relative, std::string_view why) {
    Log::Error("Asset path refused (\"" + std::string(relative) + "\"): " + std::string(why));
    return false;
}

bool IsLayout(const nlohmann::json& document) {
    if (!document.is_object()) return false;
    auto templates = document.find("templates");
    auto root = document.find("root");
    bool hasTemplates = templates != document.end();
    bool hasRoot = root != document.end();
    if (!hasTemplates && !hasRoot) return false;
    // At least one key must exist and each one present must be an object: {"root": {}} passes,
    // while {} and {"root": {}, "templates": []} do not.
    return (!hasTemplates || templates->is_object()) && (!hasRoot || root->is_object());
}

}  // namespace

std::string Assets::Root() {
    auto& state = GetState();
    {
        std::lock_guard lock(state.mutex);
        // An empty string that was set still counts as a root; only ResetRoot brings the fallbacks
        // back.
        if (state.root) return *state.root;
    }
    // An empty variable counts as unset. It is read anew on each call that gets here.
    if (const char* fromEnvironment = std::getenv("QUILBY_ASSETS"); fromEnvironment && *fromEnvironment)
        return fromEnvironment;
    return BuiltInRoot();
}

std::string Assets::BuiltInRoot() {
#ifdef __ANDROID__
    // Relative paths make SDL_RWFromFile read from the app package.
    return "";
#else
    // Worked out once and kept for the life of the process.
    static const std::string root = [] {
        char* base = SDL_GetBasePath();
        if (!base) return std::string(QUILBY_ASSET_DIR);
        const std::filesystem::path installed = std::filesystem::path(base) / kInstalledRoot;
        SDL_free(base);
        std::error_code failed;
        // The "layouts" folder is the sign of an installed tree. The error_code overload reports a
        // failed check as false instead of throwing.
        if (!std::filesystem::is_directory(installed / "layouts", failed))
            return std::string(QUILBY_ASSET_DIR);
        // Folds the ".." away: with the executable in /opt/bin, the root becomes
        // /opt/share/quilby.
        return std::filesystem::weakly_canonical(installed, failed).string();
    }();
    return root;
#endif
}

void Assets::SetRoot(std::string root) {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    // The caches are left alone, so entries loaded from the former root stay in memory until
    // ClearCaches.
    state.root = std::move(root);
}

void Assets::ResetRoot() {
    auto& state = GetState();
    std::lock_guard lock(state.mutex);
    state.root.reset();
}

bool Assets::IsValidPath(std::string_view relative) {
    if (relative.empty()) return Refuse(relative, "it is empty");
    if (relative.find('\\') != std::string_view::npos) return Refuse(relative, "it holds a backslash");
    if (relative.find(':') != std::string_view::npos) return Refuse(relative, "it holds a drive colon");
    if (relative.find('\0') != std::string_view::npos) return Refuse(relative, "it holds a NUL character");
    if (relative.front() == '/') return Refuse(relative, "it is absolute");
    // Checks the path part by part. "textures/frame.png" passes as "textures" and "frame.png",
    // whereas "textures/" and "a//b" each yield an empty part and are refused.
    std::string_view rest = relative;
    while (true) {
        size_t slash = rest.find('/');
        std::string_view part = rest.substr(0, slash);
        if (part.empty() || part == ".") return Refuse(relative, "it has an empty or \".\" part");
        if (part == "..") return Refuse(relative, "it leaves the assets folder");
        if (slash == std::string_view::npos) return true;
        rest = rest.substr(slash + 1);
    }
}

std::string Assets::Resolve(std::string_view relative) {
    if (!IsValidPath(relative)) return {};
    std::string root = Root();
    // Adding a slash to an empty root would turn the path into an absolute one, and back() needs a
    // non-empty string.
    if (root.empty()) return std::string(relative);
    if (root.back() != '/') root += '/';
    return root + std::string(relative);
}

bool Assets::Exists(std::string_view relative) {
    std::string file = Resolve(relative);
    if (file.empty()) return false;
    // Opens the file instead of asking the file system, so the answer also holds for assets inside
    // an app package. A missing file is not logged here.
    SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb");
    if (!stream) return false;
    SDL_RWclose(stream);
    return true;
}

std::optional<std::string> Assets::ReadBytes(std::string_view relative) {
    std::string file = Resolve(relative);
    if (file.empty()) return std::nullopt;
    SDL_RWops* stream = SDL_RWFromFile(file.c_str(), "rb");
    if (!stream) {
        Log::Error("Could not open the asset " + std::string(relative) + ": " + SDL_GetError());
        return std::nullopt;
    }
    std::string bytes;
    // The size is only a hint for reserving memory, as SDL may not know it; the loop below reads
    // until nothing more comes.
    if (Sint64 size = SDL_RWsize(stream); size > 0) bytes.reserve(static_cast<size_t>(size));
    char buffer[64 * 1024];
    while (size_t read = SDL_RWread(stream, buffer, 1, sizeof buffer)) bytes.append(buffer, read);
    SDL_RWclose(stream);
    return bytes;
}

std::shared_ptr<Texture> Assets::Texture(std::string_view relative) {
    // The loader may capture by reference because Shared runs it before returning. engine::Texture
    // is written out since the plain name means this method inside Assets.
    return Shared(GetState().textures, relative, [&]() -> std::shared_ptr<engine::Texture> {
        auto bytes = ReadBytes(relative);
        if (!bytes) return nullptr;
        auto texture = engine::Texture::Decode(*bytes);
        if (!texture) {
            Log::Error("The asset " + std::string(relative) + " is not a picture");
            return nullptr;
        }
        texture->SetName(std::string(relative));
        return texture;
    });
}

std::shared_ptr<AudioClip> Assets::Audio(std::string_view relative) {
    return Shared(GetState().sounds, relative, [&]() -> std::shared_ptr<AudioClip> {
        auto bytes = ReadBytes(relative);
        if (!bytes) return nullptr;
        auto clip = AudioClip::Decode(*bytes, AudioClip::Format::Unknown, std::string(relative));
        if (!clip) Log::Error("The asset " + std::string(relative) + " is not a sound");
        return clip;
    });
}

std::shared_ptr<const nlohmann::json> Assets::LayoutDocument(std::string_view relative) {
    return Shared(GetState().layouts, relative, [&]() -> std::shared_ptr<const nlohmann::json> {
        auto bytes = ReadBytes(relative);
        if (!bytes) return nullptr;
        // The arguments mean no callback, no exceptions and comments ignored, so bad JSON comes
        // back as a discarded value.
        auto document = nlohmann::json::parse(*bytes, nullptr, false, true);
        if (document.is_discarded()) {
            Log::Error("Layout " + std::string(relative) + " is not JSON");
            return nullptr;
        }
        if (!IsLayout(document)) {
            Log::Error(
                "Layout " + std::string(relative) +
                " is not a layout: expected an object with a \"templates\" object and/or a \"root\" object");
            return nullptr;
        }
        // Const because all callers share this one document.
        return std::make_shared<const nlohmann::json>(std::move(document));
    });
}

void Assets::ClearCaches() {
    auto& state = GetState();
    // Released outside the lock: the last owner's destructor may post work that asks for assets.
    Cache<engine::Texture> textures;
    Cache<AudioClip> sounds;
    Cache<const nlohmann::json> layouts;
    // Declared after the local caches and so destroyed before them: the mutex is already free when
    // the old assets are released.
    std::lock_guard lock(state.mutex);
    std::swap(textures, state.textures);
    std::swap(sounds, state.sounds);
    std::swap(layouts, state.layouts);
}

}  // namespace engine
