#pragma once

namespace engine {
class Scene;
}

namespace quilby {

// Every interface element of the engine on one portrait screen (assets/layouts/gallery.json), wired up
// so that each one does something visible: taps are counted, values shown, the list filled.
class Gallery {
public:
    static void Build(engine::Scene& scene);
};

}  // namespace quilby
