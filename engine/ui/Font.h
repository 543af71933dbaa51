#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

struct _TTF_Font;

namespace engine {

// One font file at one pixel size, shaped and rasterised with SDL2_ttf. Fonts are shared through a cache
// keyed by file, size and boldness; getting and using fonts is safe from any thread (the font library is
// entered by one thread at a time).
class Font {
public:
    // White glyphs with their coverage as alpha, rows from the top.
    struct Bitmap {
        int width = 0;
        int height = 0;
        std::vector<std::uint8_t> rgba;
    };

    // Null, with the error logged once per file, when the file cannot be read as a font. Bold uses the
    // file's bold face when there is one beside it, else emboldens the regular glyphs.
    static std::shared_ptr<Font> Get(const std::string& path, int pixelSize, bool bold = false);
    // The project's own default font when the assets hold it, else the system's.
    static std::string DefaultPath();
    // The bold face beside a font file ("X-Regular.ttf" gives "X-Bold.ttf"), or empty when there is none.
    static std::string BoldPath(const std::string& path);

    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    int PixelSize() const { return pixelSize_; }
    // Ascent plus descent in pixels: the height of one line of glyphs.
    int Height() const { return height_; }
    // The advance width of the shaped text in pixels.
    int Width(std::string_view utf8) const;
    // False (logged) when the text cannot be rendered; an empty text gives an empty bitmap.
    bool Render(std::string_view utf8, Bitmap& out) const;

private:
    Font(_TTF_Font* font, std::shared_ptr<const std::string> bytes, int pixelSize);

    _TTF_Font* font_;
    // The file's bytes, read by the font library as it needs them.
    std::shared_ptr<const std::string> bytes_;
    int pixelSize_;
    int height_;
};

}  // namespace engine
