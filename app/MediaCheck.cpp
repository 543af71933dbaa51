/*
 * Test-decodes the media entries of a package and words the outcome for a report. Check looks for
 * an earlier verdict and otherwise goes through Decode, which unpacks pictures and GIFs into
 * memory and sends videos by way of a file in a temporary folder. Errors that the reader or a
 * decoder logs are captured and become the reason in the verdict. The videos draw on one shared
 * time allowance, so the order of the calls can decide which of them are still tried.
 */
#include "app/MediaCheck.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <system_error>

#include "animations/AnimatedImage.h"
#include "app/TemporaryFolder.h"
#include "channels/ZipReader.h"
#include "engine/core/Log.h"
#include "engine/media/GifDecoder.h"
#include "engine/media/Texture.h"
#include "engine/media/VideoDecoder.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

// How long a video's first picture may take to come; past it the video counts as not decoding. All the
// videos of a package share a longer wait, so that a package of many cannot hold inspect for long.
constexpr std::chrono::milliseconds kFirstPicturePatience{10'000};
constexpr std::chrono::milliseconds kAllVideosPatience{30'000};

std::string Size(int width, int height) {
    return std::to_string(width) + "x" + std::to_string(height);
}

MediaCheck::Verdict Refused(const std::string& why) {
    return {false, "does not decode: " + why};
}

// The video decoder's first picture of the file, waited for a bounded time.
MediaCheck::Verdict FirstPicture(const fs::path& file, std::chrono::milliseconds patience) {
    engine::VideoDecoder decoder(file.string(), false);
    // Waits until a picture or an error arrives or the patience runs out. Having neither
    // afterwards means a timeout, which gets its own message.
    const auto due = decoder.TakeDue(0, 0, patience);
    if (due.error) return Refused(*due.error);
    if (!due.frame) return Refused("no picture came within " + std::to_string(patience.count()) + " ms");
    return {true, "decodes to pictures of " + Size(decoder.Width(), decoder.Height())};
}

// What the decoder logged as its errors, or a plain reason when it logged none.
std::string Why(const engine::LogCapture& log, const std::string& otherwise) {
    // Joins the captured errors with "; " and leaves out lines of other levels. The capture must
    // have been alive while the failing call ran.
    std::string why;
    for (const auto& line : log.Lines()) {
        if (line.level != engine::LogLevel::Error) continue;
        if (!why.empty()) why += "; ";
        why += line.text;
    }
    return why.empty() ? otherwise : why;
}

}  // namespace

MediaCheck::MediaCheck(ZipReader& archive) : archive_(archive), videoPatienceLeft_(kAllVideosPatience) {
    // Entries are looked up by their full name. Where a name occurs twice, emplace keeps the first
    // index.
    for (std::uint64_t index = 0; index < archive_.EntryCount(); ++index)
        indexes_.emplace(archive_.EntryName(index), index);
}

// Defined here, where TemporaryFolder is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
MediaCheck::~MediaCheck() = default;

MediaCheck::Verdict MediaCheck::Check(const AnimatedImage& layer, const std::string& entry) {
    const Kind kind = layer.isVideo ? Kind::Video : layer.isGif ? Kind::Gif : Kind::Picture;
    // The kind belongs to the key because two layers may use one entry differently, say as a
    // picture and as a GIF, with different results. Refusals are remembered as well.
    const auto key = std::make_pair(kind, entry);
    if (const auto known = verdicts_.find(key); known != verdicts_.end()) return known->second;
    return verdicts_.emplace(key, Decode(kind, entry)).first->second;
}

MediaCheck::Verdict MediaCheck::Decode(Kind kind, const std::string& entry) {
    if (kind == Kind::Video) return DecodeVideo(entry);
    const auto index = IndexOf(entry);
    if (!index) return Refused("it is not in the package");
    engine::LogCapture log;
    std::string bytes;
    // The chunks are gathered into one string, since the decoders below take the whole file at
    // once. Returning true asks for the next chunk.
    if (!archive_.Inflate(*index, [&bytes](std::string_view chunk) {
            bytes.append(chunk);
            return true;
        }))
        return Refused(Why(log, "it cannot be unpacked"));
    return kind == Kind::Gif ? DecodeGif(bytes) : DecodePicture(bytes);
}

MediaCheck::Verdict MediaCheck::DecodePicture(const std::string& bytes) const {
    engine::LogCapture log;
    const auto picture = engine::Texture::Decode(bytes);
    if (!picture) return Refused(Why(log, "it is no picture the launcher reads"));
    return {true, "decodes to " + Size(picture->Width(), picture->Height())};
}

MediaCheck::Verdict MediaCheck::DecodeGif(const std::string& bytes) const {
    const engine::GifAnimation gif = engine::GifDecoder::Decode(bytes);
    if (gif.Empty()) return Refused(gif.problem.empty() ? "it holds no frame" : gif.problem);
    const std::string frames = std::to_string(gif.frames.size()) +
                               (gif.frames.size() == 1 ? " frame" : " frames") + " of " +
                               Size(gif.width, gif.height);
    // Frames together with a problem mean that the decoder stopped partway. That counts as not
    // decoding, though the text says how much was read, as in "breaks after 3 frames of 64x64:
    // ...".
    if (!gif.problem.empty()) return {false, "breaks after " + frames + ": " + gif.problem};
    return {true, "decodes to " + frames};
}

MediaCheck::Verdict MediaCheck::DecodeVideo(const std::string& entry) {
    const auto index = IndexOf(entry);
    if (!index) return Refused("it is not in the package");
    // Three videos that each use up their 10 seconds spend the whole 30, so a fourth is refused
    // here before anything is unpacked.
    if (videoPatienceLeft_.count() <= 0)
        return Refused("not tried: the videos before it took the " +
                       std::to_string(kAllVideosPatience.count() / 1000) + " s inspect gives videos");
    const auto folder = Scratch();
    if (!folder) return Refused("there is no private folder to unpack it into");
    // One fixed name serves for all videos: they are handled one after another, and truncation
    // clears whatever an earlier one left.
    const fs::path file = *folder / "video";
    engine::LogCapture log;
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        const bool unpacked = out && archive_.Inflate(*index, [&out](std::string_view chunk) {
            return static_cast<bool>(out.write(chunk.data(), static_cast<std::streamsize>(chunk.size())));
        });
        // The flush brings out write errors that buffering would hide. The block's end then closes
        // the file before the decoder opens it.
        if (!unpacked || !out.flush()) return Refused(Why(log, "it cannot be unpacked"));
    }
    const auto started = std::chrono::steady_clock::now();
    // The shorter limit wins: with 4 seconds left of the shared time, this video gets 4 and not
    // 10.
    Verdict verdict = FirstPicture(file, std::min(kFirstPicturePatience, videoPatienceLeft_));
    // Only the decoding is charged, not the unpacking. The remainder may drop a little below zero,
    // which is why the test above is for zero or less.
    videoPatienceLeft_ -=
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
    std::error_code ignored;
    fs::remove(file, ignored);
    return verdict;
}

std::optional<std::uint64_t> MediaCheck::IndexOf(const std::string& entry) const {
    const auto found = indexes_.find(entry);
    if (found == indexes_.end()) return std::nullopt;
    return found->second;
}

std::optional<fs::path> MediaCheck::Scratch() {
    // The folder is made once and reused. If making it failed, the next video tries again.
    if (!scratch_) scratch_ = TemporaryFolder::Make("quilby-inspect-");
    if (!scratch_) return std::nullopt;
    return scratch_->Path();
}

}  // namespace quilby
