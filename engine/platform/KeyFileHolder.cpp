/*
 * Keeps one key as raw bytes in a file. Load opens the file, checks owner and mode on the open
 * descriptor, then reads; only a file that passes gives Found. A file that opens but fails a check
 * counts as Missing, so that the caller may store a new key, while most failures to open count as
 * Unavailable. Store makes the folders first, then writes through AtomicFile.
 */
#include "engine/platform/KeyFileHolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <system_error>
#include <utility>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

std::string ErrorText(int error) {
    return std::generic_category().message(error);
}

// Reads exactly size bytes, or fewer when the file ends first.
std::size_t ReadUpTo(int fd, unsigned char* into, std::size_t size) {
    std::size_t done = 0;
    while (done < size) {
        const ssize_t count = ::read(fd, into + done, size - done);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        done += static_cast<std::size_t>(count);
    }
    return done;
}

// The file's folders are made for the user alone; folders that already exist are left as they are.
bool MakePrivateFolders(const std::filesystem::path& folder) {
    // The recursion makes parents first and stops at the first folder that exists, or at the empty
    // parent of a relative path.
    if (folder.empty() || std::filesystem::is_directory(folder)) return true;
    if (!MakePrivateFolders(folder.parent_path())) return false;
    // A folder that something else made in the meantime is accepted.
    return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

}  // namespace

KeyFileHolder::KeyFileHolder(std::filesystem::path file) : file_(std::move(file)) {}

std::filesystem::path KeyFileHolder::ConfigFolder() {
    // Only an absolute path is taken; a relative one falls through to HOME.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config && config[0] == '/') return config;
    if (const char* home = std::getenv("HOME"); home && home[0] != '\0')
        return std::filesystem::path(home) / ".config";
    return std::filesystem::current_path() / ".config";
}

KeyHolder::Lookup KeyFileHolder::Load() {
    const int fd = ::open(file_.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT) return {.status = Lookup::Status::Missing};
        Log::Warning("Key store: cannot read the key file " + file_.string() + ": " + ErrorText(errno));
        // A link in the key file's place is not followed; a new key file replaces it.
        return {.status = errno == ELOOP ? Lookup::Status::Missing : Lookup::Status::Unavailable};
    }
    Lookup lookup{.status = Lookup::Status::Missing};
    struct stat info {};
    // One byte is asked for beyond the key: if it arrives, the file is longer than 32 bytes and is
    // refused.
    unsigned char extra = 0;
    // The mode must have no group or other bits: 0600 & 077 is 0 and passes, 0640 & 077 is 040 and
    // is refused.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid() ||
        (info.st_mode & 077) != 0) {
        Log::Warning("Key store: the key file " + file_.string() +
                     " is not a file that only this user may read; not used");
    } else if (ReadUpTo(fd, lookup.key.data(), kKeySize) != kKeySize || ReadUpTo(fd, &extra, 1) != 0) {
        Log::Warning("Key store: the key file " + file_.string() + " does not hold a key; not used");
    } else {
        lookup.status = Lookup::Status::Found;
    }
    ::close(fd);
    // A short or overlong file has already put bytes into the key; they are not handed on.
    if (lookup.status != Lookup::Status::Found) lookup.key.fill(0);
    return lookup;
}

bool KeyFileHolder::Store(const Key& key) {
    if (!MakePrivateFolders(file_.parent_path())) {
        Log::Error("Key store: cannot make the folder of " + file_.string() + ": " + ErrorText(errno));
        return false;
    }
    const std::string_view bytes(reinterpret_cast<const char*>(key.data()), key.size());
    return AtomicFile::Write(file_, bytes, AtomicFile::Access::OwnerOnly);
}

}  // namespace engine
