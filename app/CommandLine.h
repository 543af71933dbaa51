#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "engine/runtime/EngineSettings.h"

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

    // Reads the arguments; on a mistake, error says what was wrong.
    static std::optional<CommandLine> Parse(const std::vector<std::string>& arguments, std::string& error);
    static std::string Usage();
};

}  // namespace quilby
