#pragma once

namespace quilby {

// Registers every component type of the launcher's subsystems, so layout files can name them.
void RegisterLauncherComponents();

}  // namespace quilby
