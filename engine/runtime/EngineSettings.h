#pragma once

#include <filesystem>
#include <string>

namespace engine {

struct EngineSettings {
    std::string organization = "Quilby";
    std::string application = "Quilby";
    std::string title = "Quilby";
    bool headless = false;
    // Rendering size in pixels; 0 lets the platform choose.
    int width = 0;
    int height = 0;
    // Where the preferences and the app's files live; empty uses the platform's private data folder.
    std::filesystem::path dataDir;
    std::filesystem::path logFile;
    // The folder asset paths are relative to; empty uses QUILBY_ASSETS, else Assets::BuiltInRoot() (an
    // installed program's ../share/quilby, or the source tree's assets).
    std::filesystem::path assetRoot;
    // Above 0: each frame advances the clock by this many seconds without waiting, so runs repeat exactly.
    double fixedStep = 0;
    // Above 0: the run stops after this many seconds of engine time.
    double runFor = 0;
    // A headless run nobody watches draws only the frames it saves as screenshots; what it saves is the
    // same, since a frame is drawn from the scene alone.
    bool drawOnlySavedFrames = false;
};

}  // namespace engine
