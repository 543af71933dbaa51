#pragma once

#include <filesystem>

#include "engine/runtime/EngineSettings.h"

namespace testsupport {

// A headless engine of that many pixels on a stepped clock of 1/60 s frames, with its data in dataDir.
inline engine::EngineSettings HeadlessSettings(const std::filesystem::path& dataDir, int width, int height) {
    engine::EngineSettings settings;
    settings.headless = true;
    settings.width = width;
    settings.height = height;
    settings.fixedStep = 1.0 / 60.0;
    settings.dataDir = dataDir;
    return settings;
}

}  // namespace testsupport
