/*
 * Turns a string into lines of measured glyph and sprite runs, then answers caret questions about
 * them. Build() runs the stages in a fixed order: Tokenize() cuts the text into tokens with
 * widths, BreakLines() deals them out to lines, and MeasureRuns() joins neighbouring pieces and
 * sets the final positions. All positions are byte offsets into text_, so CaretX() and IndexAtX()
 * can map between bytes and distances without another table. The tokens and pending spaces are
 * scratch data, emptied once the lines are built.
 */
#include "engine/ui/TextLayout.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/ui/Font.h"

namespace engine {
namespace {

// Build() has already turned tabs and carriage returns into spaces. A no-break space does not
// match, so it stays inside its word.
bool IsSpace(char c) {
    return c == ' ';
}
// UTF-8 continuation bytes have the form 10xxxxxx. In "é" (C3 A9), A9 masks to 80 and is one,
// while C3 masks to C0 and starts the character.
bool IsContinuation(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Moves at least one byte forward and stops at the end of the text, so calling it at the end
// returns the end again; loops over it need their own exit.
std::size_t NextBoundary(std::string_view text, std::size_t at) {
    ++at;
    while (at < text.size() && IsContinuation(text[at])) ++at;
    return std::min(at, text.size());
}

// The end of the text counts as a boundary and is returned as it is, which also keeps text[at] in
// range.
std::size_t BoundaryAtOrBefore(std::string_view text, std::size_t at) {
    while (at > 0 && at < text.size() && IsContinuation(text[at])) --at;
    return at;
}

// The length of a "<sprite index=N>", "<sprite index="N">" or "<sprite=N>" tag at a position, 0 when
// there is none there.
std::size_t SpriteTagAt(std::string_view text, std::size_t at, int& index) {
    std::string_view rest = text.substr(at);
    constexpr std::string_view kOpen = "<sprite";
    if (!rest.starts_with(kOpen)) return 0;
    std::size_t i = kOpen.size();
    if (rest.substr(i).starts_with(" index=")) {
        i += 7;
    } else if (rest.substr(i).starts_with("=")) {
        i += 1;
    } else {
        return 0;
    }
    bool quoted = i < rest.size() && rest[i] == '"';
    if (quoted) ++i;
    // from_chars works on the bounded view and needs no terminating null. It accepts a minus sign,
    // hence the separate test for negatives; a number too large for int comes back as an error and
    // the tag is treated as ordinary text.
    auto [end, error] = std::from_chars(rest.data() + i, rest.data() + rest.size(), index);
    if (error != std::errc() || index < 0) return 0;
    i = static_cast<std::size_t>(end - rest.data());
    if (quoted) {
        if (i >= rest.size() || rest[i] != '"') return 0;
        ++i;
    }
    if (i >= rest.size() || rest[i] != '>') return 0;
    // The length includes the closing bracket: "<sprite index=3>" gives 7 + 7 + 1 + 1 = 16 bytes.
    return i + 1;
}

}  // namespace

void TextLayout::Build(std::string_view text, const TextStyle& style, float maxWidth) {
    text_ = std::string(text);
    // Tabs and carriage returns would draw as missing glyphs; as spaces they keep every byte where it was.
    std::replace_if(
        text_.begin(), text_.end(), [](char c) { return c == '\t' || c == '\r'; }, ' ');
    // Font, scale and line height must be set before Tokenize(), which uses them for the widths of
    // words and sprites. A font size of 40 gives a scale of 40 / 64 = 0.625 units per measured
    // pixel.
    font_ = Font::Get(style.fontPath, kMeasurePixelSize, style.bold);
    scale_ = style.fontSize / static_cast<float>(kMeasurePixelSize);
    lineHeight_ = font_ ? static_cast<float>(font_->Height()) * scale_ : 0;
    lineAdvance_ = lineHeight_ * style.lineSpacing;
    Tokenize(style);
    BreakLines(maxWidth);
    MeasureRuns();
    tokens_.clear();
    pendingSpaces_.clear();
}

float TextLayout::Measure(std::size_t begin, std::size_t end) const {
    if (!font_ || end <= begin) return 0;
    return static_cast<float>(font_->Width(std::string_view(text_).substr(begin, end - begin))) * scale_;
}

void TextLayout::Tokenize(const TextStyle& style) {
    tokens_.clear();
    std::string_view text = text_;
    bool warned = false;
    std::size_t i = 0;
    while (i < text.size()) {
        int sprite = -1;
        if (text[i] == '\n') {
            tokens_.push_back({TokenKind::Break, i, i + 1, -1, 0});
            ++i;
        } else if (IsSpace(text[i])) {
            std::size_t end = i;
            while (end < text.size() && IsSpace(text[end])) ++end;
            tokens_.push_back({TokenKind::Space, i, end, -1, Measure(i, end)});
            i = end;
        } else if (std::size_t length = SpriteTagAt(text, i, sprite)) {
            // A tag with an index outside the sheet still becomes a sprite token, with zero width,
            // so its bytes are not shown as text. The warning is given once per Tokenize() call,
            // however many such tags there are.
            bool known = sprite < style.spriteCount;
            if (!known && !warned) {
                Log::Warning("A text shows sprite " + std::to_string(sprite) +
                             " but its sprite sheet holds " + std::to_string(style.spriteCount));
                warned = true;
            }
            tokens_.push_back(
                {TokenKind::Sprite, i, i + length, sprite, known ? lineHeight_ * style.spriteAspect : 0});
            i += length;
        } else {
            // Starting one byte on guarantees progress, even when the first byte is a "<" that
            // opens no valid tag.
            std::size_t end = i + 1;
            int ignored = 0;
            while (end < text.size() && text[end] != '\n' && !IsSpace(text[end]) &&
                   !SpriteTagAt(text, end, ignored))
                ++end;
            tokens_.push_back({TokenKind::Glyphs, i, end, -1, Measure(i, end)});
            i = end;
        }
    }
}

void TextLayout::BreakLines(float maxWidth) {
    lines_.clear();
    StartLine(0);
    std::size_t t = 0;
    while (t < tokens_.size()) {
        const Token& token = tokens_[t];
        if (token.kind == TokenKind::Break) {
            CommitPendingSpaces();
            StartLine(token.end);
            ++t;
        } else if (token.kind == TokenKind::Space) {
            // Spaces wait here until the next word shows whether the line breaks at them.
            pendingSpaces_.push_back(token);
            ++t;
        } else {
            // Glyphs and sprites with no space between them form one word, so "a<sprite=1>b" moves
            // to the next line as a whole if it fits there.
            std::size_t last = t;
            while (last < tokens_.size() &&
                   (tokens_[last].kind == TokenKind::Glyphs || tokens_[last].kind == TokenKind::Sprite))
                ++last;
            AppendWord(t, last, maxWidth);
            t = last;
        }
    }
    CommitPendingSpaces();
}

void TextLayout::StartLine(std::size_t begin) {
    lines_.push_back({begin, begin, {}, 0});
    lineWidth_ = 0;
    pendingSpaces_.clear();
}

void TextLayout::AppendPiece(const Token& token) {
    Line& line = lines_.back();
    Run run;
    run.sprite = token.kind == TokenKind::Sprite;
    run.begin = token.begin;
    run.end = token.end;
    run.spriteIndex = token.spriteIndex;
    run.width = token.width;
    line.runs.push_back(run);
    line.end = token.end;
    lineWidth_ += token.width;
}

void TextLayout::CommitPendingSpaces() {
    // Spaces before a line break or the end stay on the line, so a caret can follow them.
    for (const auto& space : pendingSpaces_) AppendPiece(space);
    pendingSpaces_.clear();
}

// With a limit of 100, a line at 60, spaces of 10 and a word of 40 make 110, so the word starts a
// new line. A word of 30 makes exactly 100 and stays. On a line with no runs yet the spaces are
// kept, so indentation survives.
void TextLayout::AppendWord(std::size_t first, std::size_t last, float maxWidth) {
    float spaces = 0, word = 0;
    for (const auto& space : pendingSpaces_) spaces += space.width;
    for (std::size_t k = first; k < last; ++k) word += tokens_[k].width;
    if (!lines_.back().runs.empty() && lineWidth_ + spaces + word > maxWidth) {
        // The spaces the line breaks at belong to neither line.
        StartLine(tokens_[first].begin);
    } else {
        CommitPendingSpaces();
    }
    if (lineWidth_ + word <= maxWidth) {
        for (std::size_t k = first; k < last; ++k) AppendPiece(tokens_[k]);
        return;
    }
    // The word is wider than the room left even after a possible new line, so its tokens are
    // placed one by one. Sprites cannot be split: one that is too wide for a whole line is put on
    // an empty line anyway.
    for (std::size_t k = first; k < last; ++k) {
        const Token& token = tokens_[k];
        if (token.kind == TokenKind::Glyphs) {
            BreakGlyphs(token, maxWidth);
            continue;
        }
        if (!lines_.back().runs.empty() && lineWidth_ + token.width > maxWidth) StartLine(token.begin);
        AppendPiece(token);
    }
}

void TextLayout::BreakGlyphs(const Token& token, float maxWidth) {
    std::string_view text = text_;
    std::size_t start = token.begin;
    while (start < token.end) {
        float room = maxWidth - lineWidth_;
        // The longest run of whole characters from start that fits the room.
        std::vector<std::size_t> boundaries;
        // A token ends before a newline, a space or a tag, or at the end of the text, so its end
        // is itself a character boundary and the list is not empty.
        for (std::size_t b = NextBoundary(text, start); b <= token.end; b = NextBoundary(text, b)) {
            boundaries.push_back(b);
            // At the end of the text NextBoundary() returns the same value for ever, so the loop
            // condition alone would not stop it.
            if (b == token.end) break;
        }
        // The binary search relies on widths not shrinking as characters are added, and saves
        // measuring each prefix.
        auto fitting = std::partition_point(boundaries.begin(), boundaries.end(),
                                            [&](std::size_t b) { return Measure(start, b) <= room; });
        std::size_t fit = fitting == boundaries.begin() ? start : *(fitting - 1);
        // Not even one character fits. A line that already has runs is closed and the search
        // repeated with the full width; on an empty line the first character is forced in, so
        // start advances and the loop ends even for a width of zero.
        if (fit == start) {
            if (!lines_.back().runs.empty()) {
                StartLine(start);
                continue;
            }
            fit = boundaries.front();  // a line holds at least one character
        }
        AppendPiece({TokenKind::Glyphs, start, fit, -1, Measure(start, fit)});
        start = fit;
        if (start < token.end) StartLine(start);
    }
}

void TextLayout::MeasureRuns() {
    for (auto& line : lines_) {
        std::vector<Run> merged;
        for (const auto& run : line.runs) {
            // Words and the spaces between them become one run where their bytes touch; sprites
            // stay separate. The joined run is measured afresh as one string, replacing the sum of
            // the piece widths used for breaking.
            if (!run.sprite && !merged.empty() && !merged.back().sprite && merged.back().end == run.begin) {
                merged.back().end = run.end;
            } else {
                merged.push_back(run);
            }
        }
        float x = 0;
        for (auto& run : merged) {
            run.x = x;
            if (!run.sprite) run.width = Measure(run.begin, run.end);
            x += run.width;
        }
        line.runs = std::move(merged);
        line.width = x;
    }
}

float TextLayout::Width() const {
    float width = 0;
    for (const auto& line : lines_) width = std::max(width, line.width);
    return width;
}

float TextLayout::HeightOf(std::size_t lineCount) const {
    // The zero check also keeps lineCount - 1 from wrapping round. With a line height of 50 and an
    // advance of 75, three lines take 50 + 2 * 75 = 200.
    if (lineCount == 0 || lineHeight_ <= 0) return 0;
    return lineHeight_ + static_cast<float>(lineCount - 1) * lineAdvance_;
}

// Line starts ascend, so this is the last line starting at or before the index. If "ab  cd" wraps
// at its spaces, the lines start at 0 and 4, and index 3 belongs to the first. Where a word is
// split, the shared index goes to the later line.
std::size_t TextLayout::LineOf(std::size_t index) const {
    std::size_t found = 0;
    for (std::size_t i = 0; i < lines_.size() && lines_[i].begin <= index; ++i) found = i;
    return found;
}

float TextLayout::CaretX(const Line& line, std::size_t index) const {
    // Clamping puts an index among spaces dropped by a wrap at the end of the line before them.
    index = BoundaryAtOrBefore(text_, std::clamp(index, line.begin, line.end));
    for (const auto& run : line.runs) {
        if (index <= run.begin) return run.x;
        if (index < run.end) return run.sprite ? run.x : run.x + Measure(run.begin, index);
    }
    return line.width;
}

std::size_t TextLayout::IndexAtX(const Line& line, float x) const {
    std::size_t best = line.begin;
    float bestDistance = std::abs(x - CaretX(line, line.begin));
    auto consider = [&](std::size_t index, float caretX) {
        float distance = std::abs(x - caretX);
        // The strict comparison keeps the earlier index on a tie. A sprite offers just the place
        // after its tag, as the place before it is already a candidate.
        if (distance < bestDistance) best = index, bestDistance = distance;
    };
    std::string_view text = text_;
    for (const auto& run : line.runs) {
        if (run.sprite) {
            consider(run.end, run.x + run.width);
            continue;
        }
        for (std::size_t b = NextBoundary(text, run.begin); b <= run.end; b = NextBoundary(text, b)) {
            consider(b, run.x + Measure(run.begin, b));
            if (b == run.end) break;
        }
    }
    return best;
}

}  // namespace engine
