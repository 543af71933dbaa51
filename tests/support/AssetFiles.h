#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/assets/Layouts.h"
#include "support/TempDir.h"

namespace testsupport {

// A temporary assets root for one test: files written under it are what Assets and Layouts read.
class AssetFiles {
public:
    AssetFiles() {
        engine::Assets::SetRoot(dir_.Path().string());
        Forget();
    }
    ~AssetFiles() {
        Forget();
        engine::Assets::ResetRoot();
    }
    AssetFiles(const AssetFiles&) = delete;
    AssetFiles& operator=(const AssetFiles&) = delete;

    void Write(const std::string& relative, const std::string& bytes) const {
        std::filesystem::path file = dir_ / relative;
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file, std::ios::binary) << bytes;
    }
    const std::filesystem::path& Path() const { return dir_.Path(); }

private:
    static void Forget() {
        engine::Layouts::ClearCache();
        engine::Assets::ClearCaches();
    }

    TempDir dir_;
};

}  // namespace testsupport
