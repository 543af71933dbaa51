#pragma once

#include <cstddef>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Font;

// What decides where a text's lines break, in design units.
struct TextStyle {
    std::string fontPath;
    float fontSize = 40;
    bool bold = false;
    float lineSpacing = 1;
    // Width over height of one inline sprite; sprites are as tall as a line of glyphs.
    float spriteAspect = 1;
    // Sprites the sheet holds; tags for others take no room.
    int spriteCount = 0;
};

// A text broken into lines of runs: runs of glyphs and inline "<sprite index=N>" sprites, measured with
// the font at a fixed reference size and scaled, so the layout does not depend on the zoom it is drawn
// at. Words wrap at spaces; a word longer than a line breaks between characters; "\n" starts a new line.
class TextLayout {
public:
    static constexpr float kNoWrap = std::numeric_limits<float>::infinity();
    // Pixel size the layout is measured at.
    static constexpr int kMeasurePixelSize = 64;

    struct Run {
        bool sprite = false;
        std::size_t begin = 0;  // bytes of the text; a sprite's run covers its tag
        std::size_t end = 0;
        int spriteIndex = -1;
        float x = 0;  // from the line's left
        float width = 0;
    };
    struct Line {
        std::size_t begin = 0;  // the bytes the line shows; spaces a wrap broke at belong to no line
        std::size_t end = 0;
        std::vector<Run> runs;
        float width = 0;
    };

    // Lays the text out in lines no wider than maxWidth (kNoWrap for none). Always gives at least one
    // line; with a font that cannot be loaded every line is empty and takes no room.
    void Build(std::string_view text, const TextStyle& style, float maxWidth);

    // The text laid out, with tabs and carriage returns as spaces.
    const std::string& Source() const { return text_; }
    const std::vector<Line>& Lines() const { return lines_; }
    float Width() const;
    // Height of the first lineCount lines: one line of glyphs plus the advance for every further line.
    float HeightOf(std::size_t lineCount) const;
    float Height() const { return HeightOf(lines_.size()); }
    float LineHeight() const { return lineHeight_; }
    float LineAdvance() const { return lineAdvance_; }

    // The line a caret before the byte index sits on.
    std::size_t LineOf(std::size_t index) const;
    // The caret's distance from its line's left; an index inside a character or a tag goes before it.
    float CaretX(const Line& line, std::size_t index) const;
    // The caret index on the line nearest to x (from the line's left).
    std::size_t IndexAtX(const Line& line, float x) const;

private:
    enum class TokenKind { Glyphs, Space, Sprite, Break };
    struct Token {
        TokenKind kind;
        std::size_t begin;
        std::size_t end;
        int spriteIndex;
        float width;
    };

    void Tokenize(const TextStyle& style);
    void BreakLines(float maxWidth);
    void StartLine(std::size_t begin);
    void AppendPiece(const Token& token);
    void AppendWord(std::size_t first, std::size_t last, float maxWidth);
    void BreakGlyphs(const Token& token, float maxWidth);
    void CommitPendingSpaces();
    void MeasureRuns();
    float Measure(std::size_t begin, std::size_t end) const;

    std::string text_;
    std::shared_ptr<Font> font_;
    float scale_ = 0;  // units per measured pixel
    float lineHeight_ = 0;
    float lineAdvance_ = 0;
    std::vector<Token> tokens_;
    std::vector<Line> lines_;
    // The line being filled: its width so far, and the spaces waiting for the next word.
    float lineWidth_ = 0;
    std::vector<Token> pendingSpaces_;
};

}  // namespace engine
