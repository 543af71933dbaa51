#pragma once

#include <filesystem>

#include "engine/runtime/Engine.h"

namespace testsupport {

// For a test that starts no engine: the state the engine owns is fresh while this lives, with the assets
// read from assetRoot (empty: the shipped ones), and fresh again once it goes.
class EngineStateScope {
public:
    explicit EngineStateScope(const std::filesystem::path& assetRoot = {}) {
        engine::Engine::ResetState(assetRoot);
    }
    ~EngineStateScope() { engine::Engine::ResetState(); }
    EngineStateScope(const EngineStateScope&) = delete;
    EngineStateScope& operator=(const EngineStateScope&) = delete;
};

}  // namespace testsupport
