#pragma once

namespace engine {

// Registers the drawing's component types (the camera), so layout files can name them.
void RegisterRenderComponents();

}  // namespace engine
