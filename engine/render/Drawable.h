#pragma once

#include <vector>

#include "engine/render/Mesh.h"

namespace engine {

// What a drawable needs to know of where it is drawn.
struct DrawInfo {
    float pixelsPerUnit = 1;  // screen pixels per unit of the node, for crisp shapes and text
};

// Something the renderer draws: triangles in its own units, one batch per texture. The layers above
// implement it; the renderer knows nothing else of them.
class Drawable {
public:
    virtual ~Drawable() = default;
    // Fills batches with everything drawn for this item, in draw order.
    virtual void BuildDrawBatches(MeshBatches& batches, const DrawInfo& info) = 0;
};

}  // namespace engine
