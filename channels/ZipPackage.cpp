/*
 * Packs a folder of plain files into a zip package and unpacks packages again, with libzip
 * handling the format and POSIX calls writing the files. Packing lists and checks the files,
 * builds the archive under a temporary name, then renames it over the destination. Unpacking sends
 * entries through WriteEntry, whose outcome steers the caller: a skipped entry is passed over, a
 * failed target moves UnzipFile on to a second run that replaces files, and a failed package ends
 * the run. An Extraction collects the files made on the way, so they can be deleted when an entry
 * fails.
 */
#include "channels/ZipPackage.h"

#include <fcntl.h>
#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <system_error>
#include <vector>

#include "channels/ZipReader.h"
#include "engine/core/Log.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// The fastest level deflate offers; packages are written often and are mostly PNGs that barely shrink.
constexpr zip_uint32_t kDeflateLevel = 1;

// TargetFailed and PackageFailed are kept apart because only the first is worth a second run:
// replacing files on disk cannot mend an entry that does not inflate.
enum class EntryOutcome { Written, Skipped, TargetFailed, PackageFailed };

// The files one unpacking call made, so a refused package leaves nothing of itself behind.
class Extraction {
public:
    void Add(const fs::path& file) { written_.push_back(file); }
    void Undo() {
        std::error_code ignored;
        // A path may be listed twice, once by each run of UnzipFile, or its file may already be
        // gone; removing a missing file is no error, so neither case matters.
        for (const auto& file : written_) fs::remove(file, ignored);
        written_.clear();
    }

private:
    std::vector<fs::path> written_;
};

// Repeats write until nothing is left, since one call may take only part: of 10 bytes it may
// accept 4, and the next round offers the other 6. On false, errno still holds the cause, which
// WriteEntry reads at once.
bool WriteAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::write(fd, bytes.data(), bytes.size());
        if (written < 0) {
            // A signal interrupted the call before it wrote anything, so the same bytes are
            // offered again.
            if (errno == EINTR) continue;
            return false;
        }
        bytes.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// A missing target counts as success, because remove reports an error only when something is there
// and cannot be deleted, such as a folder with files in it.
bool RemoveExisting(const fs::path& target) {
    std::error_code error;
    fs::remove(target, error);
    if (!error) return true;
    engine::Log::Warning("Could not replace " + target.string() + ": " + error.message());
    return false;
}

// Creates the target, inflates the entry into it and sorts failures by whose fault they are. With
// replace false an existing file gives TargetFailed and stays untouched. A file left half written
// is deleted here, so callers need no cleanup for the failing entry itself.
EntryOutcome WriteEntry(ZipReader& archive, std::uint64_t index, const fs::path& directory, bool replace,
                        Extraction& extraction) {
    const auto name = archive.EntryName(index);
    if (!ZipPackage::IsSafeEntryName(name)) {
        engine::Log::Warning("Skipped entry \"" + name + "\" of package " + archive.Path().string() +
                             ": not a plain file name");
        return EntryOutcome::Skipped;
    }
    const auto target = directory / name;
    if (replace && !RemoveExisting(target)) return EntryOutcome::TargetFailed;
    // O_EXCL: an existing file, or a link planted at the target, is never written through.
    const int fd = ::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        engine::Log::Warning("Could not create " + target.string() + ": " +
                             std::generic_category().message(errno));
        return EntryOutcome::TargetFailed;
    }
    // Registered only once open has created the file; a file that was there before and made open
    // fail must not end up in the list that Undo deletes.
    extraction.Add(target);
    // Stays 0 unless the disk side fails. Inflate returns false both for a bad entry and for a
    // sink that stopped it, and this value tells the two apart below.
    int writeError = 0;
    const bool inflated = archive.Inflate(index, [&](std::string_view chunk) {
        if (WriteAll(fd, chunk)) return true;
        writeError = errno;
        return false;
    });
    // Closing can report a write error that write did not. It counts only after a full inflate, so
    // that it neither hides an earlier errno nor turns a package failure into a target failure.
    if (::close(fd) != 0 && inflated) writeError = errno;
    if (inflated && writeError == 0) return EntryOutcome::Written;
    std::error_code ignored;
    fs::remove(target, ignored);
    // The reader has already logged why the entry could not be inflated, so no second line is
    // written.
    if (writeError == 0) return EntryOutcome::PackageFailed;
    engine::Log::Warning("Could not write " + target.string() + ": " +
                         std::generic_category().message(writeError));
    return EntryOutcome::TargetFailed;
}

