#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace quilby {

class AnimatedImage;
class TemporaryFolder;
class ZipReader;

// Decodes the media of a package's layers with the launcher's own decoders, one entry at a time, and
// says what each gives. Nothing decoded is kept: only the verdict, once per entry and kind of media, so
// layers sharing a file are decoded once. The archive's byte bound covers everything read.
class MediaCheck {
public:
    struct Verdict {
        // False when the launcher would show nothing, a placeholder, or only part of the media.
        bool decodes;
        // "decodes to 64x64", "decodes to 12 frames of 64x64", "does not decode: <why>", ...
        std::string text;
    };

    explicit MediaCheck(ZipReader& archive);
    ~MediaCheck();
    MediaCheck(const MediaCheck&) = delete;
    MediaCheck& operator=(const MediaCheck&) = delete;

    // The layer's media, read from the top-level entry of that name.
    Verdict Check(const AnimatedImage& layer, const std::string& entry);

private:
    enum class Kind { Picture, Gif, Video };

    Verdict Decode(Kind kind, const std::string& entry);
    Verdict DecodePicture(const std::string& bytes) const;
    Verdict DecodeGif(const std::string& bytes) const;
    Verdict DecodeVideo(const std::string& entry);
    // The top-level entry of that name: it is what the launcher unpacks.
    std::optional<std::uint64_t> IndexOf(const std::string& entry) const;
    // A private folder for the videos, which their decoder reads from files; made when first needed.
    std::optional<std::filesystem::path> Scratch();

    ZipReader& archive_;
    std::map<std::string, std::uint64_t> indexes_;
    std::map<std::pair<Kind, std::string>, Verdict> verdicts_;
    std::unique_ptr<TemporaryFolder> scratch_;
    // What is left of the time all the package's videos may take to show their first pictures.
    std::chrono::milliseconds videoPatienceLeft_;
};

}  // namespace quilby
