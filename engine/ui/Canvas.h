#pragma once

#include "engine/core/Component.h"

namespace engine {

class Node;

// The root of a drawn interface tree. A world canvas is seen through the camera; an overlay canvas is laid
// over the screen in design units (1080 wide, origin at the centre, y up). Higher sorting orders draw on top.
class Canvas : public ComponentOf<Canvas> {
public:
    static constexpr const char* kTypeName = "Canvas";
    enum class Mode { ScreenOverlay, World };

    Mode GetMode() const { return mode_; }
    void SetMode(Mode mode) { mode_ = mode; }
    int SortingOrder() const { return sortingOrder_; }

    // Sizes every overlay canvas under root to the design space (1080 x the screen's design height),
    // centred: run each frame, so a change of window size reaches the layout at once.
    static void FitOverlays(Node& root);
    void SetSortingOrder(int order) { sortingOrder_ = order; }

    void ReadProperties(const PropertyReader& reader) override;

private:
    Mode mode_ = Mode::ScreenOverlay;
    int sortingOrder_ = 0;
};

}  // namespace engine