bool PrepareFolder(const fs::path& folder) {
    std::error_code error;
    // The error code decides, not the return value, which is also false when the folder already
    // exists.
    fs::create_directories(folder, error);
    if (!error) return true;
    engine::Log::Error("Could not make folder " + folder.string() + ": " + error.message());
    return false;
}

// Starts again from the first entry with a reader of its own, so its count of inflated bytes
// begins at zero. The caller's extraction may already list files from a first run; when an entry
// fails here, Undo deletes those too.
bool FallbackUnzip(const fs::path& zipPath, const fs::path& extractedPath, const ZipLimits& limits,
                   Extraction& extraction) {
    auto archive = ZipReader::Open(zipPath, limits);
    if (!archive || !PrepareFolder(extractedPath)) return false;
    const auto count = archive->EntryCount();
    for (std::uint64_t index = 0; index < count; ++index) {
        const auto outcome = WriteEntry(*archive, index, extractedPath, true, extraction);
        // Skipped is left out on purpose: an entry with an unusable name is passed over and the
        // rest of the package still unpacks.
        if (outcome == EntryOutcome::TargetFailed || outcome == EntryOutcome::PackageFailed) {
            engine::Log::Error("Could not unpack package " + zipPath.string() + " into " +
                               extractedPath.string());
            extraction.Undo();
            return false;
        }
    }
    return true;
}

// The files that go into a package, by name; none, logged, when the folder cannot be packed.
std::optional<std::vector<fs::path>> PackableFiles(const fs::path& folder) {
    std::error_code error;
    fs::directory_iterator listing(folder, error);
    if (error) {
        engine::Log::Error("Could not pack " + folder.string() + ": " + error.message());
        return std::nullopt;
    }
    std::vector<fs::path> files;
    for (const auto& item : listing) {
        const auto name = item.path().filename().string();
        // Subfolders are left out with a warning and packing goes on, whereas an unusable file
        // name below stops it.
        if (!item.is_regular_file(error)) {
            engine::Log::Warning("Left " + item.path().string() + " out of its package: not a file");
        } else if (!ZipPackage::IsSafeEntryName(name)) {
            // Reading would skip it, so the package would silently lose it.
            engine::Log::Error("Could not pack " + folder.string() + ": \"" + name +
                               "\" is no valid entry name");
            return std::nullopt;
        } else {
            files.push_back(item.path());
        }
    }
    // By default libzip leaves no file behind for an archive without entries, so there would be
    // nothing to rename into place.
    if (files.empty()) {
        engine::Log::Error("Could not pack " + folder.string() + ": it holds no files");
        return std::nullopt;
    }
    // Directory listings come in no set order; sorting gives the same files the same entry order
    // each time.
    std::sort(files.begin(), files.end());
    return files;
}

bool AddDeflatedFile(zip_t* archive, const fs::path& file) {
    // Start 0 and length -1 take the whole file. The source is read when the archive is closed, so
    // the file must stay in place until then.
    zip_source_t* source = zip_source_file(archive, file.c_str(), 0, -1);
    if (source == nullptr) {
        engine::Log::Error("Could not pack " + file.string() + ": " + zip_strerror(archive));
        return false;
    }
    const auto name = file.filename().string();
    const zip_int64_t index = zip_file_add(archive, name.c_str(), source, ZIP_FL_ENC_UTF_8);
    if (index < 0) {
        // The archive takes over the source only when the add succeeds; after a failure it is
        // still ours to free.
        zip_source_free(source);
        engine::Log::Error("Could not pack " + file.string() + ": " + zip_strerror(archive));
        return false;
    }
    if (zip_set_file_compression(archive, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, kDeflateLevel) !=
        0) {
        engine::Log::Error("Could not pack " + file.string() + ": " + zip_strerror(archive));
        return false;
    }
    return true;
}

