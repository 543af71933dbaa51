#pragma once

#include <vector>

#include "engine/core/Behaviour.h"

namespace engine {

// A behaviour that lays out rectangles once a frame, one axis at a time (0 for x, 1 for y): layout groups
// place their children, content size fitters size their own node. Running controllers are known, so the
// frame's layout pass visits only the trees that have one.
class LayoutController : public Behaviour {
public:
    // Works out the sizes this controller's node asks of its parent along an axis; the rebuilder calls it
    // for children before parents.
    virtual void CalculateLayoutInput(int /*axis*/) {}
    // Applies the layout along an axis; the rebuilder calls it for parents before children.
    virtual void SetLayout(int axis) = 0;

    // Every controller running in any scene, in no particular order.
    static const std::vector<LayoutController*>& Running();

protected:
    void OnEnable() final;
    void OnDisable() final;
};

}  // namespace engine
