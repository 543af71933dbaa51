#pragma once

#include "support/AssetFolder.h"
#include "support/EngineStateScope.h"

namespace testsupport {

// The assets root of a test that starts no engine: while it lives, the engine's state is fresh and its
// assets are read from this folder.
class AssetFiles : public AssetFolder {
private:
    EngineStateScope state_{Path()};
};

}  // namespace testsupport
