/*
 * Checks an uploaded animation package and later writes the copy that is served. Check goes from
 * cheap to costly: file size, zip structure, entry names, then the parsed document and the media
 * its layers name, while noting whether there are GIF or video layers. WriteServedCopy rebuilds
 * the archive with the service's own online info and does not repeat those checks. Parsing and
 * dropping posted fix-ups share one mutex, because both touch the process-wide main-thread queue.
 */
#include "server/UploadedPackage.h"

#include <zip.h>

#include <mutex>
#include <nlohmann/json.hpp>
#include <system_error>

#include "animations/AnimatedImage.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "channels/ZipPackage.h"
#include "channels/ZipReader.h"
#include "engine/core/MainThread.h"

namespace quilby::service {
namespace {

constexpr const char* kDocumentEntry = "animation.json";

// The parser posts a fix-up for the main thread, which the service does not have: parsing is one at a
// time, and what it posted is dropped once the document is gone (the fix-up would find it gone too).
std::mutex parseMutex;

std::unique_ptr<ChannelAnimation> ParseDocument(const std::string& text) {
    std::lock_guard lock(parseMutex);
    auto document = DeserializeChannelAnimation(text);
    return document;
}

// Empties the whole queue, including what other threads' parses posted; nothing in the service
// would run it. The mutex keeps this from happening in the middle of a parse.
void DropPostedFixUps() {
    std::lock_guard lock(parseMutex);
    engine::MainThread::DiscardPending();
}

bool AllEntriesPlain(const ZipReader& reader, std::string& error) {
    for (std::uint64_t i = 0; i < reader.EntryCount(); ++i) {
        if (!ZipPackage::IsSafeEntryName(reader.EntryName(i))) {
            error = "the package holds an entry that is not a plain file name";
            return false;
        }
    }
    return true;
}

}  // namespace

// error must be empty on entry: the media check reports through it alone and the end tests it, so
// a leftover text would refuse a good package.
std::optional<UploadedPackage> UploadedPackage::Check(const std::filesystem::path& zipPath,
                                                      CHANNELTYPE expected, std::string& error) {
    std::error_code sizeError;
    const auto size = std::filesystem::file_size(zipPath, sizeError);
    // A size that cannot be read is refused in the same way; exactly 8,000,000 bytes still passes.
    if (sizeError || size > kMaxPackageBytes) {
        error = "the package is larger than 8,000,000 bytes";
        return std::nullopt;
    }
    auto reader = ZipReader::Open(zipPath, ZipLimits{});
    if (!reader) {
        error = "the package is not a readable zip archive";
        return std::nullopt;
    }
    if (!AllEntriesPlain(*reader, error)) return std::nullopt;
    const auto text = ZipPackage::ReadEntry(zipPath, kDocumentEntry);
    if (!text) {
        error = "the package has no readable animation.json";
        return std::nullopt;
    }
    // The block below ends the document's life before the fix-ups that refer to it are dropped.
    UploadedPackage package;
    {
        auto document = ParseDocument(*text);
        if (!document) {
            error = "the package's animation.json does not parse";
            return std::nullopt;
        }
        if (document->type != expected) {
            error = "the package holds an animation of the other kind";
            DropPostedFixUps();
            return std::nullopt;
        }
        // The background is a solid colour the launcher makes itself: it has no media to look for.
        for (const auto& layer : document->images) {
            // A layer without a file name needs no media. The loop goes on after a missing file,
            // so with several missing the last one is named in error.
            const std::string media = layer->GetFileName();
            if (!media.empty() && !reader->FindBySegment(media))
                error = "the package lacks its media " + media;
            if (layer->isGif || layer->isVideo) package.isStatic = false;
            if (layer->isVideo) package.hasVideo = true;
        }
    }
    DropPostedFixUps();
    if (!error.empty()) return std::nullopt;
    return package;
}

bool UploadedPackage::WriteServedCopy(const std::filesystem::path& source,
                                      const std::filesystem::path& destination, const OnlineInfo& info) {
    const nlohmann::json online = {{"authorName", info.authorName},
                                   {"authorId", info.authorId},
                                   {"animationId", info.animationId},
                                   {"bundle", info.bundle}};
    const std::string onlineText = online.dump(2);
    // Kept in the destination's folder, so the rename stays on one file system and can replace the
    // old copy in one step.
    const auto partial = destination.string() + ".part";
    std::error_code ignored;
    // ZIP_EXCL below fails on an existing file, so a partial left by an interrupted run has to go
    // first.
    std::filesystem::remove(partial, ignored);
    int code = 0;
    zip_t* archive = zip_open(source.c_str(), ZIP_RDONLY, &code);
    if (!archive) return false;
    zip_t* target = zip_open(partial.c_str(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!target) {
        zip_discard(archive);
        return false;
    }
    bool ok = true;
    const zip_int64_t count = zip_get_num_entries(archive, 0);
    for (zip_int64_t i = 0; ok && i < count; ++i) {
        const char* name = zip_get_name(archive, static_cast<zip_uint64_t>(i), 0);
        if (!name) {
            ok = false;
            break;
        }
        // The uploader's own online info is left out; otherwise adding the service's entry under
        // the same name would fail, as no overwrite flag is given.
        if (std::string_view(name) == kOnlineInfoEntry) continue;
        // This only refers to the entry's data, which libzip reads in zip_close. The source
        // archive must therefore stay open until target is closed.
        zip_source_t* entry = zip_source_zip(target, archive, static_cast<zip_uint64_t>(i), 0, 0, -1);
        ok = entry && zip_file_add(target, name, entry, ZIP_FL_ENC_UTF_8) >= 0;
        // A successful zip_file_add takes over the source; after a failed one it still belongs to
        // the caller.
        if (entry && !ok) zip_source_free(entry);
    }
    // libzip does not copy this buffer, so onlineText has to live until zip_close. After an
    // earlier failure the source stays null, which keeps ok false below.
    zip_source_t* infoSource =
        ok ? zip_source_buffer(target, onlineText.data(), onlineText.size(), 0) : nullptr;
    ok = infoSource && zip_file_add(target, kOnlineInfoEntry, infoSource, ZIP_FL_ENC_UTF_8) >= 0;
    if (infoSource && !ok) zip_source_free(infoSource);
    // The target is written here, and not at all once a step has failed: discarding drops the
    // pending entries.
    ok = ok ? zip_close(target) == 0 : (zip_discard(target), false);
    zip_discard(archive);
    std::error_code renameError;
    if (ok) std::filesystem::rename(partial, destination, renameError);
    if (!ok || renameError) std::filesystem::remove(partial, ignored);
    return ok && !renameError;
}

}  // namespace quilby::service
