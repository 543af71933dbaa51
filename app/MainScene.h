#pragma once

namespace engine {
class Scene;
}

namespace quilby {

// The launcher's scene, loaded from its layout with every launcher component registered.
class MainScene {
public:
    static constexpr const char* kLayout = "layouts/main.json";
    // The scene of "quilby --preview": the preview stage alone.
    static constexpr const char* kPreviewLayout = "layouts/preview.json";

    // False (logged) when the layout cannot be loaded.
    static bool Build(engine::Scene& scene, const char* layout = kLayout);
};

}  // namespace quilby
