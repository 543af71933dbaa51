#pragma once

#include <cstddef>
#include <memory>
#include <utility>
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

// The batches of a drawn item, in draw order. Batches taken off the end keep their meshes' memory for
// the next ones added, so that drawing the same things frame after frame allocates nothing.
class MeshBatches {
public:
    using iterator = std::vector<MeshBatch>::iterator;
    using const_iterator = std::vector<MeshBatch>::const_iterator;

    std::size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    MeshBatch& operator[](std::size_t index) { return batches_[index]; }
    const MeshBatch& operator[](std::size_t index) const { return batches_[index]; }
    MeshBatch& back() { return batches_[size_ - 1]; }
    iterator begin() { return batches_.begin(); }
    iterator end() { return batches_.begin() + static_cast<std::ptrdiff_t>(size_); }
    const_iterator begin() const { return batches_.begin(); }
    const_iterator end() const { return batches_.begin() + static_cast<std::ptrdiff_t>(size_); }

    // An empty batch without a texture at the end.
    MeshBatch& emplace_back() {
        if (size_ == batches_.size()) batches_.emplace_back();
        MeshBatch& batch = batches_[size_++];
        batch.texture.reset();
        batch.mesh.Clear();
        return batch;
    }
    void push_back(MeshBatch batch) { std::swap(emplace_back(), batch); }
    // An empty batch without a texture at index, the later ones moved up.
    MeshBatch& insert(std::size_t index) {
        emplace_back();
        for (std::size_t at = size_ - 1; at > index; --at) std::swap(batches_[at], batches_[at - 1]);
        return batches_[index];
    }
    void pop_back() {
        --size_;
        batches_[size_].texture.reset();
    }
    // Textures are let go; the meshes' memory is kept.
    void clear() {
        for (std::size_t at = 0; at < size_; ++at) batches_[at].texture.reset();
        size_ = 0;
    }

private:
    std::vector<MeshBatch> batches_;
    std::size_t size_ = 0;
};

}  // namespace engine
