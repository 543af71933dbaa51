#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace quilby {

// A private folder of its own under the system's temporary folder (a fresh name, readable only by this
// user), removed with everything in it when the object goes.
class TemporaryFolder {
public:
    // Named prefix followed by random letters; none when it cannot be made.
    static std::unique_ptr<TemporaryFolder> Make(const std::string& prefix);
    ~TemporaryFolder();
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }

private:
    explicit TemporaryFolder(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
};

}  // namespace quilby
