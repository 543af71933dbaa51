/*
 * Loads a launcher layout and places it in a scene. The component types are registered before the
 * layout is read, and the world canvases are resized while the tree is still detached; then the
 * scene's root takes ownership of it.
 */
#include "app/MainScene.h"

#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "launcher/CameraController.h"
#include "launcher/LauncherComponents.h"

namespace quilby {
namespace {

// World canvases cover the design space, as the camera's resting view shows it.
void FitWorldCanvases(engine::Node& root) {
    // Looks only at the root's direct children. A canvas nested deeper, or one in another mode,
    // keeps the size its layout gave it.
    for (const auto& child : root.Children()) {
        auto* canvas = child->GetComponent<engine::Canvas>();
        auto* rect = child->GetComponent<engine::RectTransform>();
        if (canvas && rect && canvas->GetMode() == engine::Canvas::Mode::World)
            rect->SetSizeDelta({CameraController::GetFixedWidth(), CameraController::GetFixedHeight()});
    }
}

}  // namespace

bool MainScene::Build(engine::Scene& scene, const char* layout) {
    RegisterLauncherComponents();
    std::unique_ptr<engine::Node> root = engine::Layouts::Load(layout);
    if (!root) {
        engine::Log::Error(std::string("Could not load the launcher's scene from ") + layout);
        return false;
    }
    FitWorldCanvases(*root);
    scene.Root()->Adopt(std::move(root));
    return true;
}

}  // namespace quilby
