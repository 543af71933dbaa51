#pragma once

namespace engine {

// Registers the sound and video players, so layout files can name them.
void RegisterPlaybackComponents();

}  // namespace engine
