/*
 * Lays out a string, draws its glyph runs into one atlas texture and emits quads for those runs
 * and for inline sprites. LayoutFor caches layouts by revision and width, and measuring, caret
 * queries and drawing all go through it. BuildMeshes calls Rasterise when the revision, width or
 * pixel size differs from the stored atlas, then adds one batch for glyphs and one for sprites.
 * The glyph runs keep the same order from RenderRuns through PackInRows to AddGlyphQuads, which
 * pairs them up by counting.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/ui/Font.h"
#include "engine/ui/GraphicProperties.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Glyphs are never rasterised larger than this; past it the texture is scaled up instead.
constexpr int kMaxPixelSize = 512;
// Runs are packed in rows of this many pixels (wider runs get a row of their own).
constexpr int kAtlasWidth = 2048;
// Transparent pixels between runs, so filtering never bleeds one run into the next.
constexpr int kAtlasGap = 1;

// Only spaces count as blank, and an empty run does too.
bool IsBlank(std::string_view text) {
    return text.find_first_not_of(' ') == std::string_view::npos;
}

// Glyph bitmaps are drawn one texel to a pixel; starting them on a whole pixel keeps them sharp.
glm::vec2 SnapToPixels(glm::vec2 position, float pixelsPerUnit) {
    // For example, 10.3 at 2 pixels per unit is 20.6 pixels, which rounds to 21 and comes back as
    // 10.5.
    return glm::round(position * pixelsPerUnit) / pixelsPerUnit;
}

// One bitmap per run of glyphs, in line order; blank runs and runs a missing font cannot draw stay empty.
std::vector<Font::Bitmap> RenderRuns(const TextLayout& layout, const Font* font) {
    std::vector<Font::Bitmap> bitmaps;
    for (const auto& line : layout.Lines()) {
        for (const auto& run : line.runs) {
            // Sprite runs take no slot here, so whatever walks the bitmaps alongside the layout
            // must skip them too, as AddGlyphQuads does.
            if (run.sprite) continue;
            std::string_view glyphs =
                std::string_view(layout.Source()).substr(run.begin, run.end - run.begin);
            // The slot is added before the font and blank checks, so a run that draws nothing
            // still holds its place in the order.
            Font::Bitmap& bitmap = bitmaps.emplace_back();
            if (font && !IsBlank(glyphs)) font->Render(glyphs, bitmap);
        }
    }
    return bitmaps;
}

// Each bitmap's place (x, y, width, height) in rows of the atlas, left to right; empty ones get none.
std::vector<glm::ivec4> PackInRows(const std::vector<Font::Bitmap>& bitmaps) {
    int rowWidth = kAtlasWidth, x = 0, y = 0, rowHeight = 0;
    // The row grows to the widest bitmap, so each one fits in an empty row.
    for (const auto& bitmap : bitmaps) rowWidth = std::max(rowWidth, bitmap.width);
    std::vector<glm::ivec4> rects;
    for (const auto& bitmap : bitmaps) {
        if (bitmap.width == 0) {
            // The zero rectangle keeps the indices in step with the bitmaps; its zero width marks
            // a run to skip.
            rects.emplace_back(0);
            continue;
        }
        // A run 800 wide after one of 1500 would end at 1501 + 800 = 2301, past 2048, so it starts
        // a new row below the tallest bitmap of the last one, plus the gap.
        if (x + bitmap.width > rowWidth) x = 0, y += rowHeight + kAtlasGap, rowHeight = 0;
        rects.emplace_back(x, y, bitmap.width, bitmap.height);
        x += bitmap.width + kAtlasGap;
        rowHeight = std::max(rowHeight, bitmap.height);
    }
    return rects;
}

// The bitmaps copied to their places in one texture; null when there is nothing to draw.
std::shared_ptr<Texture> ComposeAtlas(const std::vector<Font::Bitmap>& bitmaps,
                                      const std::vector<glm::ivec4>& rects) {
    glm::ivec2 size(0);
    // The texture is only as large as the area used, not the full row width.
    for (const auto& rect : rects) size = glm::max(size, glm::ivec2(rect.x + rect.z, rect.y + rect.w));
    if (size.x == 0 || size.y == 0) return nullptr;
    auto width = static_cast<std::size_t>(size.x);
    // White everywhere, so filtering at the glyphs' edges blends towards white, never towards black.
    std::vector<std::uint8_t> pixels(width * static_cast<std::size_t>(size.y) * 4, 255);
    // Every fourth byte is alpha; clearing it leaves the background white but transparent.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 0;
    for (std::size_t k = 0; k < bitmaps.size(); ++k) {
        const auto& bitmap = bitmaps[k];
        std::size_t rowBytes = static_cast<std::size_t>(bitmap.width) * 4;
        for (int row = 0; row < bitmap.height; ++row) {
            // Byte offset of this bitmap row in the atlas: full atlas rows above it, plus its x,
            // at four bytes a pixel.
            std::size_t target =
                (static_cast<std::size_t>(rects[k].y + row) * width + static_cast<std::size_t>(rects[k].x)) *
                4;
            std::copy_n(bitmap.rgba.data() + static_cast<std::size_t>(row) * rowBytes, rowBytes,
                        pixels.data() + target);
        }
    }
    return Texture::FromPixels(size.x, size.y, std::move(pixels));
}

}  // namespace

Text::Text() {
    color_ = glm::vec4(0.196f, 0.196f, 0.196f, 1);
}

void Text::SetText(std::string text) {
    if (text == text_) return;
    text_ = std::move(text);
    Changed();
}

void Text::SetFontPath(std::string path) {
    if (path == fontPath_) return;
    fontPath_ = std::move(path);
    Changed();
}

void Text::SetFontSize(float size) {
    // Negative sizes become 0, for which BuildMeshes draws nothing.
    size = std::max(size, 0.0f);
    if (size == fontSize_) return;
    fontSize_ = size;
    Changed();
}

void Text::SetBold(bool bold) {
    if (bold == bold_) return;
    bold_ = bold;
    Changed();
}

void Text::SetWrap(bool wrap) {
    if (wrap == wrap_) return;
    wrap_ = wrap;
    Changed();
}

void Text::SetLineSpacing(float spacing) {
    if (spacing == lineSpacing_) return;
    lineSpacing_ = spacing;
    Changed();
}

void Text::SetSpriteSheet(std::shared_ptr<Texture> sheet, int columns, int rows) {
    if (columns < 1 || rows < 1) {
        Log::Error("A sprite sheet needs at least one column and one row, not " + std::to_string(columns) +
                   " x " + std::to_string(rows));
        // Kept at 1 or more because Style and AddSpriteQuads divide by these counts.
        columns = std::max(columns, 1);
        rows = std::max(rows, 1);
    }
    spriteSheet_ = std::move(sheet);
    spriteColumns_ = columns;
    spriteRows_ = rows;
    Changed();
}

std::string Text::ResolvedFontPath() const {
    return fontPath_.empty() ? Font::DefaultPath() : fontPath_;
}

TextStyle Text::Style() const {
    TextStyle style;
    style.fontPath = ResolvedFontPath();
    style.fontSize = fontSize_;
    style.bold = bold_;
    style.lineSpacing = lineSpacing_;
    // A 256 x 128 sheet with 4 columns and 2 rows has 64 x 64 cells, so the aspect is 1 and the
    // count 8. The height check keeps the aspect from dividing by zero.
    if (spriteSheet_ && spriteSheet_->Height() > 0) {
        float cellWidth = static_cast<float>(spriteSheet_->Width()) / static_cast<float>(spriteColumns_);
        float cellHeight = static_cast<float>(spriteSheet_->Height()) / static_cast<float>(spriteRows_);
        style.spriteAspect = cellWidth / cellHeight;
        style.spriteCount = spriteColumns_ * spriteRows_;
    }
    return style;
}

float Text::WrapWidth() const {
    auto* rect = Rect();
    return wrap_ && rect ? rect->Size().x : TextLayout::kNoWrap;
}

const TextLayout& Text::LayoutFor(float width) const {
    // Without wrapping the width has no influence, so all requests share one cached layout.
    if (!wrap_) width = TextLayout::kNoWrap;
    for (const auto& cached : layouts_) {
        if (cached.revision == revision_ && cached.width == width) return cached.layout;
    }
    // Slots are reused in turn, whether or not they still match. The reference returned is
    // therefore good only until later misses come round to its slot, so callers should not keep
    // it.
    CachedLayout& slot = layouts_[nextLayout_];
    nextLayout_ = (nextLayout_ + 1) % layouts_.size();
    slot.revision = revision_;
    slot.width = width;
    slot.layout.Build(text_, Style(), width);
    return slot.layout;
}

float Text::PreferredWidth() const {
    return LayoutFor(TextLayout::kNoWrap).Width();
}

float Text::PreferredHeight(float forWidth) const {
    return LayoutFor(forWidth).Height();
}

float Text::LineHeight() const {
    return LayoutFor(TextLayout::kNoWrap).LineHeight();
}

Text::Placement Text::Place(const TextLayout& layout, bool visibleOnly) const {
    auto* rect = Rect();
    RectTransform::Rect area = rect ? rect->GetRect() : RectTransform::Rect{};
    std::size_t count = layout.Lines().size();
    // Lines are dropped from the end until the rest fits, possibly down to none. Caret queries
    // pass false, as an index may lie on any line.
    if (visibleOnly && verticalOverflow_ == VerticalOverflow::Truncate) {
        // A hair of tolerance keeps a line that fits exactly.
        while (count > 0 && layout.HeightOf(count) > area.size.y + 0.01f) --count;
    }
    float height = layout.HeightOf(count);
    // y grows upwards. In an area from 0 to 100, text 40 high with fraction 0.5 gets its top at 0
    // + 40 + 60 * 0.5 = 70 and so fills 30 to 70.
    float top = area.min.y + height + (area.size.y - height) * AlignmentFraction(alignment_).y;
    return {count, top};
}

float Text::LineLeft(const TextLayout::Line& line) const {
    auto* rect = Rect();
    RectTransform::Rect area = rect ? rect->GetRect() : RectTransform::Rect{};
    // A line wider than the area makes the slack negative: 120 in 100 at fraction 0.5 starts 10
    // before the left edge and sticks out equally on both sides.
    return area.min.x + (area.size.x - line.width) * AlignmentFraction(alignment_).x;
}

Text::Caret Text::CaretPosition(std::size_t index) const {
    const TextLayout& layout = LayoutFor(WrapWidth());
    // Placed as in IndexAt, with all lines counted, so that a caret position and a click agree on
    // where each line is.
    Placement placement = Place(layout, false);
    std::size_t lineIndex = layout.LineOf(index);
    const auto& line = layout.Lines()[lineIndex];
    float x = LineLeft(line) + layout.CaretX(line, index);
    float y = placement.top - static_cast<float>(lineIndex) * layout.LineAdvance();
    return {{x, y}, layout.LineHeight()};
}

std::size_t Text::IndexAt(glm::vec2 localPoint) const {
    const TextLayout& layout = LayoutFor(WrapWidth());
    Placement placement = Place(layout, false);
    std::size_t lineIndex = 0;
    // With no line advance the division below has no meaning, and the first line is taken.
    if (layout.LineAdvance() > 0) {
        // With the top at 70 and an advance of 20, a point at y = 25 gives 45 / 20 = 2.25, hence
        // row 2. Points above or below the text are clamped to the first or last line, which
        // requires the layout to have at least one line.
        float row = std::floor((placement.top - localPoint.y) / layout.LineAdvance());
        lineIndex =
            static_cast<std::size_t>(std::clamp(row, 0.0f, static_cast<float>(layout.Lines().size() - 1)));
    }
    const auto& line = layout.Lines()[lineIndex];
    return layout.IndexAtX(line, localPoint.x - LineLeft(line));
}

void Text::Rasterise(const TextLayout& layout, float width, int pixelSize) {
    auto font = Font::Get(ResolvedFontPath(), pixelSize, bold_);
    auto bitmaps = RenderRuns(layout, font.get());
    auto rects = PackInRows(bitmaps);
    // Braced initialisers are evaluated left to right, so ComposeAtlas reads rects before they are
    // moved into the last field. The first three values are the key BuildMeshes compares.
    raster_ = {revision_, width, pixelSize, ComposeAtlas(bitmaps, rects), std::move(rects)};
}

void Text::AddGlyphQuads(MeshBatch& batch, const TextLayout& layout, const Placement& placement,
                         float pixelsPerUnit) const {
    // There is no texture when every run was blank or the font was missing.
    if (!raster_.texture) return;
    glm::vec2 textureSize(raster_.texture->Width(), raster_.texture->Height());
    // Normally this undoes the pixel scale: size 24 rasterised at 48 pixels gives 0.5. Once
    // kMaxPixelSize caps the raster, it enlarges the glyphs instead.
    float unitsPerPixel = fontSize_ / static_cast<float>(raster_.pixelSize);
    std::size_t runIndex = 0;
    for (std::size_t i = 0; i < placement.lineCount; ++i) {
        const auto& line = layout.Lines()[i];
        float left = LineLeft(line);
        float top = placement.top - static_cast<float>(i) * layout.LineAdvance();
        for (const auto& run : line.runs) {
            if (run.sprite) continue;
            // The index must advance before the empty check, since blank runs have a rectangle as
            // well. Truncation removes only trailing lines, so the count stays in step.
            const glm::ivec4& rect = raster_.runRects[runIndex++];
            if (rect.z == 0) continue;
            glm::vec2 size = glm::vec2(rect.z, rect.w) * unitsPerPixel;
            // Only the corner is snapped; the size is left alone, so that texels still match
            // pixels.
            glm::vec2 min = SnapToPixels({left + run.x, top - size.y}, pixelsPerUnit);
            glm::vec2 uvMin = glm::vec2(rect.x, rect.y) / textureSize;
            glm::vec2 uvMax = glm::vec2(rect.x + rect.z, rect.y + rect.w) / textureSize;
            batch.mesh.AddQuad(min, min + size, uvMin, uvMax, color_);
        }
    }
}

void Text::AddSpriteQuads(MeshBatch& batch, const TextLayout& layout, const Placement& placement) const {
    glm::vec2 cells(spriteColumns_, spriteRows_);
    // Sprites keep their own colours and take only the text's opacity.
    glm::vec4 tint(1, 1, 1, color_.a);
    for (std::size_t i = 0; i < placement.lineCount; ++i) {
        const auto& line = layout.Lines()[i];
        float left = LineLeft(line);
        float top = placement.top - static_cast<float>(i) * layout.LineAdvance();
        for (const auto& run : line.runs) {
            if (!run.sprite || run.width <= 0) continue;
            // Cells are numbered row by row: with 4 columns, index 6 is column 2 of row 1.
            glm::vec2 cell(run.spriteIndex % spriteColumns_, run.spriteIndex / spriteColumns_);
            glm::vec2 min(left + run.x, top - layout.LineHeight());
            glm::vec2 max(min.x + run.width, top);
            batch.mesh.AddQuad(min, max, cell / cells, (cell + 1.0f) / cells, tint);
        }
    }
}

void Text::BuildMeshes(MeshBatches& batches, const DrawInfo& info) {
    if (text_.empty() || fontSize_ <= 0 || !Rect()) return;
    float width = WrapWidth();
    const TextLayout& layout = LayoutFor(width);
    Placement placement = Place(layout, true);
    int pixelSize =
        std::clamp(static_cast<int>(std::lround(fontSize_ * info.pixelsPerUnit)), 1, kMaxPixelSize);
    // The width matters because wrapping changes the runs. The colour is not part of the key,
    // since it is applied to the quads and not to the atlas.
    if (raster_.revision != revision_ || raster_.width != width || raster_.pixelSize != pixelSize)
        Rasterise(layout, width, pixelSize);

    MeshBatch& glyphs = batches.emplace_back();
    glyphs.texture = raster_.texture;
    // The lower bound protects the division in SnapToPixels.
    AddGlyphQuads(glyphs, layout, placement, std::max(info.pixelsPerUnit, 1e-3f));
    // A batch without quads is withdrawn before the sprite batch is added, because pop_back
    // removes whichever is last.
    if (glyphs.mesh.indices.empty()) batches.pop_back();
    if (!spriteSheet_) return;
    MeshBatch& sprites = batches.emplace_back();
    sprites.texture = spriteSheet_;
    AddSpriteQuads(sprites, layout, placement);
    if (sprites.mesh.indices.empty()) batches.pop_back();
}

void Text::ReadProperties(const PropertyReader& reader) {
    ReadGraphicProperties(*this, reader);
    // Current values serve as defaults, so an absent property leaves its setting as it is.
    SetText(reader.String("text", text_));
    if (reader.Has("font")) SetFontPath(reader.FontAsset("font"));
    SetFontSize(reader.Float("fontSize", fontSize_));
    SetBold(reader.Bool("bold", bold_));
    SetAlignment(ReadAlignment(reader, "alignment", alignment_));
    SetWrap(reader.Bool("wrap", wrap_));
    // The names must follow the order of the VerticalOverflow values, because the index is cast.
    SetVerticalOverflow(static_cast<VerticalOverflow>(
        reader.Choice("verticalOverflow", {"overflow", "truncate"}, static_cast<int>(verticalOverflow_))));
    SetLineSpacing(reader.Float("lineSpacing", lineSpacing_));
    auto sheet = reader.Has("spriteSheet") ? reader.TextureAsset("spriteSheet") : spriteSheet_;
    int columns = reader.Int("spriteColumns", spriteColumns_);
    int rows = reader.Int("spriteRows", spriteRows_);
    // SetSpriteSheet calls Changed even for equal arguments, so the comparison is made here.
    if (sheet != spriteSheet_ || columns != spriteColumns_ || rows != spriteRows_)
        SetSpriteSheet(sheet, columns, rows);
}

}  // namespace engine
