#pragma once

#include <vector>

#include <SDL_render.h>

namespace engine {

// Cuts triangles down to the screen and into pieces of a few hundred pixels at most before they are
// drawn. SDL's software renderer goes wrong on large triangles (a picture zoomed up through the camera):
// it samples far outside the texture and draws garbage wedges that change from run to run. Triangles
// wholly outside are dropped; the rest become pieces of their clipped polygons, each with vertices of its
// own, with colours and texture coordinates carried along.
class TriangleClipper {
public:
    struct Bounds {
        float left, top, right, bottom;
    };

    // Whether any vertex lies outside the bounds or any triangle is too large, so that clipping has
    // anything to do.
    static bool NeedsClipping(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                              Bounds bounds);
    static void Clip(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices, Bounds bounds,
                     std::vector<SDL_Vertex>& clippedVertices, std::vector<int>& clippedIndices);
};

}  // namespace engine
