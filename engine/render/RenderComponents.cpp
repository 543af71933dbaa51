/*
 * Adds Camera to ComponentRegistry when called; nothing here runs at static initialisation.
 */
#include "engine/render/RenderComponents.h"

#include "engine/assets/ComponentRegistry.h"
#include "engine/render/Camera.h"

namespace engine {

void RegisterRenderComponents() {
    ComponentRegistry::Register<Camera>();
}

}  // namespace engine
