/*
 * Opens a zip package read-only through libzip and hands out its entry names and inflated bytes
 * within set limits. Open checks the entry count, duplicate names and claimed sizes before a
 * caller gets a reader. Inflate then holds the real data to those claims, chunk by chunk, and adds
 * it to a running total that lasts as long as the reader. The reader owns the libzip handle,
 * passes it on when moved and discards it when destroyed.
 */
#include "channels/ZipReader.h"

#include <zip.h>

#include <algorithm>
#include <array>
#include <set>
#include <utility>

#include "engine/core/Log.h"

namespace quilby {
namespace {

std::string OpenErrorText(int code) {
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    // Copied into a string because the text belongs to the error object, which is released on the
    // next line.
    std::string text = zip_error_strerror(&error);
    zip_error_fini(&error);
    return text;
}

// "a/b.png" gives "b.png", a name without a slash comes back whole, and a folder entry such as
// "a/" gives an empty string.
std::string LastSegment(std::string_view name) {
    const auto slash = name.rfind('/');
    return std::string(slash == std::string_view::npos ? name : name.substr(slash + 1));
}

// The sizes the archive claims; a package that owns up to more than the bound is refused before any
// byte is inflated.
std::optional<std::uint64_t> ClaimedUnpackedBytes(zip_t* archive, std::uint64_t count) {
    std::uint64_t total = 0;
    for (std::uint64_t index = 0; index < count; ++index) {
        zip_stat_t stat;
        if (zip_stat_index(archive, index, 0, &stat) != 0) return std::nullopt;
        // An entry that states no size adds nothing here; its bytes are still counted when Inflate
        // reads them.
        if (stat.valid & ZIP_STAT_SIZE) total += stat.size;
    }
    return total;
}

// The first name given to two entries: one reader would take the first and another the last.
std::optional<std::string> DuplicateEntryName(zip_t* archive, std::uint64_t count) {
    std::set<std::string, std::less<>> names;
    for (std::uint64_t index = 0; index < count; ++index) {
        const char* name = zip_get_name(archive, index, ZIP_FL_ENC_GUESS);
        // Names are compared whole and case-sensitively, so "a.png" and "x/a.png" are two
        // different names. An entry whose name cannot be read is left out of the comparison.
        if (name != nullptr && !names.emplace(name).second) return std::string(name);
    }
    return std::nullopt;
}

}  // namespace

std::optional<ZipReader> ZipReader::Open(const std::filesystem::path& zipPath, const ZipLimits& limits) {
    int code = 0;
    zip_t* archive = zip_open(zipPath.c_str(), ZIP_RDONLY, &code);
    if (archive == nullptr) {
        engine::Log::Error("Could not open package " + zipPath.string() + ": " + OpenErrorText(code));
        return std::nullopt;
    }
    // From here the reader owns the handle, so each early return below releases it; the raw
    // pointer is only borrowed for the checks.
    ZipReader reader(archive, zipPath, limits);
    const auto count = reader.EntryCount();
    // Comes before the scans over all entries, so their work is bounded by maxEntries.
    if (count > limits.maxEntries) {
        engine::Log::Error("Refused package " + zipPath.string() + ": " + std::to_string(count) +
                           " entries, more than " + std::to_string(limits.maxEntries));
        return std::nullopt;
    }
    if (const auto duplicate = DuplicateEntryName(archive, count)) {
        engine::Log::Error("Refused package " + zipPath.string() + ": two entries are named \"" + *duplicate +
                           "\"");
        return std::nullopt;
    }
    const auto claimed = ClaimedUnpackedBytes(archive, count);
    if (!claimed) {
        engine::Log::Error("Could not read package " + zipPath.string() + ": " + zip_strerror(archive));
        return std::nullopt;
    }
    if (*claimed > limits.maxUnpackedBytes) {
        engine::Log::Error("Refused package " + zipPath.string() + ": it unpacks to " +
                           std::to_string(*claimed) + " bytes, more than " +
                           std::to_string(limits.maxUnpackedBytes));
        return std::nullopt;
    }
    return reader;
}

ZipReader::ZipReader(zip* archive, std::filesystem::path path, const ZipLimits& limits)
    : archive_(archive), path_(std::move(path)), limits_(limits) {}

// Leaves the other reader with a null handle, so its destructor does not discard the archive a
// second time. The byte count moves along, so a move does not reset the limit.
ZipReader::ZipReader(ZipReader&& other) noexcept
    : archive_(std::exchange(other.archive_, nullptr)),
      path_(std::move(other.path_)),
      limits_(other.limits_),
      inflated_(other.inflated_) {}

ZipReader::~ZipReader() {
    // Discard rather than close, since a reader has no changes to write back.
    if (archive_ != nullptr) zip_discard(archive_);
}

std::uint64_t ZipReader::EntryCount() const {
    const auto count = zip_get_num_entries(archive_, 0);
    // libzip reports failure as a negative count, which would turn into a huge number if cast
    // directly; as 0 it makes the loops do nothing.
    return count < 0 ? 0 : static_cast<std::uint64_t>(count);
}

std::string ZipReader::EntryName(std::uint64_t index) const {
    const char* name = zip_get_name(archive_, index, ZIP_FL_ENC_GUESS);
    // An unreadable name becomes empty, which IsSafeEntryName rejects, so such an entry is skipped
    // on unpacking.
    return name == nullptr ? std::string() : std::string(name);
}

std::optional<std::uint64_t> ZipReader::FindBySegment(std::string_view name) const {
    const auto count = EntryCount();
    for (std::uint64_t index = 0; index < count; ++index) {
        if (LastSegment(EntryName(index)) == name) return index;
    }
    return std::nullopt;
}

// The total covers all Inflate calls on this reader, so reading one entry twice counts it twice.
// Reaching the bound exactly is allowed; one byte more is refused.
bool ZipReader::CountInflated(std::uint64_t bytes, std::uint64_t index) {
    inflated_ += bytes;
    if (inflated_ <= limits_.maxUnpackedBytes) return true;
    engine::Log::Error("Refused package " + path_.string() + ": entry \"" + EntryName(index) +
                       "\" inflates past " + std::to_string(limits_.maxUnpackedBytes) + " bytes");
    return false;
}

// The size the entry claims; none when the archive does not say.
std::optional<std::uint64_t> ZipReader::ClaimedSize(std::uint64_t index) const {
    zip_stat_t stat;
    if (zip_stat_index(archive_, index, 0, &stat) != 0 || !(stat.valid & ZIP_STAT_SIZE)) return std::nullopt;
    return stat.size;
}

// Reads the entry in chunks of at most 64 KiB and passes each to the sink only after both size
// checks. The chunk points into a local buffer that the next read overwrites, so a sink must copy
// what it wants to keep.
bool ZipReader::Inflate(std::uint64_t index, const Sink& sink) {
    zip_file_t* file = zip_fopen_index(archive_, index, 0);
    if (file == nullptr) {
        engine::Log::Error("Could not read \"" + EntryName(index) + "\" in package " + path_.string() + ": " +
                           zip_strerror(archive_));
        return false;
    }
    // The package was let in on the sizes it claims: an entry gets no byte more than its own claim. Reading
    // asks for the claimed bytes, then for one more, so a lie is caught at its first extra byte.
    const auto claimed = ClaimedSize(index);
    std::uint64_t entryBytes = 0;
    std::array<char, std::size_t{64} * 1024> buffer;
    bool ok = true;
    while (ok) {
        std::uint64_t wanted = buffer.size();
        // With 100000 bytes claimed and full reads, the requests are 65536, 34464 and then 1,
        // where an honest entry returns 0. The subtraction cannot wrap, because the loop ends as
        // soon as entryBytes exceeds the claim. A claim of 0 asks for 1 byte straight away.
        if (claimed)
            wanted = std::min<std::uint64_t>(wanted, std::max<std::uint64_t>(*claimed - entryBytes, 1));
        const zip_int64_t read = zip_fread(file, buffer.data(), wanted);
        if (read < 0) {
            engine::Log::Error("Could not read \"" + EntryName(index) + "\" in package " + path_.string() +
                               ": " + zip_file_strerror(file));
            ok = false;
        } else if (read == 0) {
            // End of the entry: ok is still true, so this is the successful way out.
            break;
        } else {
            const auto bytes = static_cast<std::uint64_t>(read);
            entryBytes += bytes;
            if (claimed && entryBytes > *claimed) {
                engine::Log::Error("Refused package " + path_.string() + ": entry \"" + EntryName(index) +
                                   "\" inflates past the " + std::to_string(*claimed) + " bytes it claims");
                ok = false;
            } else {
                // The total is checked first, so a chunk that crosses the bound never reaches the
                // sink. A false from the sink ends the loop in the same way, but unlogged.
                ok = CountInflated(bytes, index) && sink(std::string_view(buffer.data(), bytes));
            }
        }
    }
    // Failures inside the loop clear ok instead of returning, so the entry handle is closed here
    // in each case.
    zip_fclose(file);
    return ok;
}

}  // namespace quilby
