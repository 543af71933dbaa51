/*
 * Arranges a layout's children in a grid of equal cells. For each axis, 0 for columns and 1 for
 * rows, CalculateLayoutInput reports the size the grid needs and SetLayout places the children.
 * CellsOf turns child order, start corner and start axis into cell coordinates, within the column
 * and row limits from CellCounts. With neither count fixed, those limits come from how many cells
 * fit in the group's own rectangle.
 */
#include "engine/ui/GridLayoutGroup.h"

#include <algorithm>
#include <climits>
#include <cmath>

#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// For 7 children in lines of 3 this is (7 + 2) / 3 = 3.
int DivideRoundingUp(int count, int per) {
    return (count + per - 1) / per;
}

}  // namespace

void GridLayoutGroup::SetConstraintCount(int count) {
    if (count < 1) Log::Error("A grid needs a constraint count of at least 1, not " + std::to_string(count));
    constraintCount_ = std::max(count, 1);
}

// The last cell has no spacing after it, so one spacing is added to the room before dividing. A
// width of 320 with padding 20, cells of 90 and spacing 10 gives 310 / 100, so 3 cells. The result
// is at least 1, and INT_MAX when a cell takes no room.
int GridLayoutGroup::FittingCells(int axis) const {
    float step = cellSize_[axis] + spacing_[axis];
    if (step <= 0) return INT_MAX;
    auto* rect = OwnRect();
    float size = rect ? rect->Size()[axis] : 0;
    // A hair of tolerance keeps a cell that fits exactly.
    return std::max(
        1, static_cast<int>(std::floor((size - PaddingTotal(axis) + spacing_[axis] + 0.001f) / step)));
}

void GridLayoutGroup::CalculateLayoutInput(int axis) {
    int count = static_cast<int>(LayoutChildren().size());
    int minCells = 1, preferredCells = 1;
    bool columns = axis == 0;
    if (constraint_ == Constraint::FixedColumnCount) {
        minCells = preferredCells = columns ? constraintCount_ : DivideRoundingUp(count, constraintCount_);
    } else if (constraint_ == Constraint::FixedRowCount) {
        minCells = preferredCells = columns ? DivideRoundingUp(count, constraintCount_) : constraintCount_;
    } else if (columns) {
        // Prefers a roughly square grid: 10 children ask for 4 columns.
        preferredCells = static_cast<int>(std::ceil(std::sqrt(static_cast<float>(count))));
    } else {
        // Rows follow from how many columns the width (set by the horizontal pass) holds.
        int fitting = FittingCells(0);
        minCells = preferredCells = fitting == INT_MAX ? 1 : DivideRoundingUp(count, fitting);
    }
    auto total = [&](int cells) {
        return PaddingTotal(axis) + (cellSize_[axis] + spacing_[axis]) * static_cast<float>(cells) -
               spacing_[axis];
    };
    // The larger total is taken because an empty flexible grid prefers 0 columns against a minimum
    // of 1.
    SetTotals(axis, total(minCells), std::max(total(minCells), total(preferredCells)), 0);
}

glm::ivec2 GridLayoutGroup::CellCounts(int childCount) const {
    glm::ivec2 counts(1);
    if (constraint_ == Constraint::FixedColumnCount) {
        counts.x = constraintCount_;
        if (childCount > counts.x) counts.y = DivideRoundingUp(childCount, counts.x);
    } else if (constraint_ == Constraint::FixedRowCount) {
        counts.y = constraintCount_;
        if (childCount > counts.y) counts.x = DivideRoundingUp(childCount, counts.y);
    } else {
        counts = {FittingCells(0), FittingCells(1)};
    }
    return counts;
}

// used receives the columns and rows really taken up: 2 children in a grid fixed at 3 columns use
// only 2. The returned list is the member cells_, which the next call overwrites.
const std::vector<glm::ivec2>& GridLayoutGroup::CellsOf(int childCount, glm::ivec2& used) const {
    glm::ivec2 counts = CellCounts(childCount);
    bool rowsFirst = startAxis_ == Axis::Horizontal;
    int perLine = std::max(1, rowsFirst ? counts.x : counts.y);
    int lines = DivideRoundingUp(std::max(childCount, 1), perLine);
    if (rowsFirst) {
        used = {std::clamp(counts.x, 1, std::max(childCount, 1)), std::clamp(counts.y, 1, lines)};
    } else {
        used = {std::clamp(counts.x, 1, lines), std::clamp(counts.y, 1, std::max(childCount, 1))};
    }
    int corner = static_cast<int>(startCorner_);
    // Corners run upper left, upper right, lower left, lower right, so odd values are on the right
    // and the last two at the bottom.
    bool fromRight = corner % 2 == 1, fromBottom = corner / 2 == 1;
    auto& cells = cells_;
    cells.clear();
    for (int i = 0; i < childCount; ++i) {
        glm::ivec2 cell =
            rowsFirst ? glm::ivec2(i % perLine, i / perLine) : glm::ivec2(i / perLine, i % perLine);
        // Mirrors within the used block: with 3 columns, column 0 becomes column 2.
        if (fromRight) cell.x = used.x - 1 - cell.x;
        if (fromBottom) cell.y = used.y - 1 - cell.y;
        cells.push_back(cell);
    }
    return cells;
}

void GridLayoutGroup::SetLayout(int axis) {
    const auto& children = LayoutChildren();
    glm::ivec2 used(1);
    const auto& cells = CellsOf(static_cast<int>(children.size()), used);
    // Three cells of 90 with spacing 10 take 3 * 90 + 2 * 10 = 290, and the third starts at 200.
    float content = static_cast<float>(used[axis]) * cellSize_[axis] +
                    static_cast<float>(used[axis] - 1) * spacing_[axis];
    float start = StartOffset(axis, content);
    for (std::size_t i = 0; i < children.size(); ++i) {
        float position = start + (cellSize_[axis] + spacing_[axis]) * static_cast<float>(cells[i][axis]);
        SetChildAlongAxis(*children[i], axis, position, cellSize_[axis]);
    }
}

void GridLayoutGroup::ReadProperties(const PropertyReader& reader) {
    LayoutGroup::ReadProperties(reader);
    SetCellSize(reader.Vec2("cellSize", cellSize_));
    SetSpacing(reader.Vec2("spacing", spacing_));
    // The index of the matched name is cast to the enum, so the names must stay in the enum's
    // order.
    SetStartCorner(static_cast<Corner>(reader.Choice("startCorner",
                                                     {"upperLeft", "upperRight", "lowerLeft", "lowerRight"},
                                                     static_cast<int>(startCorner_))));
    SetStartAxis(static_cast<Axis>(
        reader.Choice("startAxis", {"horizontal", "vertical"}, static_cast<int>(startAxis_))));
    SetConstraint(static_cast<Constraint>(reader.Choice(
        "constraint", {"flexible", "fixedColumnCount", "fixedRowCount"}, static_cast<int>(constraint_))));
    SetConstraintCount(reader.Int("constraintCount", constraintCount_));
}

}  // namespace engine