bool WriteArchive(const std::vector<fs::path>& files, const fs::path& zipPath) {
    int code = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (archive == nullptr) {
        // No archive handle exists after a failed open, so the message has to be built from the
        // bare code.
        zip_error_t error;
        zip_error_init_with_code(&error, code);
        engine::Log::Error("Could not write package " + zipPath.string() + ": " + zip_error_strerror(&error));
        zip_error_fini(&error);
        return false;
    }
    const bool added = std::all_of(files.begin(), files.end(),
                                   [&](const fs::path& file) { return AddDeflatedFile(archive, file); });
    // Compression and writing happen inside zip_close, so most disk errors show up here. A failed
    // close leaves the handle open, which is why the discard below covers this case as well as a
    // failed add.
    if (added && zip_close(archive) == 0) return true;
    if (added)
        engine::Log::Error("Could not write package " + zipPath.string() + ": " + zip_strerror(archive));
    zip_discard(archive);
    return false;
}

bool ReplaceWith(const fs::path& temp, const fs::path& destination) {
    std::error_code error;
    fs::rename(temp, destination, error);
    if (!error) return true;
    engine::Log::Error("Could not replace package " + destination.string() + ": " + error.message());
    // The finished archive has no further use once the rename failed; the message was logged first
    // because this call overwrites the error.
    fs::remove(temp, error);
    return false;
}

}  // namespace

bool ZipPackage::PackFolder(const fs::path& folder, const fs::path& destination) {
    const auto files = PackableFiles(folder);
    if (!files) return false;
    auto temp = destination;
    // Appends to the whole name, so "a.zip" becomes "a.zip.tmp" in the same folder and the rename
    // stays within one file system.
    temp += ".tmp";
    return WriteArchive(*files, temp) && ReplaceWith(temp, destination);
}

bool ZipPackage::UnzipFile(const fs::path& zipPath, const fs::path& extractedPath, const ZipLimits& limits) {
    auto archive = ZipReader::Open(zipPath, limits);
    if (!archive || !PrepareFolder(extractedPath)) return false;
    Extraction extraction;
    const auto count = archive->EntryCount();
    for (std::uint64_t index = 0; index < count; ++index) {
        const auto outcome = WriteEntry(*archive, index, extractedPath, false, extraction);
        if (outcome == EntryOutcome::TargetFailed) {
            engine::Log::Warning("IO Exception thrown! Using fallback method");
            // The first reader is closed before the fallback opens the package anew. If the third
            // of five entries hits an existing file, the fallback writes all five again, including
            // the two already made.
            archive.reset();
            return FallbackUnzip(zipPath, extractedPath, limits, extraction);
        }
        if (outcome == EntryOutcome::PackageFailed) {
            extraction.Undo();
            return false;
        }
    }
    return true;
}

bool ZipPackage::FallbackUnzipAnimation(const fs::path& zipPath, const fs::path& extractedPath,
                                        const ZipLimits& limits) {
    Extraction extraction;
    return FallbackUnzip(zipPath, extractedPath, limits, extraction);
}

// The reader belongs to the caller, so its byte count runs on over repeated calls. The local
// extraction is needed only for the signature; WriteEntry removes a partial file itself.
bool ZipPackage::UnzipEntry(ZipReader& archive, std::uint64_t index, const fs::path& directory) {
    Extraction extraction;
    return WriteEntry(archive, index, directory, true, extraction) == EntryOutcome::Written;
}

std::optional<std::string> ZipPackage::ReadEntry(const fs::path& zipPath, std::string_view name,
                                                 const ZipLimits& limits) {
    auto archive = ZipReader::Open(zipPath, limits);
    if (!archive) return std::nullopt;
    const auto index = archive->FindBySegment(name);
    if (!index) return std::nullopt;
    std::string bytes;
    const bool read = archive->Inflate(*index, [&](std::string_view chunk) {
        bytes.append(chunk);
        return true;
    });
    // Bytes gathered before a failure are dropped, so a caller never gets a truncated entry.
    if (!read) return std::nullopt;
    return bytes;
}

// Packing and unpacking share this test, so a name that PackFolder accepts is not skipped for its
// form when the package is unpacked.
bool ZipPackage::IsSafeEntryName(std::string_view name) {
    // Dots inside a name ("intro..final.png") climb nowhere; only a whole "." or ".." names a folder.
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of("/\\:") == std::string_view::npos;
}

}  // namespace quilby
