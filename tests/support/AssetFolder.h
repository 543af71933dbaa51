#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "support/TempDir.h"

namespace testsupport {

// A temporary folder of asset files for one test, to be the root the engine reads its assets from.
class AssetFolder : public TempDir {
public:
    void Write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::path file = Path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    // The shipped asset of that path, copied to the same path here.
    void CopyShipped(const std::string& relative) const {
        std::filesystem::path file = Path() / relative;
        std::filesystem::create_directories(file.parent_path());
        std::filesystem::copy_file(std::filesystem::path(QUILBY_ASSET_DIR) / relative, file);
    }
};

}  // namespace testsupport
