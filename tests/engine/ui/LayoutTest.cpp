/*
 * Checks the sizes and positions that layout groups, the grid, layout elements and the content
 * size fitter give to rectangles. The tests outside the frame loop build a detached tree, put a
 * controller on its root, add children, rebuild by hand and compare rectangles measured from the
 * parent's top-left corner. Sizes are expected to travel up from texts, images and elements, and
 * rectangles down from the outer group to the inner. One test reads settings from JSON instead,
 * and the last runs real frames, where no rebuild is called for by hand.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/HorizontalLayoutGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "engine/ui/VerticalLayoutGroup.h"
#include "support/EngineFixture.h"
#include "support/LayoutProperties.h"

using engine::Alignment;
using engine::ContentSizeFitter;
using engine::GridLayoutGroup;
using engine::HorizontalLayoutGroup;
using engine::LayoutElement;
using engine::LayoutRebuilder;
using engine::Node;
using engine::RectTransform;
using engine::Text;
using engine::VerticalLayoutGroup;

namespace {

// A child's rectangle as left, top, width, height from its parent's top-left corner, y going down.
glm::vec4 Placed(const Node* child) {
    auto* rect = RectTransform::Of(child);
    RectTransform::Rect parent = rect->ParentRect();
    RectTransform::Rect own = rect->GetRect();
    // own.min counts from the child's pivot and LocalPosition is where that pivot lies, so the sum
    // is the lower-left corner in the parent's space.
    glm::vec2 min = glm::vec2(rect->LocalPosition()) + own.min;
    // Top is the distance down from the parent's upper edge: with the parent's top at 300 and a
    // child from 220 to 270, it is 300 - (220 + 50) = 30.
    return {min.x - parent.min.x, parent.Max().y - (min.y + own.size.y), own.size.x, own.size.y};
}

void ExpectPlaced(const Node* child, glm::vec4 expected) {
    glm::vec4 placed = Placed(child);
    for (int i = 0; i < 4; ++i)
        EXPECT_NEAR(placed[i], expected[i], 0.01f) << child->Name() << " component " << i;
}

Node* AddChild(Node* parent, const std::string& name, glm::vec2 size) {
    Node* node = Node::Create(name, parent);
    // Off-centre anchors and pivot, which the group must take over.
    node->AddComponent<RectTransform>()->Place({0.3f, 0.7f}, size, {13, -7}, {0.25f, 0.75f});
    return node;
}

// A detached tree: a root rectangle of a size with a layout controller, and its children.
class LayoutTree {
public:
    // Outside a scene no frame comes by, so nothing is laid out until Rebuild is called.
    explicit LayoutTree(glm::vec2 size) : root_(Node::CreateDetached("Root")) {
        root_->AddComponent<RectTransform>()->SetSizeDelta(size);
    }
    Node* Root() const { return root_.get(); }
    RectTransform* RootRect() const { return RectTransform::Of(root_.get()); }
    Node* Add(glm::vec2 size) {
        return AddChild(root_.get(), "Child" + std::to_string(root_->ChildCount()), size);
    }
    void Rebuild() { LayoutRebuilder::ForceRebuildLayoutImmediate(RootRect()); }

private:
    // Owns the whole tree; the Node pointers that Add and Root hand out are valid only as long as
    // this object.
    std::unique_ptr<Node> root_;
};

TEST(LayoutTest, VerticalGroupStacksWithPaddingAndSpacing) {
    LayoutTree tree({400, 600});
    auto* group = tree.Root()->AddComponent<VerticalLayoutGroup>();
    // The order is left, right, top, bottom: the first child lands at left 10, top 30. The JSON
    // form read further down uses another order.
    group->SetPadding({10, 20, 30, 40});
    group->SetSpacing(5);
    Node* a = tree.Add({100, 50});
    Node* b = tree.Add({200, 60});
    Node* c = tree.Add({50, 70});
    tree.Rebuild();
    ExpectPlaced(a, {10, 30, 100, 50});
    // 85 is 30 + 50 + 5, and c follows at 85 + 60 + 5 = 150. Widths stay as given, because the
    // group does not control them.
    ExpectPlaced(b, {10, 85, 200, 60});
    ExpectPlaced(c, {10, 150, 50, 70});
    // Axis 1 is the height, where sizes and gaps add up to 260; axis 0 is the width, where the
    // widest child counts, giving 230.
    EXPECT_FLOAT_EQ(group->TotalPreferred(1), 30 + 50 + 5 + 60 + 5 + 70 + 40);
    EXPECT_FLOAT_EQ(group->TotalPreferred(0), 10 + 200 + 20);

    // Centred: across the padded width, and the column as a whole in the height.
    group->SetChildAlignment(Alignment::MiddleCenter);
    tree.Rebuild();
    // 190 is the three heights and two gaps. 600 less the padding of 70 and this leaves 340, half
    // of it above the column, so it starts at 200; c follows 50 + 5 + 60 + 5 = 120 lower.
    float columnTop = 30 + (600 - 70 - 190) / 2.0f;
    ExpectPlaced(a, {10 + (370 - 100) / 2.0f, columnTop, 100, 50});
    ExpectPlaced(c, {10 + (370 - 50) / 2.0f, columnTop + 120, 50, 70});

    group->SetChildAlignment(Alignment::UpperLeft);
    group->SetReverseArrangement(true);
    tree.Rebuild();
    // The last child now comes first, and a ends up at 30 + 70 + 5 + 60 + 5 = 170.
    ExpectPlaced(c, {10, 30, 50, 70});
    ExpectPlaced(a, {10, 170, 100, 50});
}

TEST(LayoutTest, HorizontalGroupSharesTheWidthWhenItControlsAndExpands) {
    LayoutTree tree({430, 200});
    auto* group = tree.Root()->AddComponent<HorizontalLayoutGroup>();
    group->SetPadding({10, 20, 30, 40});
    group->SetSpacing(10);
    group->SetControlChildWidth(true);
    group->SetControlChildHeight(true);
    group->SetChildForceExpandWidth(true);
    group->SetChildForceExpandHeight(true);
    Node* a = tree.Add({10, 10});
    Node* b = tree.Add({10, 10});
    Node* c = tree.Add({10, 10});
    tree.Rebuild();
    // 430 less 30 of padding and two gaps of 10 leaves 380, about 126.67 for each child. The
    // children's own 10 by 10 plays no part, since the group controls both sizes.
    float width = (430 - 30 - 20) / 3.0f;
    ExpectPlaced(a, {10, 30, width, 130});
    ExpectPlaced(b, {10 + width + 10, 30, width, 130});
    ExpectPlaced(c, {10 + 2 * (width + 10), 30, width, 130});
}

TEST(LayoutTest, ControlledSizesGoFromMinimumToPreferredThenShareTheRestByFlexibility) {
    struct Case {
        float groupWidth;
        std::vector<float> expected;
    };
    // Children: min 50 / preferred 100, min 50 / preferred 100 / flexible 1, preferred 50 / flexible 3.
    const Case cases[] = {
        {450, {100, 150, 200}},  // 200 over the preferred 250, shared 1 : 3
        {250, {100, 100, 50}},   // exactly preferred
        {175, {75, 75, 25}},     // halfway between the minimums (100) and the preferred (250)
        {50, {50, 50, 0}},       // below the minimums: they still get them
    };
    for (const auto& c : cases) {
        LayoutTree tree({c.groupWidth, 100});
        auto* group = tree.Root()->AddComponent<HorizontalLayoutGroup>();
        group->SetControlChildWidth(true);
        std::vector<Node*> children;
        for (int i = 0; i < 3; ++i) children.push_back(tree.Add({10, 10}));
        auto element = [&](int i) {
            return children[static_cast<std::size_t>(i)]->AddComponent<LayoutElement>();
        };
        auto* first = element(0);
        first->SetMinWidth(50);
        first->SetPreferredWidth(100);
        auto* second = element(1);
        second->SetMinWidth(50);
        second->SetPreferredWidth(100);
        second->SetFlexibleWidth(1);
        auto* third = element(2);
        // No minimum is set, so it counts as 0 and this child can shrink to nothing. At a width of
        // 175, 75 of the 150 between minimum and preferred is there: the first two get 50 + 25 and
        // this one 0 + 25.
        third->SetPreferredWidth(50);
        // The first child has no flexible width and stays at 100 in the widest case; of the spare
        // 200 the second gets 50 and this one 150.
        third->SetFlexibleWidth(3);
        tree.Rebuild();
        float left = 0;
        for (int i = 0; i < 3; ++i) {
            float width = c.expected[static_cast<std::size_t>(i)];
            ExpectPlaced(children[static_cast<std::size_t>(i)], {left, 0, width, 10});
            left += width;
        }
    }
}

TEST(LayoutTest, ChildrenThatIgnoreLayoutOrAreInactiveKeepTheirPlace) {
    LayoutTree tree({300, 300});
    tree.Root()->AddComponent<VerticalLayoutGroup>()->SetSpacing(10);
    Node* a = tree.Add({100, 40});
    Node* loose = tree.Add({80, 80});
    loose->AddComponent<LayoutElement>()->SetIgnoreLayout(true);
    Node* hidden = tree.Add({80, 80});
    hidden->SetActive(false);
    Node* b = tree.Add({100, 40});
    // Taken before the rebuild, as the group must not move this child.
    glm::vec4 looseBefore = Placed(loose);
    tree.Rebuild();
    ExpectPlaced(a, {0, 0, 100, 40});
    // 40 + 10: the two children in between take neither room nor a gap.
    ExpectPlaced(b, {0, 50, 100, 40});
    ExpectPlaced(loose, looseBefore);
}

TEST(LayoutTest, GridWithAFixedColumnCountFillsRowsFromTheStartCorner) {
    LayoutTree tree({500, 400});
    auto* grid = tree.Root()->AddComponent<GridLayoutGroup>();
    grid->SetPadding({8, 0, 4, 0});
    grid->SetCellSize({100, 50});
    grid->SetSpacing({10, 5});
    grid->SetConstraint(GridLayoutGroup::Constraint::FixedColumnCount);
    grid->SetConstraintCount(3);
    std::vector<Node*> children;
    for (int i = 0; i < 7; ++i) children.push_back(tree.Add({30, 30}));
    tree.Rebuild();
    for (int i = 0; i < 7; ++i) {
        // Child 4, for example, is in column 1, row 1: left 8 + 110 = 118 and top 4 + 55 = 59,
        // where 110 and 55 are a cell plus its gap.
        const int column = i % 3, row = i / 3;
        ExpectPlaced(children[static_cast<std::size_t>(i)],
                     {8 + 110.0f * static_cast<float>(column), 4 + 55.0f * static_cast<float>(row), 100, 50});
    }
    // The last cell has no gap after it, hence the 10 taken off: 328. In the height, seven
    // children need three rows, giving 164.
    EXPECT_FLOAT_EQ(grid->TotalPreferred(0), 8 + 3 * 110 - 10);
    EXPECT_FLOAT_EQ(grid->TotalPreferred(1), 4 + 3 * 55 - 5);

    struct Case {
        GridLayoutGroup::Corner corner;
        GridLayoutGroup::Axis axis;
        glm::vec2 secondChildCell;
        glm::vec2 lastChildCell;
    };
    // Cells are column, row from the top left. Seven children leave one alone in the last line:
    // from the upper right, child 6 is at the right of row 2; from the lower left, rows fill
    // upwards and it is in row 0; filling by columns puts it at the top of column 2.
    const Case cases[] = {
        {GridLayoutGroup::Corner::UpperRight, GridLayoutGroup::Axis::Horizontal, {1, 0}, {2, 2}},
        {GridLayoutGroup::Corner::LowerLeft, GridLayoutGroup::Axis::Horizontal, {1, 2}, {0, 0}},
        {GridLayoutGroup::Corner::UpperLeft, GridLayoutGroup::Axis::Vertical, {0, 1}, {2, 0}},
    };
    for (const auto& c : cases) {
        grid->SetStartCorner(c.corner);
        grid->SetStartAxis(c.axis);
        tree.Rebuild();
        auto at = [](glm::vec2 cell) { return glm::vec4(8 + 110 * cell.x, 4 + 55 * cell.y, 100, 50); };
        ExpectPlaced(children[1], at(c.secondChildCell));
        ExpectPlaced(children[6], at(c.lastChildCell));
    }
}

TEST(LayoutTest, FlexibleGridFitsAsManyColumnsAsTheWidthHolds) {
    LayoutTree tree({330, 400});
    auto* grid = tree.Root()->AddComponent<GridLayoutGroup>();
    grid->SetCellSize({100, 100});
    grid->SetSpacing({10, 10});
    grid->SetChildAlignment(Alignment::UpperCenter);
    std::vector<Node*> children;
    for (int i = 0; i < 5; ++i) children.push_back(tree.Add({30, 30}));
    tree.Rebuild();
    // Three columns take 320 of the 330, a fourth would not fit; the grid is centred.
    ExpectPlaced(children[2], {225, 0, 100, 100});
    // The spare 10 is split, so rows start at 5: child 2 is at 5 + 2 * 110 = 225 and child 3
    // begins the second row.
    ExpectPlaced(children[3], {5, 110, 100, 100});
    EXPECT_FLOAT_EQ(grid->TotalPreferred(1), 210);
}

TEST(LayoutTest, ContentSizeFitterGrowsAroundWrappedText) {
    LayoutTree tree({300, 10});
    auto* text = tree.Root()->AddComponent<Text>();
    tree.Root()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    text->SetText("Short");
    tree.Rebuild();
    float oneLine = tree.RootRect()->Size().y;
    EXPECT_NEAR(oneLine, text->LineHeight(), 0.01f);
    EXPECT_FLOAT_EQ(tree.RootRect()->Size().x, 300);

    text->SetText("A much longer text that cannot fit on one line of three hundred units and wraps");
    tree.Rebuild();
    EXPECT_GE(tree.RootRect()->Size().y, 3 * oneLine);
    // A wrapped text's preferred height belongs to a width, here the 300 that the root still has.
    EXPECT_FLOAT_EQ(tree.RootRect()->Size().y, text->PreferredHeight(300));

    // Fitting the width too makes it one line again.
    tree.Root()->GetComponent<ContentSizeFitter>()->SetHorizontalFit(
        ContentSizeFitter::FitMode::PreferredSize);
    // The height now has to be worked out from the new width; with the old 300 the text would
    // still wrap.
    tree.Rebuild();
    EXPECT_NEAR(tree.RootRect()->Size().x, text->PreferredWidth(), 0.01f);
    EXPECT_NEAR(tree.RootRect()->Size().y, oneLine, 0.01f);
}

TEST(LayoutTest, NestedGroupsPassTextSizesUpAndRectanglesDown) {
    // A column of wrapped texts that fits its height to them, as a popup or a panel does.
    LayoutTree tree({400, 10});
    auto* column = tree.Root()->AddComponent<VerticalLayoutGroup>();
    column->SetPadding({10, 10, 20, 20});
    column->SetSpacing(8);
    column->SetControlChildWidth(true);
    column->SetControlChildHeight(true);
    column->SetChildForceExpandWidth(true);
    tree.Root()->AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    std::vector<Text*> texts;
    for (const char* words :
         {"Title", "A body text long enough to wrap onto several lines at this width", "OK"}) {
        Node* child = tree.Add({10, 10});
        auto* text = child->AddComponent<Text>();
        text->SetText(words);
        texts.push_back(text);
    }
    // A row of its own inside the column: its height comes from its children.
    Node* row = tree.Add({10, 10});
    auto* rowGroup = row->AddComponent<HorizontalLayoutGroup>();
    rowGroup->SetControlChildHeight(true);
    Node* cell = AddChild(row, "Cell", {50, 10});
    // Passed up twice: the row takes 33 as its preferred height, and the column gives the row that
    // height. The cell's width is not controlled and stays 50.
    cell->AddComponent<LayoutElement>()->SetPreferredHeight(33);
    tree.Rebuild();

    float expected = 20 + 20 + 3 * 8 + 33;
    // 380 is 400 less 10 on either side. Widths must be settled before heights, as a wrapped
    // text's height depends on its width.
    for (auto* text : texts) expected += text->PreferredHeight(380);
    EXPECT_NEAR(tree.RootRect()->Size().y, expected, 0.01f);
    float top = 20;
    for (auto* text : texts) {
        float height = text->PreferredHeight(380);
        ExpectPlaced(text->GetNode(), {10, top, 380, height});
        top += height + 8;
    }
    ExpectPlaced(row, {10, top, 380, 33});
    ExpectPlaced(cell, {0, 0, 50, 33});
}

TEST(LayoutTest, TextsInARowTakeTheirPreferredWidths) {
    LayoutTree tree({600, 100});
    auto* row = tree.Root()->AddComponent<HorizontalLayoutGroup>();
    row->SetControlChildWidth(true);
    row->SetChildAlignment(Alignment::MiddleCenter);
    std::vector<Text*> texts;
    for (const char* words : {"12", ":", "30"}) {
        auto* text = tree.Add({10, 60})->AddComponent<Text>();
        text->SetText(words);
        texts.push_back(text);
    }
    tree.Rebuild();
    float total = 0;
    for (auto* text : texts) total += text->PreferredWidth();
    // The three texts are centred as one block. Their height is not controlled, so 60 in a row of
    // 100 gives a top of 20.
    float left = (600 - total) / 2;
    for (auto* text : texts) {
        ExpectPlaced(text->GetNode(), {left, 20, text->PreferredWidth(), 60});
        left += text->PreferredWidth();
    }
}

TEST(LayoutTest, ImagesAskForTheirTextureSizeAndLayoutElementsOverrideIt) {
    LayoutTree tree({600, 100});
    auto* row = tree.Root()->AddComponent<HorizontalLayoutGroup>();
    row->SetControlChildWidth(true);
    row->SetControlChildHeight(true);
    auto texture = engine::Texture::Solid(64, 32, glm::vec4(1));
    Node* image = tree.Add({10, 10});
    image->AddComponent<engine::Image>()->SetTexture(texture);
    Node* raw = tree.Add({10, 10});
    auto* rawImage = raw->AddComponent<engine::RawImage>();
    rawImage->SetTexture(texture);
    rawImage->SetUvRect({0, 0, 0.5f, 2});  // half the width, twice the height of the picture
    Node* overridden = tree.Add({10, 10});
    overridden->AddComponent<engine::Image>()->SetTexture(texture);
    overridden->AddComponent<LayoutElement>()->SetPreferredWidth(10);
    tree.Rebuild();
    ExpectPlaced(image, {0, 0, 64, 32});
    ExpectPlaced(raw, {64, 0, 32, 64});
    ExpectPlaced(overridden, {96, 0, 10, 32});
}

TEST(LayoutTest, ComponentsReadTheirSettingsFromALayout) {
    // Collects what is logged while settings are read; the check at the end wants no line at all,
    // so a value that was read but also logged a warning would fail.
    engine::LogCapture log;
    LayoutTree tree({100, 100});
    auto* column = tree.Root()->AddComponent<VerticalLayoutGroup>();
    testsupport::ReadLayoutProperties(*column, R"({
        "padding": [1, 2, 3, 4], "spacing": 5, "childAlignment": "middleCenter", "controlChildWidth": true,
        "controlChildHeight": true, "childForceExpandWidth": true, "childForceExpandHeight": true,
        "reverseArrangement": true})");
    auto padding = column->GetPadding();
    // In JSON the order is left, bottom, right, top, unlike the left, right, top, bottom of the
    // braces passed to SetPadding above.
    EXPECT_EQ(glm::vec4(padding.left, padding.bottom, padding.right, padding.top), glm::vec4(1, 2, 3, 4));
    EXPECT_EQ(column->Spacing(), 5);
    EXPECT_EQ(column->ChildAlignment(), Alignment::MiddleCenter);
    EXPECT_TRUE(column->ControlChildWidth() && column->ControlChildHeight());
    EXPECT_TRUE(column->ChildForceExpandWidth() && column->ChildForceExpandHeight());
    EXPECT_TRUE(column->ReverseArrangement());

    auto* grid = tree.Add({10, 10})->AddComponent<GridLayoutGroup>();
    testsupport::ReadLayoutProperties(*grid, R"({
        "cellSize": [10, 20], "spacing": [1, 2], "startCorner": "lowerRight", "startAxis": "vertical",
        "constraint": "fixedRowCount", "constraintCount": 3})");
    EXPECT_EQ(grid->CellSize(), glm::vec2(10, 20));
    EXPECT_EQ(grid->Spacing(), glm::vec2(1, 2));
    EXPECT_EQ(grid->StartCorner(), GridLayoutGroup::Corner::LowerRight);
    EXPECT_EQ(grid->StartAxis(), GridLayoutGroup::Axis::Vertical);
    EXPECT_EQ(grid->GetConstraint(), GridLayoutGroup::Constraint::FixedRowCount);
    EXPECT_EQ(grid->ConstraintCount(), 3);

    auto* fitter = tree.Add({10, 10})->AddComponent<ContentSizeFitter>();
    testsupport::ReadLayoutProperties(*fitter,
                                      R"({"horizontalFit": "minSize", "verticalFit": "preferredSize"})");
    EXPECT_EQ(fitter->HorizontalFit(), ContentSizeFitter::FitMode::MinSize);
    EXPECT_EQ(fitter->VerticalFit(), ContentSizeFitter::FitMode::PreferredSize);

    auto* element = tree.Add({10, 10})->AddComponent<LayoutElement>();
    testsupport::ReadLayoutProperties(*element, R"({
        "minWidth": 1, "minHeight": 2, "preferredWidth": 3, "preferredHeight": 4, "flexibleWidth": 5,
        "flexibleHeight": 6, "ignoreLayout": true})");
    EXPECT_EQ(glm::vec2(element->MinWidth(), element->MinHeight()), glm::vec2(1, 2));
    EXPECT_EQ(glm::vec2(element->PreferredWidth(), element->PreferredHeight()), glm::vec2(3, 4));
    EXPECT_EQ(glm::vec2(element->FlexibleWidth(), element->FlexibleHeight()), glm::vec2(5, 6));
    EXPECT_TRUE(element->IgnoreLayout());
    EXPECT_TRUE(log.Lines().empty());
}

// Runs under the engine's own frames: a Step has to do the layout, and the test here does not
// force a rebuild.
class LayoutFrameTest : public testsupport::EngineFixture {};

TEST_F(LayoutFrameTest, EveryFrameLaysOutTheScenesGroupsBeforeDrawing) {
    Node* canvas = MakeCanvas();
    Node* list = MakeRect(canvas, "List", {300, 500});
    auto* group = list->AddComponent<VerticalLayoutGroup>();
    group->SetSpacing(10);
    Node* a = AddChild(list, "A", {100, 40});
    Node* b = AddChild(list, "B", {100, 40});
    Step();
    ExpectPlaced(a, {0, 0, 100, 40});
    ExpectPlaced(b, {0, 50, 100, 40});

    // Changes show by the next frame; a disabled group leaves its children alone.
    group->SetSpacing(20);
    Step();
    ExpectPlaced(b, {0, 60, 100, 40});
    group->SetEnabled(false);
    RectTransform::Of(b)->SetAnchoredPosition({0, 0});
    // Taken after the move by hand, so the comparison would fail if the disabled group put b back
    // at a top of 60.
    glm::vec4 moved = Placed(b);
    Step();
    ExpectPlaced(b, moved);

    // A group below a plain child of another group is laid out after the outer group has sized that child.
    group->SetEnabled(true);
    group->SetControlChildWidth(true);
    group->SetChildForceExpandWidth(true);
    Node* nested = AddChild(b, "Nested", {10, 10});
    // Nested fills b, which has no group of its own, so its width depends on what the outer group
    // gives b.
    RectTransform::Of(nested)->Stretch();
    nested->AddComponent<HorizontalLayoutGroup>()->SetChildAlignment(Alignment::UpperRight);
    Node* leaf = AddChild(nested, "Leaf", {30, 30});
    Step();
    ExpectPlaced(b, {0, 60, 300, 40});
    // 300 - 30 = 270 holds only if b already has its width of 300 when Nested is laid out; with
    // the old 100 the leaf would land at 70.
    ExpectPlaced(leaf, {270, 0, 30, 30});
}

}  // namespace
