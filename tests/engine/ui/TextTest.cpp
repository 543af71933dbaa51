/*
 * Checks text from font loading through line layout to the meshes and pixels drawn. Font and
 * layout tests call those classes directly; the text tests put a Text in a detached rectangle and
 * inspect the batches it builds, with y pointing up from the rectangle's centre. The last test
 * runs frames in an engine and reads the screen back. Glyphs and sprites arrive in separate
 * batches, and a Text keeps its texture between builds, so several tests depend on the order in
 * which they change a setting and build again.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Font.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextLayout.h"
#include "support/EngineFixture.h"
#include "support/LayoutProperties.h"

using engine::Alignment;
using engine::Font;
using engine::MeshBatch;
using engine::MeshBatches;
using engine::Text;
using engine::TextLayout;

namespace {

// Starts inside out, so the first vertex sets both corners. A mesh without vertices leaves min
// above max.
struct Bounds {
    glm::vec2 min{1e9f};
    glm::vec2 max{-1e9f};
};

Bounds BoundsOf(const engine::Mesh& mesh) {
    Bounds bounds;
    for (const auto& vertex : mesh.vertices) {
        bounds.min = glm::min(bounds.min, vertex.position);
        bounds.max = glm::max(bounds.max, vertex.position);
    }
    return bounds;
}

// A quad is two triangles, hence six indices. For glyph batches this counts lines rather than
// characters, since a line of text is drawn as one quad.
int QuadCount(const MeshBatch& batch) {
    return static_cast<int>(batch.mesh.indices.size() / 6);
}

// A text in a detached rectangle of its own, centred on the origin.
class TextBox {
public:
    // The node owns both components, so the raw pointers stay valid for as long as the box does.
    // The rectangle is attached and sized before the Text is added.
    explicit TextBox(glm::vec2 size, std::string text = "") : node_(engine::Node::CreateDetached("Text")) {
        rect = node_->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta(size);
        text_ = node_->AddComponent<Text>();
        text_->SetText(std::move(text));
    }
    Text* operator->() const { return text_; }
    Text& operator*() const { return *text_; }
    // The batch list is new on each call, but the Text is the same one, so whatever it keeps from
    // an earlier build is still in play.
    MeshBatches Build(float pixelsPerUnit = 1) {
        MeshBatches batches;
        text_->BuildMeshes(batches, {pixelsPerUnit});
        return batches;
    }

    engine::RectTransform* rect;

private:
    std::unique_ptr<engine::Node> node_;
    Text* text_;
};

engine::TextStyle DefaultStyle() {
    engine::TextStyle style;
    style.fontPath = Font::DefaultPath();
    style.fontSize = 40;
    return style;
}

// Line offsets are bytes into Source(), with end exclusive. Source() can differ from the string
// given to Build, because tabs and carriage returns are replaced there.
std::string LineText(const TextLayout& layout, const TextLayout::Line& line) {
    return layout.Source().substr(line.begin, line.end - line.begin);
}

TEST(FontTest, IsSharedPerFileAndSizeEvenWhenLoadedFromManyThreads) {
    std::vector<std::shared_ptr<Font>> fonts(8);
    std::vector<std::thread> threads;
    // The vector already has its eight slots, so the references stay valid while threads start,
    // and each thread writes a slot of its own without a lock. The joins must come before the
    // slots are read.
    for (auto& font : fonts) threads.emplace_back([&font] { font = Font::Get(Font::DefaultPath(), 37); });
    for (auto& thread : threads) thread.join();
    ASSERT_TRUE(fonts[0]);
    for (const auto& font : fonts) EXPECT_EQ(font, fonts[0]);

    auto twice = Font::Get(Font::DefaultPath(), 74);
    ASSERT_TRUE(twice);
    EXPECT_NE(twice, fonts[0]);
    // Twice the size gives roughly twice the height; the tolerance leaves room for rounding to
    // whole pixels.
    EXPECT_NEAR(static_cast<float>(twice->Height()) / static_cast<float>(fonts[0]->Height()), 2.0f, 0.1f);
    EXPECT_GT(twice->Width("Quilby"), fonts[0]->Width("Quilby"));
}

TEST(FontTest, BoldUsesTheBoldFileBesideTheRegularOne) {
    std::string bold = Font::BoldPath(Font::DefaultPath());
    ASSERT_FALSE(bold.empty());
    EXPECT_NE(bold.find("OpenSans-Bold"), std::string::npos);
    // A bold file that does not exist gives an empty path, so callers can tell that there is no
    // bold face to load.
    EXPECT_TRUE(Font::BoldPath("/nowhere/Missing-Regular.ttf").empty());
}

TEST(FontTest, AMissingFileIsLoggedOnceAndGivesNoFont) {
    engine::LogCapture log;
    EXPECT_FALSE(Font::Get("/nowhere/font.ttf", 20));
    // A second size of the same missing file adds no log line: the failure is reported per path,
    // not per path and size.
    EXPECT_FALSE(Font::Get("/nowhere/font.ttf", 30));
    EXPECT_EQ(log.Count("/nowhere/font.ttf"), 1);
}

TEST(TextLayoutTest, WrapsAtSpacesWithoutSplittingWordsThatFit) {
    TextLayout layout;
    const std::string text = "the quick brown fox jumps over the lazy dog again and again";
    const float width = 260;
    layout.Build(text, DefaultStyle(), width);
    ASSERT_GT(layout.Lines().size(), 2u);

    std::string joined;
    TextLayout words;
    for (std::size_t i = 0; i < layout.Lines().size(); ++i) {
        const auto& line = layout.Lines()[i];
        EXPECT_LE(line.width, width + 0.5f) << LineText(layout, line);
        // The space at a wrap belongs to neither line, so putting one space back between lines
        // must restore the text exactly.
        joined += (i ? " " : "") + LineText(layout, line);
        // Greedy: the next line's first word would not have fitted on this one.
        if (i + 1 < layout.Lines().size()) {
            // When the next line is a single word, find returns npos and substr takes the whole
            // line, which is still the first word.
            std::string next = LineText(layout, layout.Lines()[i + 1]);
            words.Build(LineText(layout, line) + " " + next.substr(0, next.find(' ')), DefaultStyle(),
                        TextLayout::kNoWrap);
            EXPECT_GT(words.Width(), width);
        }
    }
    EXPECT_EQ(joined, text);
    // The first line counts with its full height and each further one with the advance, so three
    // lines are one height plus two advances.
    EXPECT_FLOAT_EQ(layout.Height(),
                    layout.LineHeight() + (layout.Lines().size() - 1) * layout.LineAdvance());
}

TEST(TextLayoutTest, BreaksWordsLongerThanALineBetweenCharacters) {
    TextLayout layout;
    const std::string text = "supercalifragilisticexpialidocious";
    layout.Build(text, DefaultStyle(), 150);
    ASSERT_GT(layout.Lines().size(), 2u);
    std::string joined;
    for (const auto& line : layout.Lines()) {
        EXPECT_LE(line.width, 150.5f);
        // Breaks inside a word drop nothing, so these pieces join without a space.
        joined += LineText(layout, line);
    }
    EXPECT_EQ(joined, text);

    // Even a line too narrow for one character takes one, rather than none.
    layout.Build("abc", DefaultStyle(), 1);
    EXPECT_EQ(layout.Lines().size(), 3u);
}

TEST(TextLayoutTest, NewlinesStartLinesAndEmptyTextIsOneEmptyLine) {
    TextLayout layout;
    layout.Build("one\n\ntwo", DefaultStyle(), TextLayout::kNoWrap);
    ASSERT_EQ(layout.Lines().size(), 3u);
    EXPECT_EQ(LineText(layout, layout.Lines()[0]), "one");
    EXPECT_EQ(LineText(layout, layout.Lines()[1]), "");
    EXPECT_EQ(LineText(layout, layout.Lines()[2]), "two");

    // Tabs and carriage returns take the room of spaces rather than drawing as missing glyphs.
    layout.Build("tab\tand\r\nreturn", DefaultStyle(), TextLayout::kNoWrap);
    // The replacement is one space for one character, so the length is unchanged. The newline
    // after the carriage return still splits the line, which leaves a trailing space on the first.
    EXPECT_EQ(layout.Source(), "tab and \nreturn");
    EXPECT_EQ(layout.Lines().size(), 2u);

    layout.Build("", DefaultStyle(), TextLayout::kNoWrap);
    // Empty text keeps one line with zero width but real height, which gives a caret something to
    // stand on.
    ASSERT_EQ(layout.Lines().size(), 1u);
    EXPECT_EQ(layout.Width(), 0);
    EXPECT_GT(layout.Height(), 0);
}

TEST(TextLayoutTest, SpriteTagsTakeALineHeightTimesTheirAspect) {
    engine::TextStyle style = DefaultStyle();
    // A sprite is as tall as the line and half as wide. With a count of 12, the highest index used
    // below, 11, is still in range.
    style.spriteAspect = 0.5f;
    style.spriteCount = 12;
    TextLayout layout;
    layout.Build("<sprite index=1><sprite=2><sprite index=\"11\"><sprite index=x>", style,
                 TextLayout::kNoWrap);
    ASSERT_EQ(layout.Lines().size(), 1u);
    // Each tag becomes a run of its own, even with no text between them. The index is accepted
    // bare, after "index=" or in quotes.
    const auto& runs = layout.Lines()[0].runs;
    ASSERT_EQ(runs.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(runs[static_cast<std::size_t>(i)].sprite);
        EXPECT_FLOAT_EQ(runs[static_cast<std::size_t>(i)].width, layout.LineHeight() * 0.5f);
    }
    EXPECT_EQ(runs[0].spriteIndex, 1);
    EXPECT_EQ(runs[1].spriteIndex, 2);
    EXPECT_EQ(runs[2].spriteIndex, 11);
    // A malformed tag is plain text.
    EXPECT_FALSE(runs[3].sprite);
    EXPECT_EQ(layout.Source().substr(runs[3].begin, runs[3].end - runs[3].begin), "<sprite index=x>");
}

TEST(TextTest, PreferredWidthGrowsWithTheTextAndHeightWithWrapping) {
    TextBox box({400, 100}, "Hi");
    float shortWidth = box->PreferredWidth();
    box->SetText("Hi there, how are you today?");
    float longWidth = box->PreferredWidth();
    EXPECT_GT(shortWidth, 0);
    EXPECT_GT(longWidth, shortWidth * 3);

    float lineHeight = box->LineHeight();
    // At a width of 10000 the text fits on one line, so the preferred height is a single line
    // height.
    EXPECT_NEAR(box->PreferredHeight(10000), lineHeight, 0.01f);
    float narrow = box->PreferredHeight(longWidth / 3);
    // Wrapping to a third of the full width cannot take fewer than three lines, and may take more
    // because words are kept whole.
    EXPECT_GE(narrow, lineHeight * 3);
    EXPECT_GT(box->PreferredHeight(longWidth / 6), narrow);

    box->SetWrap(false);
    // With wrapping off the width passed in has no effect, and only newlines add lines.
    EXPECT_NEAR(box->PreferredHeight(longWidth / 6), lineHeight, 0.01f);
    box->SetLineSpacing(2);
    box->SetText("a\nb");
    // Spacing scales the advance but not the first line: one line height plus one advance of two
    // makes three.
    EXPECT_NEAR(box->PreferredHeight(100), lineHeight * 3, 0.01f);
}

TEST(TextTest, LayoutScalesWithTheFontSizeAndBoldIsWider) {
    TextBox box({400, 100}, "Scaling text");
    float width = box->PreferredWidth();
    box->SetFontSize(80);
    // The factor of 2 relies on a new Text starting at font size 40. Two percent is allowed
    // because glyph widths need not scale exactly.
    EXPECT_NEAR(box->PreferredWidth(), width * 2, width * 0.02f);
    float regular = box->PreferredWidth();
    box->SetBold(true);
    EXPECT_GT(box->PreferredWidth(), regular);
}

TEST(TextTest, AlignsTheTextInItsRectangle) {
    struct Case {
        Alignment alignment;
        glm::vec2 expected;  // which edge or centre of the glyphs meets the rectangle's
    };
    const Case cases[] = {{Alignment::UpperLeft, {-400, 200}},
                          {Alignment::MiddleCenter, {0, 0}},
                          {Alignment::LowerRight, {400, -200}}};
    for (const auto& c : cases) {
        TextBox box({800, 400}, "Hi");
        box->SetAlignment(c.alignment);
        auto batches = box.Build();
        ASSERT_EQ(batches.size(), 1u);
        Bounds bounds = BoundsOf(batches[0].mesh);
        glm::vec2 fraction = engine::AlignmentFraction(c.alignment);
        // The fraction picks the matching point of the mesh: upper left is (0, 1), so it takes
        // min.x and max.y, which should meet (-400, 200) in an 800 x 400 rectangle.
        glm::vec2 edge = glm::mix(bounds.min, bounds.max, fraction);
        EXPECT_NEAR(edge.x, c.expected.x, 3) << static_cast<int>(c.alignment);
        EXPECT_NEAR(edge.y, c.expected.y, 3) << static_cast<int>(c.alignment);
    }
}

TEST(TextTest, TruncateDrawsOnlyTheLinesThatFit) {
    TextBox box({400, 100}, "one\ntwo\nthree");
    // Room for one and a half lines: the second line would end at two line heights, so truncating
    // keeps just the first. Without truncation the three lines are drawn past the rectangle.
    box.rect->SetSizeDelta({400, box->LineHeight() * 1.5f});
    EXPECT_EQ(QuadCount(box.Build()[0]), 3);
    box->SetVerticalOverflow(Text::VerticalOverflow::Truncate);
    EXPECT_EQ(QuadCount(box.Build()[0]), 1);
}

TEST(TextTest, RendersAtTheOnScreenPixelSizeAndOnlyWhenSomethingChanged) {
    TextBox box({600, 100}, "Crisp");
    auto once = box.Build(1);
    ASSERT_EQ(once.size(), 1u);
    auto texture = once[0].texture;
    ASSERT_TRUE(texture);
    // Building again with nothing changed must hand back the same texture, not an equal copy.
    EXPECT_EQ(box.Build(1)[0].texture, texture);

    box->SetColor({1, 0, 0, 1});
    auto recoloured = box.Build(1);
    // Colour is carried by the vertices, so recolouring changes the mesh and leaves the texture
    // alone.
    EXPECT_EQ(recoloured[0].texture, texture);
    EXPECT_EQ(recoloured[0].mesh.vertices[0].color, glm::vec4(1, 0, 0, 1));

    // Twice the pixels for the same units: a texture twice as tall, drawn the same size.
    auto zoomed = box.Build(2);
    ASSERT_NE(zoomed[0].texture, texture);
    EXPECT_NEAR(zoomed[0].texture->Height(), texture->Height() * 2, 2);
    Bounds before = BoundsOf(once[0].mesh), after = BoundsOf(zoomed[0].mesh);
    EXPECT_NEAR(after.max.x - after.min.x, before.max.x - before.min.x, 1.5f);
    EXPECT_NEAR(after.max.y - after.min.y, before.max.y - before.min.y, 1.5f);

    // The scale stays at 2 here, so the text is the only thing that can cause the new texture.
    box->SetText("Crisper");
    EXPECT_NE(box.Build(2)[0].texture, zoomed[0].texture);
}

TEST(TextTest, SpriteTagsDrawFromTheSheetInABatchOfTheirOwn) {
    TextBox box({600, 100}, "12:30");
    auto sheet = engine::Texture::Solid(40, 20, glm::vec4(1));
    box->SetSpriteSheet(sheet, 4, 2);  // cells 10 x 10
    // Setting a sheet adds no batch by itself; a sprite tag has to use it.
    EXPECT_EQ(box.Build().size(), 1u);

    box->SetText("12:<sprite index=5>");
    auto batches = box.Build();
    ASSERT_EQ(batches.size(), 2u);
    EXPECT_EQ(batches[1].texture, sheet);
    ASSERT_EQ(QuadCount(batches[1]), 1);
    Bounds sprite = BoundsOf(batches[1].mesh);
    // Cells are square, so the sprite is one line height both ways.
    EXPECT_NEAR(sprite.max.y - sprite.min.y, box->LineHeight(), 0.01f);
    EXPECT_NEAR(sprite.max.x - sprite.min.x, box->LineHeight(), 0.01f);
    // Cell 5 is the second cell of the second row.
    glm::vec2 uvMin(1), uvMax(0);
    for (const auto& vertex : batches[1].mesh.vertices) {
        uvMin = glm::min(uvMin, vertex.uv);
        uvMax = glm::max(uvMax, vertex.uv);
    }
    // With four columns, 5 / 4 gives row 1 and 5 % 4 gives column 1. So u runs from 1/4 to 2/4 and
    // v from 1/2 to 2/2, with v counted from the top row.
    EXPECT_EQ(uvMin, glm::vec2(0.25f, 0.5f));
    EXPECT_EQ(uvMax, glm::vec2(0.5f, 1.0f));
    // After the glyphs, not over them.
    EXPECT_GE(sprite.min.x, BoundsOf(batches[0].mesh).max.x - 1);

    // Digits drawn only from the sheet, as a clock does: no glyph batch at all.
    box->SetText("<sprite index=1><sprite index=2>");
    batches = box.Build();
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(QuadCount(batches[0]), 2);
    EXPECT_NEAR(box->PreferredWidth(), 2 * box->LineHeight(), 0.01f);

    engine::LogCapture log;
    // The sheet has 4 x 2 cells, so 99 is past the end: nothing is drawn, and the log names the
    // index.
    box->SetText("<sprite index=99>");
    EXPECT_TRUE(box.Build().empty());
    EXPECT_TRUE(log.Contains("sprite 99"));
}

TEST(TextTest, CaretPositionsAndIndexAtAgree) {
    for (Alignment alignment : {Alignment::UpperLeft, Alignment::MiddleCenter}) {
        TextBox box({900, 400}, "héllo wörld\nsecond line");
        box->SetAlignment(alignment);
        const std::string& text = box->GetText();
        float lastX = -1e9f;
        // The loop includes text.size(), since the caret can also stand after the last character.
        for (std::size_t i = 0; i <= text.size(); ++i) {
            // Skips UTF-8 continuation bytes, which have the form 10xxxxxx. In "é" (C3 A9) the
            // second byte gives A9 & C0 = 80, and a caret may not stand inside a character.
            if (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) continue;
            Text::Caret caret = box->CaretPosition(i);
            EXPECT_NEAR(caret.height, box->LineHeight(), 0.01f);
            // Aims at the middle of the caret, half its height below the top, so the point lies
            // clearly within its own line and not on the border with the one above.
            EXPECT_EQ(box->IndexAt(caret.top - glm::vec2(0, caret.height / 2)), i) << i;
            if (i > 0 && text[i - 1] == '\n') lastX = -1e9f;  // a new line starts again at the left
            EXPECT_GE(caret.top.x, lastX) << i;
            lastX = caret.top.x;
        }
        Text::Caret first = box->CaretPosition(0), second = box->CaretPosition(text.find('\n') + 1);
        // y points up, so the second line's caret is lower by one line height at the default
        // spacing.
        EXPECT_NEAR(first.top.y - second.top.y, box->LineHeight(), 0.01f);
        if (alignment == Alignment::UpperLeft) {
            // A 900 x 400 rectangle centred on the origin has its upper-left corner at (-450,
            // 200).
            EXPECT_FLOAT_EQ(first.top.x, -450);
            EXPECT_FLOAT_EQ(first.top.y, 200);
        }
    }
    // An empty field still has a caret of a line's height.
    TextBox empty({300, 100});
    EXPECT_GT(empty->CaretPosition(0).height, 0);
    // A point far from the caret still maps to index 0, the one position an empty text has.
    EXPECT_EQ(empty->IndexAt({100, 0}), 0u);
}

TEST(TextTest, AFontThatCannotBeLoadedDrawsNothing) {
    engine::LogCapture log;
    TextBox box({300, 100}, "Hello");
    box->SetFontPath("/nowhere/missing.ttf");
    // Measuring must cope with having no font too: the width is 0 rather than a failure.
    EXPECT_EQ(box->PreferredWidth(), 0);
    EXPECT_TRUE(box.Build().empty());
    EXPECT_TRUE(log.Contains("/nowhere/missing.ttf"));
}

TEST(TextTest, ReadsItsSettingsFromALayout) {
    engine::LogCapture log;
    TextBox box({300, 100});
    testsupport::ReadLayoutProperties(*box, R"({
        "text": "Hi", "fontSize": 50, "bold": true, "alignment": "lowerRight", "wrap": false,
        "verticalOverflow": "truncate", "lineSpacing": 1.5, "color": "#ff0000", "raycastTarget": false,
        "spriteColumns": 4, "spriteRows": 2})");
    EXPECT_EQ(box->GetText(), "Hi");
    EXPECT_EQ(box->FontSize(), 50);
    EXPECT_TRUE(box->Bold());
    EXPECT_EQ(box->GetAlignment(), Alignment::LowerRight);
    EXPECT_FALSE(box->Wrap());
    EXPECT_EQ(box->GetVerticalOverflow(), Text::VerticalOverflow::Truncate);
    EXPECT_EQ(box->LineSpacing(), 1.5f);
    // A colour written with six digits is opaque: alpha comes out as 1.
    EXPECT_EQ(box->Color(), glm::vec4(1, 0, 0, 1));
    EXPECT_FALSE(box->RaycastTarget());
    EXPECT_EQ(box->SpriteColumns(), 4);
    EXPECT_EQ(box->SpriteRows(), 2);
    // Reading these properties must not log anything, so a key or value that draws a complaint
    // fails here even if the getters above pass.
    EXPECT_TRUE(log.Lines().empty());
}

class TextRenderTest : public testsupport::EngineFixture {
protected:
    // The small screen gives half a pixel per canvas unit, which the pixel ranges in the test are
    // worked out from.
    TextRenderTest() : EngineFixture(540, 960) {}

    // Bright pixels in a rectangle of the screen (SDL pixels, top-left origin).
    int BrightPixels(glm::ivec2 min, glm::ivec2 max) {
        // Reads the screen afresh on each call, so a frame must have been stepped since the last
        // change. The range is clamped to the screen, with max exclusive. Only red is compared,
        // which is enough for white text on a dark background.
        auto screen = Engine().GetRenderer()->ReadScreen();
        int count = 0;
        for (int y = std::max(min.y, 0); y < std::min(max.y, screen->Height()); ++y) {
            for (int x = std::max(min.x, 0); x < std::min(max.x, screen->Width()); ++x)
                count += screen->Pixel(x, y).r > 128;
        }
        return count;
    }
};

TEST_F(TextRenderTest, DrawsGlyphsWhereTheTextIs) {
    engine::Node* canvas = MakeCanvas();
    // The centre is 400 units up, so 200 pixels above the middle: y = 480 - 200 = 280. Half the
    // size is 150 x 50 pixels around (270, 280).
    engine::Node* label = MakeRect(canvas, "Label", {600, 200}, {0, 400});
    auto* text = label->AddComponent<Text>();
    text->SetText("Hello");
    text->SetFontSize(120);
    text->SetColor(glm::vec4(1));
    text->SetAlignment(Alignment::MiddleCenter);
    Step();
    // Half a pixel per unit: the label covers x 120..420 and y 230..330 of the 540 x 960 screen.
    EXPECT_GT(BrightPixels({120, 230}, {420, 330}), 1000);
    // These four strips surround the label and stop five pixels short of it, which leaves room for
    // soft glyph edges.
    EXPECT_EQ(BrightPixels({0, 0}, {540, 225}), 0);
    EXPECT_EQ(BrightPixels({0, 335}, {540, 960}), 0);
    EXPECT_EQ(BrightPixels({0, 0}, {115, 960}), 0);
    EXPECT_EQ(BrightPixels({425, 0}, {540, 960}), 0);

    // Emptying the text must also clear what was drawn before, so the next frame shows no trace of
    // the old glyphs.
    text->SetText("");
    Step();
    EXPECT_EQ(BrightPixels({0, 0}, {540, 960}), 0);
}

}  // namespace
