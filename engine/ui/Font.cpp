/*
 * Loads fonts through a shared cache, and measures and draws text with them. Get settles which
 * file to use, looks for a cached font, and otherwise reads the file's bytes, opens them at the
 * wanted size and trims the cache. One lock covers the cache's maps and counter; the other is held
 * while fonts are opened, measured, drawn and closed.
 */
#include "engine/ui/Font.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <mutex>
#include <set>
#include <tuple>

#include "engine/assets/Assets.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

constexpr const char* kDefaultFileName = "OpenSans-Regular.ttf";
constexpr const char* kSystemFontDir = "/usr/share/fonts/truetype/open-sans/";
// Fonts nobody holds stay cached up to this many: zooming walks through many pixel sizes of the same file.
constexpr std::size_t kMaxCachedFonts = 64;

struct Entry {
    std::shared_ptr<Font> font;
    std::uint64_t lastUse = 0;
};

using Key = std::tuple<std::string, int, bool>;  // file, pixel size, emboldened

// The library lock is taken inside the cache lock, never the other way round.
std::mutex g_libraryMutex;
// Get holds this through the whole lookup and load, so two threads asking for the same new font do
// not both open it.
std::mutex g_cacheMutex;
std::map<Key, Entry> g_fonts;
// Shared by every size of a file. Entries are not removed, so trimming a font does not free its
// file's bytes.
std::map<std::string, std::shared_ptr<const std::string>> g_files;
// A file listed here is not tried again, which also keeps its error to one log line.
std::set<std::string> g_failedFiles;
std::uint64_t g_useCounter = 0;

// Read through SDL, which also reads files packed inside the app on phones.
std::shared_ptr<const std::string> ReadFontFile(const std::string& path) {
    if (auto found = g_files.find(path); found != g_files.end()) return found->second;
    SDL_RWops* file = SDL_RWFromFile(path.c_str(), "rb");
    if (!file) return nullptr;
    Sint64 size = SDL_RWsize(file);
    auto bytes = std::make_shared<std::string>(size > 0 ? static_cast<std::size_t>(size) : 0, '\0');
    std::size_t read = bytes->empty() ? 0 : SDL_RWread(file, bytes->data(), 1, bytes->size());
    SDL_RWclose(file);
    if (bytes->empty() || read != bytes->size()) return nullptr;
    g_files[path] = bytes;
    return bytes;
}

// Called with the library lock held. A failure is not recorded against the font file, so a later
// Get tries again.
bool EnsureLibrary() {
    if (TTF_WasInit() > 0) return true;
    if (TTF_Init() == 0) return true;
    Log::Error(std::string("Could not start the font library: ") + TTF_GetError());
    return false;
}

// Drops the longest unused fonts nobody holds once the cache is over its size.
void TrimCache(std::vector<std::shared_ptr<Font>>& dropped) {
    if (g_fonts.size() <= kMaxCachedFonts) return;
    std::vector<std::map<Key, Entry>::iterator> idle;
    for (auto it = g_fonts.begin(); it != g_fonts.end(); ++it) {
        // A count of 1 means only the cache holds the font. Get hands out copies from the cache
        // under the cache lock, so the count cannot rise during the trim.
        if (it->second.font.use_count() == 1) idle.push_back(it);
    }
    std::sort(idle.begin(), idle.end(), [](auto a, auto b) { return a->second.lastUse < b->second.lastUse; });
    for (auto it : idle) {
        // Fonts in use are not evicted, so the cache can stay above its limit.
        if (g_fonts.size() <= kMaxCachedFonts) break;
        dropped.push_back(std::move(it->second.font));
        g_fonts.erase(it);
    }
}

}  // namespace

std::string Font::DefaultPath() {
    static const std::string path = [] {
        std::filesystem::path asset =
            std::filesystem::path(Assets::BuiltInRoot()) / "fonts" / kDefaultFileName;
        std::error_code error;
        if (std::filesystem::is_regular_file(asset, error)) return asset.string();
        return std::string(kSystemFontDir) + kDefaultFileName;
    }();
    return path;
}

std::string Font::BoldPath(const std::string& path) {
    std::filesystem::path file(path);
    std::string stem = file.stem().string();
    constexpr std::string_view kRegular = "-Regular";
    // A name without the suffix just gains the new one: "Foo.ttf" looks for "Foo-Bold.ttf".
    if (stem.ends_with(kRegular)) stem.resize(stem.size() - kRegular.size());
    std::filesystem::path bold = file.parent_path() / (stem + "-Bold" + file.extension().string());
    std::error_code error;
    return std::filesystem::is_regular_file(bold, error) ? bold.string() : std::string();
}

