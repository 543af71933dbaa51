/*
 * Builds archives through libzip, then reads and patches the finished file as raw bytes, because
 * the library would not write headers that contradict their data. Both ClaimSize and
 * CentralDirectory load the whole file into a string and decode it with the little-endian helpers
 * at the bottom. No state is kept between calls, so the path is the only link: an archive has to
 * be written before it can be patched or listed.
 */
#pragma once

#include <zip.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace testsupport {

// Zip archives for package tests, including the odd ones a hostile or damaged package would be: names
// that climb out of the folder, entries that lie about their size, cut-off files.
class ZipFiles {
public:
    struct Entry {
        std::string name;
        std::string bytes;
    };
    // One record of the archive's central directory, read from the raw bytes.
    struct Stored {
        std::string name;
        std::uint16_t flags;
        std::uint16_t method;
        std::uint32_t uncompressedSize;
    };

    // Writes the entries in order under their names exactly as given, deflated.
    static void Write(const std::filesystem::path& path, const std::vector<Entry>& entries) {
        int code = 0;
        zip_t* archive = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &code);
        if (archive == nullptr) throw std::runtime_error("zip_open failed");
        for (const auto& entry : entries) {
            // The final 0 leaves ownership of the buffer with the caller, and libzip reads it only
            // in zip_close. The loop therefore has to refer to the caller's entries; a
            // per-iteration copy would be gone by then.
            zip_source_t* source = zip_source_buffer(archive, entry.bytes.data(), entry.bytes.size(), 0);
            if (source == nullptr ||
                zip_file_add(archive, entry.name.c_str(), source, ZIP_FL_ENC_UTF_8) < 0) {
                throw std::runtime_error(std::string("zip_file_add failed: ") + zip_strerror(archive));
            }
        }
        // Compression and writing to disk happen here, so I/O errors surface at this point rather
        // than in the loop.
        if (zip_close(archive) != 0) throw std::runtime_error("zip_close failed");
    }

    // Rewrites every header of the entry so that it claims to unpack to claimedSize bytes.
    static void ClaimSize(const std::filesystem::path& path, const std::string& name,
                          std::uint32_t claimedSize) {
        auto bytes = ReadBytes(path);
        // A central header has 46 fixed bytes, so this bound keeps each fixed-field read inside
        // the string. Only the size fields change; the compressed data and its checksum stay as
        // they were.
        for (std::size_t at = 0; at + 46 <= bytes.size(); ++at) {
            const auto signature = U32(bytes, at);
            if (signature == kLocalHeader && NameAt(bytes, at + 30, U16(bytes, at + 26)) == name) {
                PutU32(bytes, at + 22, claimedSize);
            } else if (signature == kCentralHeader && NameAt(bytes, at + 46, U16(bytes, at + 28)) == name) {
                PutU32(bytes, at + 24, claimedSize);
            }
        }
        WriteBytes(path, bytes);
    }

    static std::vector<Stored> CentralDirectory(const std::filesystem::path& path) {
        const auto bytes = ReadBytes(path);
        // The end record takes 22 bytes when it has no trailing comment. Stepping backwards from
        // there finds it behind a comment too, but the file must contain one.
        std::size_t end = bytes.size() - 22;
        while (U32(bytes, end) != kEndOfCentral) --end;
        const std::uint16_t count = U16(bytes, end + 10);
        std::size_t at = U32(bytes, end + 16);
        std::vector<Stored> records;
        for (std::uint16_t i = 0; i < count; ++i) {
            const std::uint16_t nameLength = U16(bytes, at + 28);
            records.push_back({NameAt(bytes, at + 46, nameLength), U16(bytes, at + 8), U16(bytes, at + 10),
                               U32(bytes, at + 24)});
            // Name, extra field and comment follow the fixed part. A 5-byte name with neither of
            // the others advances by 51.
            at += 46 + nameLength + U16(bytes, at + 30) + U16(bytes, at + 32);
        }
        return records;
    }

    static std::string ReadBytes(const std::filesystem::path& path) {
        std::string bytes(std::filesystem::file_size(path), '\0');
        std::ifstream(path, std::ios::binary).read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    static void WriteBytes(const std::filesystem::path& path, const std::string& bytes) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
    }

private:
    static constexpr std::uint32_t kLocalHeader = 0x04034b50;
    static constexpr std::uint32_t kCentralHeader = 0x02014b50;
    static constexpr std::uint32_t kEndOfCentral = 0x06054b50;

    // The unsigned char casts stop bytes from 0x80 up being sign-extended into the other half.
    // Bytes 50 4b give 0x4b50.
    static std::uint16_t U16(const std::string& bytes, std::size_t at) {
        return static_cast<std::uint16_t>(static_cast<unsigned char>(bytes[at]) |
                                          static_cast<unsigned char>(bytes[at + 1]) << 8);
    }
    static std::uint32_t U32(const std::string& bytes, std::size_t at) {
        return static_cast<std::uint32_t>(U16(bytes, at)) | static_cast<std::uint32_t>(U16(bytes, at + 2))
                                                                << 16;
    }
    static void PutU32(std::string& bytes, std::size_t at, std::uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
    }
    // A length running past the end yields an empty name instead of an exception, so a chance
    // signature match does not stop the scan.
    static std::string NameAt(const std::string& bytes, std::size_t at, std::size_t length) {
        return at + length <= bytes.size() ? bytes.substr(at, length) : std::string();
    }
};

}  // namespace testsupport
