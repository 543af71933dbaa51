#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Texture;

struct UIVertex {
    glm::vec2 position;  // in the node's own units
    glm::vec4 color;
    glm::vec2 uv;
};

// Triangles in a node's own units, as a graphic builds them and mesh effects change them.
struct Mesh {
    std::vector<UIVertex> vertices;
    std::vector<int> indices;

    void Clear() {
        vertices.clear();
        indices.clear();
    }
    void AddQuad(glm::vec2 min, glm::vec2 max, glm::vec2 uvMin, glm::vec2 uvMax, glm::vec4 color) {
        int first = static_cast<int>(vertices.size());
        vertices.push_back({{min.x, min.y}, color, {uvMin.x, uvMax.y}});
        vertices.push_back({{min.x, max.y}, color, {uvMin.x, uvMin.y}});
        vertices.push_back({{max.x, max.y}, color, {uvMax.x, uvMin.y}});
        vertices.push_back({{max.x, min.y}, color, {uvMax.x, uvMax.y}});
        indices.insert(indices.end(), {first, first + 1, first + 2, first, first + 2, first + 3});
    }
};

// One texture's share of a graphic; a graphic may draw from several textures (text with inline sprites).
struct MeshBatch {
    std::shared_ptr<Texture> texture;  // null draws flat colour
    Mesh mesh;
};

}  // namespace engine
