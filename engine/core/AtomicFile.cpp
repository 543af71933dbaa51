/*
 * Replaces a file's contents so that its path holds either the old bytes or the complete new ones.
 * Write fills a temporary file beside the target, flushes and closes it, and only then renames it
 * over the target; a failed step is logged and leaves the target as it was.
 */
#include "engine/core/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked, so the loop goes on with the rest.
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

}  // namespace

std::filesystem::path AtomicFile::TempPathFor(const std::filesystem::path& path) {
    auto temp = path;
    // The same folder keeps both names on one file system, which rename needs: "save.json" becomes
    // "save.json.tmp".
    temp += ".tmp";
    return temp;
}

bool AtomicFile::Write(const std::filesystem::path& path, std::string_view bytes, Access access) {
    const auto temp = TempPathFor(path);
    int flags = O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC;
    mode_t mode = 0644;
    if (access == Access::OwnerOnly) {
        // A temporary file left by someone else could be open in their hands already.
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        // O_EXCL refuses a file that already exists, which would keep its old permissions, since
        // the mode counts only at creation.
        flags |= O_EXCL | O_NOFOLLOW;
        mode = 0600;
    }
    int fd = ::open(temp.c_str(), flags, mode);
    if (fd < 0) {
        Log::Error("Could not write " + path.string() + ": " + std::generic_category().message(errno));
        return false;
    }
    // The first step that fails names the cause; close() runs either way and may be that step.
    int failure = WriteAll(fd, bytes) && ::fsync(fd) == 0 ? 0 : errno;
    if (::close(fd) != 0 && failure == 0) failure = errno;
    if (failure != 0) {
        Log::Error("Could not write " + path.string() + ": " + std::generic_category().message(failure));
        std::error_code ignored;
        std::filesystem::remove(temp, ignored);
        return false;
    }
    std::error_code error;
    std::filesystem::rename(temp, path, error);
    if (error) {
        Log::Error("Could not replace " + path.string() + ": " + error.message());
        std::filesystem::remove(temp, error);
        return false;
    }
    return true;
}

}  // namespace engine
