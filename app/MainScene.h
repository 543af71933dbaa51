#pragma once

namespace engine {
class Scene;
}

namespace quilby {

// The launcher's scene, loaded from its layout with every launcher component registered.
class MainScene {
public:
    // False (logged) when the layout cannot be loaded.
    static bool Build(engine::Scene& scene);
};

}  // namespace quilby
