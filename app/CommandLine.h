#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/EngineSettings.h"
#include "launcher/AppSource.h"
#include "input/WiimoteRunOptions.h"

namespace quilby {

// What the quilby command was asked to do.
struct CommandLine {
    engine::EngineSettings engine;
    std::filesystem::path inputScript;
    std::filesystem::path screenshot;
    std::filesystem::path dumpTree;
    bool showHelp = false;
    // Shows the interface elements on one screen instead of the launcher.
    bool gallery = false;
    // Shows the renderer's test scene instead of the launcher.
    bool testScene = false;
    // Shows the preference list over the launcher's scene.
    bool preferences = false;
    // Runs the launcher as on a phone: a simulated phone with sample apps stands in for Android, and
    // every launch it receives is logged.
    bool simulatePhone = false;
    // Runs as in the development environment, where the phone bridge does nothing.
    bool development = false;
    // `--apps sample|system`: where a desktop run takes its apps from; unset, AppSource's default.
    std::optional<AppSource::Kind> apps;
    // Prints the installed applications a desktop run would offer, and exits.
    bool listApps = false;
    // A yes/no popup of this translation id shown at start, to look at popups in a scripted run.
    std::string popup;
    // An animation package shown alone on the preview stage instead of the launcher.
    std::filesystem::path previewPackage;
    // The animation service's base address for this run, instead of the layout's.
    std::string serviceUrl;
    // Replayed Wii Remotes and the files the remotes' reports are written to.
    WiimoteRunOptions wiimote;
    // A package command ("pack", "inspect") given as the first argument, and its operands; it runs
    // without a window or the engine.
    std::string packageCommand;
    std::vector<std::string> packageOperands;

    // Reads the arguments; on a mistake, error says what was wrong.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& arguments, std::string& error);
    static std::string Usage();
};

}  // namespace quilby
