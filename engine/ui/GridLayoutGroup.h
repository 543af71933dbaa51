#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "engine/ui/LayoutGroup.h"

namespace engine {

// Children in a grid of equal cells, filled from a start corner along a start axis. The number of columns
// (or rows) is fixed, or as many as fit the group's width (or height).
class GridLayoutGroup : public ComponentOf<GridLayoutGroup, LayoutGroup> {
public:
    static constexpr const char* kTypeName = "GridLayoutGroup";
    enum class Corner { UpperLeft, UpperRight, LowerLeft, LowerRight };
    enum class Axis { Horizontal, Vertical };
    enum class Constraint { Flexible, FixedColumnCount, FixedRowCount };

    glm::vec2 CellSize() const { return cellSize_; }
    void SetCellSize(glm::vec2 size) { cellSize_ = size; }
    glm::vec2 Spacing() const { return spacing_; }
    void SetSpacing(glm::vec2 spacing) { spacing_ = spacing; }
    Corner StartCorner() const { return startCorner_; }
    void SetStartCorner(Corner corner) { startCorner_ = corner; }
    // Horizontal fills a row before the next one; vertical a column.
    Axis StartAxis() const { return startAxis_; }
    void SetStartAxis(Axis axis) { startAxis_ = axis; }
    Constraint GetConstraint() const { return constraint_; }
    void SetConstraint(Constraint constraint) { constraint_ = constraint; }
    // Columns or rows for a fixed constraint; at least one.
    int ConstraintCount() const { return constraintCount_; }
    void SetConstraintCount(int count);

    void CalculateLayoutInput(int axis) override;
    void SetLayout(int axis) override;
    void ReadProperties(const PropertyReader& reader) override;

private:
    // Columns and rows the cells are laid out in.
    glm::ivec2 CellCounts(int childCount) const;
    // Each child's column and row, counted from the group's top-left, kept by the grid until the next call.
    const std::vector<glm::ivec2>& CellsOf(int childCount, glm::ivec2& used) const;
    int FittingCells(int axis) const;

    glm::vec2 cellSize_{100};
    glm::vec2 spacing_{0};
    Corner startCorner_ = Corner::UpperLeft;
    Axis startAxis_ = Axis::Horizontal;
    Constraint constraint_ = Constraint::Flexible;
    mutable FreshOnCopy<std::vector<glm::ivec2>> cells_;
    int constraintCount_ = 2;
};

}  // namespace engine
