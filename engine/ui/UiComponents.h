#pragma once

namespace engine {

// Registers the interface's component types, so layout files can name them.
void RegisterUiComponents();

}  // namespace engine
