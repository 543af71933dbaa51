#pragma once

#include <atomic>
#include <cstdint>

#include <glm/glm.hpp>

namespace engine {

// A picture of its own that part of a frame draws into before the picture itself is drawn through its
// owner's shape. Its area is where it sits on the output this frame, in whole SDL pixels. The renderer
// keeps a target for it across the frames that draw it and frees the target after a frame without it;
// a copy is a layer of its own.
class RenderLayer {
public:
    RenderLayer() : id_(NextId()) {}
    RenderLayer(const RenderLayer&) : id_(NextId()) {}
    RenderLayer& operator=(const RenderLayer&) { return *this; }

    std::uint64_t Id() const { return id_; }
    glm::ivec2 Origin() const { return origin_; }
    glm::ivec2 Size() const { return size_; }
    void Place(glm::ivec2 origin, glm::ivec2 size) {
        origin_ = origin;
        size_ = size;
    }

private:
    static std::uint64_t NextId() {
        static std::atomic<std::uint64_t> next{1};
        return next++;
    }

    std::uint64_t id_;
    glm::ivec2 origin_{0};
    glm::ivec2 size_{0};
};

}  // namespace engine
