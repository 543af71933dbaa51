/*
 * Unpacks an animation package into a temporary folder, checks that it can play and puts it on the
 * preview stage. MakeFolder has to come first, since the data folder's path and the place to
 * unpack into both lie under the folder it makes. Open then takes over the animation the reader
 * returns and hands it to the preview controller, and Close stops and drops it. Failures are
 * written to the error stream and come back as an exit code, while unreadable media only warns.
 */
#include "app/PreviewCommand.h"

#include <ostream>
#include <string>
#include <system_error>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "animations/PreviewController.h"
#include "app/ReportText.h"
#include "app/TemporaryFolder.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"

namespace quilby {
namespace {

namespace fs = std::filesystem;

constexpr const char* kDocumentEntry = "animation.json";

int Refuse(std::ostream& err, int exitCode, const std::string& reason) {
    err << "quilby " << PreviewCommand::kFlag << ": " << reason << '\n';
    return exitCode;
}

// A picture left with the missing placeholder, or a GIF without a frame. Videos are decoded only as they
// play.
bool MediaUnread(const AnimatedImage& layer) {
    // The name is tested here, so WarnAboutUnreadMedia can dereference it for a layer this
    // function reports.
    if (layer.isIcon || layer.isVideo || !layer.imageName || layer.imageName->empty()) return false;
    if (layer.isGif) return !layer.HasGifFrames();
    return !layer.image || layer.image == AnimationController::MissingDefaultTexture();
}

void WarnAboutUnreadMedia(const ChannelAnimation& animation, std::ostream& err) {
    for (std::size_t i = 0; i < animation.images.size(); ++i) {
        const AnimatedImage& layer = *animation.images[i];
        if (!MediaUnread(layer)) continue;
        // The message counts layers from 1: images[0] is named layer 1.
        err << "quilby " << PreviewCommand::kFlag << ": layer " << i + 1 << ": its media \""
            << *layer.imageName << "\" cannot be read (quilby inspect says why)\n";
    }
}

}  // namespace

PreviewCommand::PreviewCommand() = default;
PreviewCommand::~PreviewCommand() = default;

bool PreviewCommand::MakeFolder(std::ostream& err) {
    folder_ = TemporaryFolder::Make("quilby-preview-");
    if (folder_) return true;
    Refuse(err, kUnreadable, "there is no temporary folder to unpack the package into");
    return false;
}

fs::path PreviewCommand::DataFolder() const {
    // Empty until MakeFolder has succeeded.
    return folder_ ? folder_->Path() / "data" : fs::path();
}

int PreviewCommand::Open(const fs::path& package, std::ostream& err) {
    std::error_code error;
    if (!fs::is_regular_file(package, error))
        return Refuse(err, kUnreadable, "there is no file " + package.string());
    const fs::path unpacked = folder_ ? folder_->Path() / "package" : fs::path();
    // create_directory also returns false for a folder that already exists, so an Open after one
    // that got this far is refused rather than unpacked over the first.
    if (unpacked.empty() || !fs::create_directory(unpacked, error))
        return Refuse(err, kUnreadable,
                      "there is no temporary folder to unpack " + package.string() + " into");
    auto read = SaveManager::UnpackChannelAnimation(package, unpacked);
    switch (read.problem) {
        case SaveManager::PackageProblem::None:
            break;
        case SaveManager::PackageProblem::Unreadable:
            return Refuse(err, kUnreadable, package.string() + " is not a package that can be read");
        case SaveManager::PackageProblem::NoDocument:
            return Refuse(err, kUnreadable, package.string() + " holds no " + kDocumentEntry);
        case SaveManager::PackageProblem::BrokenDocument:
            return Refuse(err, kBroken,
                          "the launcher's reader refused the " + std::string(kDocumentEntry) + " of " +
                              package.string());
    }
    // The negated comparison refuses a NaN duration along with zero and negative ones.
    if (read.animation->type == CHANNELTYPE::ICON && !(read.animation->duration > 0))
        return Refuse(err, kBroken,
                      "the icon of " + package.string() + " loops every " +
                          ReportSeconds(read.animation->duration) + ", so nothing of it would ever show");
    // The member owns the animation from here on; the controller gets a raw pointer, so the
    // animation has to stay alive until Close has stopped it.
    animation_ = std::move(read.animation);
    // Decoding comes before the warnings, which judge a layer by the picture or GIF frames it
    // ended up with.
    animation_->DecodeMediaNow();
    WarnAboutUnreadMedia(*animation_, err);
    PreviewController::ShowDecoy(animation_.get(), false, false, false);
    // Whether the stage took the animation is read from IsOpen. On this refusal animation_ is
    // still set, so Close has something to stop.
    if (!PreviewController::IsOpen()) return Refuse(err, kUnreadable, "the scene has no preview stage");
    const char* kind = animation_->type == CHANNELTYPE::BANNER ? "banner" : "icon";
    engine::Log::Info(std::string("Previewing the ") + kind + " \"" + animation_->name.value_or("") +
                      "\" of " + package.string());
    return kRan;
}

void PreviewCommand::Close() {
    if (!animation_) return;
    animation_->Stop();
    animation_.reset();
}

}  // namespace quilby