std::shared_ptr<Font> Font::Get(const std::string& path, int pixelSize, bool bold) {
    pixelSize = std::max(1, pixelSize);
    std::string boldFile = bold ? BoldPath(path) : std::string();
    bool embolden = bold && boldFile.empty();
    const std::string& file = boldFile.empty() ? path : boldFile;
    // Emboldened glyphs come from the regular file, so the flag has to be in the key. A real bold
    // face is told apart by its own file name.
    Key key{file, pixelSize, embolden};

    // Declared before the lock and so destroyed after it: trimmed fonts nobody else holds are
    // closed once the cache is free for other threads.
    std::vector<std::shared_ptr<Font>> dropped;
    std::lock_guard cacheLock(g_cacheMutex);
    if (auto found = g_fonts.find(key); found != g_fonts.end()) {
        found->second.lastUse = ++g_useCounter;
        return found->second.font;
    }
    if (g_failedFiles.contains(file)) return nullptr;
    auto bytes = ReadFontFile(file);
    if (!bytes) {
        Log::Error("Could not read the font file " + file);
        g_failedFiles.insert(file);
        return nullptr;
    }
    TTF_Font* handle = nullptr;
    {
        std::lock_guard libraryLock(g_libraryMutex);
        if (!EnsureLibrary()) return nullptr;
        // SDL reads this memory without copying it, so the bytes must outlive the handle; the Font
        // keeps them in bytes_. The 1 passed on the next line makes SDL_ttf close the stream
        // itself.
        SDL_RWops* stream = SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size()));
        handle = stream ? TTF_OpenFontRW(stream, 1, pixelSize) : nullptr;
        if (handle) {
            // Light hinting with subpixel positions keeps advances proportional to the size, so text
            // measured at one size lays out the same at every zoom.
            TTF_SetFontHinting(handle, TTF_HINTING_LIGHT_SUBPIXEL);
            if (embolden) TTF_SetFontStyle(handle, TTF_STYLE_BOLD);
        }
    }
    if (!handle) {
        Log::Error("Could not open the font " + file + ": " + TTF_GetError());
        g_failedFiles.insert(file);
        return nullptr;
    }
    std::shared_ptr<Font> font(new Font(handle, std::move(bytes), pixelSize));
    g_fonts[key] = {font, ++g_useCounter};
    // The local font is a second holder, so the trim cannot drop the one just added.
    TrimCache(dropped);
    return font;
}

Font::Font(_TTF_Font* font, std::shared_ptr<const std::string> bytes, int pixelSize)
    : font_(font), bytes_(std::move(bytes)), pixelSize_(pixelSize), height_(TTF_FontHeight(font)) {}

// bytes_ is released after this body, so the library still has the file's memory while it closes
// the font.
Font::~Font() {
    std::lock_guard lock(g_libraryMutex);
    TTF_CloseFont(font_);
}

int Font::Width(std::string_view utf8) const {
    if (utf8.empty()) return 0;
    // A string_view need not end in a zero, which the C call requires.
    std::string text(utf8);
    int width = 0, height = 0;
    std::lock_guard lock(g_libraryMutex);
    if (TTF_SizeUTF8(font_, text.c_str(), &width, &height) != 0) return 0;
    return width;
}

bool Font::Render(std::string_view utf8, Bitmap& out) const {
    // Cleared first, so a failure leaves an empty bitmap and not the previous text.
    out = {};
    if (utf8.empty()) return true;
    std::string text(utf8);
    SDL_Surface* converted = nullptr;
    {
        std::lock_guard lock(g_libraryMutex);
        SDL_Surface* glyphs = TTF_RenderUTF8_Blended(font_, text.c_str(), SDL_Color{255, 255, 255, 255});
        if (!glyphs) {
            Log::Error(std::string("Could not render text: ") + TTF_GetError());
            return false;
        }
        // SDL_ttf draws ARGB pixels; this puts the bytes in red, green, blue, alpha order.
        converted = SDL_ConvertSurfaceFormat(glyphs, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(glyphs);
    }
    if (!converted) {
        Log::Error(std::string("Could not convert rendered text: ") + SDL_GetError());
        return false;
    }
    out.width = converted->w;
    out.height = converted->h;
    std::size_t rowBytes = static_cast<std::size_t>(out.width) * 4;
    out.rgba.resize(rowBytes * static_cast<std::size_t>(out.height));
    const auto* source = static_cast<const std::uint8_t*>(converted->pixels);
    // Surface rows may be padded to a longer pitch, so each is copied on its own into the tightly
    // packed result.
    for (int row = 0; row < out.height; ++row) {
        std::copy_n(source + static_cast<std::size_t>(row) * static_cast<std::size_t>(converted->pitch),
                    rowBytes, out.rgba.data() + static_cast<std::size_t>(row) * rowBytes);
    }
    SDL_FreeSurface(converted);
    return true;
}

}  // namespace engine
