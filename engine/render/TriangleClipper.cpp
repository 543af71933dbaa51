#include "engine/render/TriangleClipper.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

// A vertex with its colour in floats, so that cuts interpolate without rounding twice.
struct Corner {
    float x, y, r, g, b, a, u, v;
};

Corner ToCorner(const SDL_Vertex& vertex) {
    return {vertex.position.x,
            vertex.position.y,
            static_cast<float>(vertex.color.r),
            static_cast<float>(vertex.color.g),
            static_cast<float>(vertex.color.b),
            static_cast<float>(vertex.color.a),
            vertex.tex_coord.x,
            vertex.tex_coord.y};
}

Uint8 ToByte(float value) {
    return static_cast<Uint8>(std::lround(std::fmin(std::fmax(value, 0.0f), 255.0f)));
}

SDL_Vertex ToVertex(const Corner& c) {
    return {{c.x, c.y}, {ToByte(c.r), ToByte(c.g), ToByte(c.b), ToByte(c.a)}, {c.u, c.v}};
}

Corner Between(const Corner& p, const Corner& q, float t) {
    auto mix = [t](float a, float b) { return a + (b - a) * t; };
    return {mix(p.x, q.x), mix(p.y, q.y), mix(p.r, q.r), mix(p.g, q.g),
            mix(p.b, q.b), mix(p.a, q.a), mix(p.u, q.u), mix(p.v, q.v)};
}

// The point where an edge crosses a cut, the same whichever way round the edge is walked: neighbouring
// triangles then meet there exactly and leave no gap between them.
Corner Crossing(const Corner& p, const Corner& q, float dp, float dq) {
    const bool forward = p.x < q.x || (p.x == q.x && p.y <= q.y);
    return forward ? Between(p, q, dp / (dp - dq)) : Between(q, p, dq / (dq - dp));
}

Corner Midpoint(const Corner& p, const Corner& q) {
    auto half = [](float a, float b) { return (a + b) * 0.5f; };
    return {half(p.x, q.x), half(p.y, q.y), half(p.r, q.r), half(p.g, q.g),
            half(p.b, q.b), half(p.a, q.a), half(p.u, q.u), half(p.v, q.v)};
}

// A polygon of a clipped triangle has at most seven corners (three plus one per edge of the bounds).
using Polygon = std::vector<Corner>;

// One Sutherland-Hodgman pass: keeps the part of the polygon where distance(corner) >= 0.
template <class Distance>
Polygon KeepInside(const Polygon& polygon, Distance distance) {
    Polygon kept;
    for (std::size_t i = 0; i < polygon.size(); ++i) {
        const Corner& p = polygon[i];
        const Corner& q = polygon[(i + 1) % polygon.size()];
        const float dp = distance(p), dq = distance(q);
        if (dp >= 0) kept.push_back(p);
        if ((dp >= 0) != (dq >= 0)) kept.push_back(Crossing(p, q, dp, dq));
    }
    return kept;
}

// The software renderer's triangles go wrong past a few hundred pixels a side.
constexpr float kLongestEdge = 256;

float LongestEdge(const Corner& a, const Corner& b, const Corner& c) {
    auto length = [](const Corner& p, const Corner& q) { return std::hypot(p.x - q.x, p.y - q.y); };
    return std::fmax(length(a, b), std::fmax(length(b, c), length(c, a)));
}

// Splits a triangle at its edges' midpoints until no edge is longer than kLongestEdge pixels, appending
// the pieces. Texture coordinates and colours are affine across a triangle, so the pieces draw the same.
void AppendSplit(const Corner& a, const Corner& b, const Corner& c, std::vector<SDL_Vertex>& vertices,
                 std::vector<int>& indices, int depth = 0) {
    if (depth >= 8 || LongestEdge(a, b, c) <= kLongestEdge) {
        const int first = static_cast<int>(vertices.size());
        vertices.push_back(ToVertex(a));
        vertices.push_back(ToVertex(b));
        vertices.push_back(ToVertex(c));
        indices.insert(indices.end(), {first, first + 1, first + 2});
        return;
    }
    const Corner ab = Midpoint(a, b), bc = Midpoint(b, c), ca = Midpoint(c, a);
    AppendSplit(a, ab, ca, vertices, indices, depth + 1);
    AppendSplit(ab, b, bc, vertices, indices, depth + 1);
    AppendSplit(ca, bc, c, vertices, indices, depth + 1);
    AppendSplit(ab, bc, ca, vertices, indices, depth + 1);
}

bool Inside(const SDL_Vertex& vertex, TriangleClipper::Bounds b) {
    return vertex.position.x >= b.left && vertex.position.x <= b.right && vertex.position.y >= b.top &&
           vertex.position.y <= b.bottom;
}

bool WhollyOutside(const std::array<const SDL_Vertex*, 3>& t, TriangleClipper::Bounds b) {
    auto all = [&](auto test) { return test(*t[0]) && test(*t[1]) && test(*t[2]); };
    return all([&](const SDL_Vertex& v) { return v.position.x < b.left; }) ||
           all([&](const SDL_Vertex& v) { return v.position.x > b.right; }) ||
           all([&](const SDL_Vertex& v) { return v.position.y < b.top; }) ||
           all([&](const SDL_Vertex& v) { return v.position.y > b.bottom; });
}

}  // namespace

bool TriangleClipper::NeedsClipping(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                                    Bounds bounds) {
    for (const SDL_Vertex& vertex : vertices) {
        if (!Inside(vertex, bounds)) return true;
    }
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const Corner a = ToCorner(vertices[static_cast<std::size_t>(indices[i])]);
        const Corner b = ToCorner(vertices[static_cast<std::size_t>(indices[i + 1])]);
        const Corner c = ToCorner(vertices[static_cast<std::size_t>(indices[i + 2])]);
        if (LongestEdge(a, b, c) > kLongestEdge) return true;
    }
    return false;
}

void TriangleClipper::Clip(const std::vector<SDL_Vertex>& vertices, const std::vector<int>& indices,
                           Bounds bounds, std::vector<SDL_Vertex>& clippedVertices,
                           std::vector<int>& clippedIndices) {
    clippedVertices.clear();
    clippedIndices.clear();
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const std::array<const SDL_Vertex*, 3> triangle{&vertices[static_cast<std::size_t>(indices[i])],
                                                        &vertices[static_cast<std::size_t>(indices[i + 1])],
                                                        &vertices[static_cast<std::size_t>(indices[i + 2])]};
        if (WhollyOutside(triangle, bounds)) continue;
        Polygon polygon{ToCorner(*triangle[0]), ToCorner(*triangle[1]), ToCorner(*triangle[2])};
        polygon = KeepInside(polygon, [&](const Corner& c) { return c.x - bounds.left; });
        polygon = KeepInside(polygon, [&](const Corner& c) { return bounds.right - c.x; });
        polygon = KeepInside(polygon, [&](const Corner& c) { return c.y - bounds.top; });
        polygon = KeepInside(polygon, [&](const Corner& c) { return bounds.bottom - c.y; });
        for (std::size_t k = 1; k + 1 < polygon.size(); ++k)
            AppendSplit(polygon[0], polygon[k], polygon[k + 1], clippedVertices, clippedIndices);
    }
}

}  // namespace engine
