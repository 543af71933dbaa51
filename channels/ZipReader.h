#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "channels/ZipLimits.h"

struct zip;

namespace quilby {

// One package opened for reading. It counts the bytes really inflated from all its entries against the
// limits, whatever sizes the archive claims, and refuses to go past them.
class ZipReader {
public:
    // Called with each inflated chunk of an entry in order; returning false stops the copy.
    using Sink = std::function<bool(std::string_view chunk)>;

    // None, with a logged error, when the file is missing, is no zip archive, holds too many entries or
    // two entries of one name.
    static std::optional<ZipReader> Open(const std::filesystem::path& zipPath, const ZipLimits& limits);

    ZipReader(ZipReader&& other) noexcept;
    ZipReader& operator=(ZipReader&&) = delete;
    ZipReader(const ZipReader&) = delete;
    ZipReader& operator=(const ZipReader&) = delete;
    ~ZipReader();

    const std::filesystem::path& Path() const { return path_; }
    std::uint64_t EntryCount() const;
    std::string EntryName(std::uint64_t index) const;
    // The first entry whose last path segment is exactly name.
    std::optional<std::uint64_t> FindBySegment(std::string_view name) const;

    // Inflates one entry into sink. False, with a logged error, when the entry is damaged, inflates past
    // the size it claims or the package goes past its byte bound; false without a log line when the sink
    // stopped the copy.
    bool Inflate(std::uint64_t index, const Sink& sink);

private:
    ZipReader(zip* archive, std::filesystem::path path, const ZipLimits& limits);
    bool CountInflated(std::uint64_t bytes, std::uint64_t index);
    std::optional<std::uint64_t> ClaimedSize(std::uint64_t index) const;

    zip* archive_;
    std::filesystem::path path_;
    ZipLimits limits_;
    std::uint64_t inflated_ = 0;
};

}  // namespace quilby
