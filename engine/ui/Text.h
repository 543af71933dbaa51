#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/Alignment.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/TextLayout.h"

namespace engine {

class Texture;

// UTF-8 text in its rectangle: wrapped at word boundaries (long words break between characters), aligned
// at one of nine positions, and rendered with the font at the pixel size it lands on screen, so it stays
// crisp at any zoom. Inline "<sprite index=N>" tags draw cells of a sprite sheet, as tall as a line.
// Sizes are design units.
class Text : public ComponentOf<Text, Graphic> {
public:
    static constexpr const char* kTypeName = "Text";
    enum class VerticalOverflow { Overflow, Truncate };
    // A caret's place in the node's units: the top of its line and the line's height.
    struct Caret {
        glm::vec2 top{0};
        float height = 0;
    };

    Text();

    const std::string& GetText() const { return text_; }
    void SetText(std::string text);
    // The font file; empty for the default font.
    const std::string& FontPath() const { return fontPath_; }
    void SetFontPath(std::string path);
    float FontSize() const { return fontSize_; }
    void SetFontSize(float size);
    bool Bold() const { return bold_; }
    void SetBold(bool bold);
    Alignment GetAlignment() const { return alignment_; }
    void SetAlignment(Alignment alignment) { alignment_ = alignment; }
    bool Wrap() const { return wrap_; }
    void SetWrap(bool wrap);
    // Overflow draws every line even past the rectangle; Truncate only the lines that fit in it.
    VerticalOverflow GetVerticalOverflow() const { return verticalOverflow_; }
    void SetVerticalOverflow(VerticalOverflow overflow) { verticalOverflow_ = overflow; }
    // The distance between lines as a multiple of the font's line height.
    float LineSpacing() const { return lineSpacing_; }
    void SetLineSpacing(float spacing);

    // The sheet is split into columns x rows cells, numbered row by row from the top-left. Sprites take
    // the text's alpha, not its colour.
    void SetSpriteSheet(std::shared_ptr<Texture> sheet, int columns, int rows);
    const std::shared_ptr<Texture>& SpriteSheet() const { return spriteSheet_; }
    int SpriteColumns() const { return spriteColumns_; }
    int SpriteRows() const { return spriteRows_; }

    // The widest line without wrapping.
    float PreferredWidth() const;
    // The height of every line when wrapped at a width (or unwrapped, when wrapping is off).
    float PreferredHeight(float forWidth) const;
    float LineHeight() const;

    // Where a caret before byte index goes, and the byte index nearest a point (both in the node's units).
    Caret CaretPosition(std::size_t index) const;
    std::size_t IndexAt(glm::vec2 localPoint) const;

    void BuildMeshes(MeshBatches& batches, const DrawInfo& info) override;
    std::string ShownText() const override { return text_; }
    void ReadProperties(const PropertyReader& reader) override;

private:
    // Layouts are kept for the last few widths asked (the drawn one, the layout pass's, the unwrapped).
    struct CachedLayout {
        std::uint64_t revision = 0;
        float width = 0;
        TextLayout layout;
    };
    // The text's runs of glyphs in one texture, with each run's pixel rectangle in it (in line order).
    struct Raster {
        std::uint64_t revision = 0;
        float width = 0;
        int pixelSize = 0;
        std::shared_ptr<Texture> texture;
        std::vector<glm::ivec4> runRects;
    };
    // Where the shown lines go inside the rectangle.
    struct Placement {
        std::size_t lineCount = 0;
        float top = 0;
    };

    void Changed() { ++revision_; }
    TextStyle Style() const;
    std::string ResolvedFontPath() const;
    float WrapWidth() const;
    const TextLayout& LayoutFor(float width) const;
    Placement Place(const TextLayout& layout, bool visibleOnly) const;
    float LineLeft(const TextLayout::Line& line) const;
    void Rasterise(const TextLayout& layout, float width, int pixelSize);
    void AddGlyphQuads(MeshBatch& batch, const TextLayout& layout, const Placement& placement,
                       float pixelsPerUnit) const;
    void AddSpriteQuads(MeshBatch& batch, const TextLayout& layout, const Placement& placement) const;

    std::string text_;
    std::string fontPath_;
    float fontSize_ = 40;
    bool bold_ = false;
    Alignment alignment_ = Alignment::UpperLeft;
    bool wrap_ = true;
    VerticalOverflow verticalOverflow_ = VerticalOverflow::Overflow;
    float lineSpacing_ = 1;
    std::shared_ptr<Texture> spriteSheet_;
    int spriteColumns_ = 1;
    int spriteRows_ = 1;

    std::uint64_t revision_ = 1;
    mutable std::array<CachedLayout, 3> layouts_;
    mutable std::size_t nextLayout_ = 0;
    Raster raster_;
};

}  // namespace engine
