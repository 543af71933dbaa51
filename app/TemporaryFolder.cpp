/*
 * Makes a uniquely named folder and deletes it on destruction, dropping any error because a
 * destructor has no caller to tell.
 */
#include "app/TemporaryFolder.h"

#include <stdlib.h>

#include <system_error>

namespace quilby {

namespace fs = std::filesystem;

std::unique_ptr<TemporaryFolder> TemporaryFolder::Make(const std::string& prefix) {
    std::error_code error;
    std::string pattern = (fs::temp_directory_path(error) / (prefix + "XXXXXX")).string();
    // mkdtemp replaces the six X's in place, so pattern holds the real name afterwards.
    if (error || ::mkdtemp(pattern.data()) == nullptr) return nullptr;
    return std::unique_ptr<TemporaryFolder>(new TemporaryFolder(fs::path(pattern)));
}

TemporaryFolder::~TemporaryFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

}  // namespace quilby
