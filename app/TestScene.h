#pragma once

namespace engine {
class Scene;
}

namespace quilby {

// A small scene that shows the renderer at work: tinted, rotated and clipped shapes and one moving bar.
class TestScene {
public:
    static void Build(engine::Scene& scene);
};

}  // namespace quilby
