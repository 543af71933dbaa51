/*
 * Holds an animation document together from creation or loading, through playback, to saving.
 * Loading notes where the layers' media and the sound lie and restores the back references; the
 * first Update then asks DocumentMedia for the decoding and shows nothing until that is done. The
 * editor's changes go straight into the fields, except a new name, which waits in requestedNewName
 * until Save. Save relies on a strict order: write the package, rewrite the linked channels, then
 * remove the old package.
 */
#include "animations/ChannelAnimation.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <system_error>

#include "animations/AnimationController.h"
#include "animations/LowerCase.h"
#include "animations/OptionOf.h"
#include "animations/StaticUtils.h"
#include "channels/Channel.h"
#include "channels/SaveManager.h"
#include "engine/core/Log.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Texture.h"
#include "launcher/AudioController.h"
#include "launcher/CameraController.h"

namespace quilby {
namespace {

constexpr int kBackgroundTextureSize = 2;
constexpr const char* kAudioStem = "audio";
// The sound file a package may hold, the first found winning.
constexpr std::array<const char*, 4> kAudioExtensions = {".wav", ".bin", ".mp3", ".ogg"};

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

}  // namespace

// DocumentMedia keeps a reference to this document, which is why the document can be neither
// copied nor moved.
ChannelAnimation::ChannelAnimation(CHANNELTYPE channelType)
    : type(channelType), media_(std::make_unique<DocumentMedia>(*this)) {}

glm::vec3 ChannelAnimation::StageScale(CHANNELTYPE type) {
    if (type == CHANNELTYPE::BANNER) {
        return {CameraController::GetFixedWidth(), CameraController::GetFixedHeight(), 1};
    }
    return {kIconStageSize, kIconStageSize, 1};
}

std::string ChannelAnimation::LatestName() const {
    return requestedNewName.empty() ? name.value_or("") : requestedNewName;
}

// Two documents made within the same millisecond get the same id; their package names then differ
// only by kind and name.
void ChannelAnimation::CreateID() {
    const auto now = std::chrono::system_clock::now();
    id = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

// The texture is a tiny white square that the scale stretches over the stage, so the picture costs
// almost no memory whatever the screen size.
void ChannelAnimation::SetupBackground() {
    background = std::make_unique<AnimatedImage>();
    background->channelAnimation = this;
    background->layer = AnimatedImage::kBackgroundLayer;
    background->initialLocalPosition = {0, 0, kBackgroundDepth};
    background->imageName = AnimatedImage::kBackgroundName;
    background->image = engine::Texture::Solid(kBackgroundTextureSize, kBackgroundTextureSize, glm::vec4(1));
    background->initialLocalScale = StageScale(type);
}

AnimatedImage& ChannelAnimation::AddImage(std::unique_ptr<AnimatedImage> image) {
    image->channelAnimation = this;
    images.push_back(std::move(image));
    return *images.back();
}

bool ChannelAnimation::DeleteImage(const AnimatedImage* image) {
    const auto found =
        std::find_if(images.begin(), images.end(),
                     [image](const std::unique_ptr<AnimatedImage>& own) { return own.get() == image; });
    // Destroy comes before the erase, which frees the layer, and the caller's pointer dangles
    // after that.
    if (found == images.end()) return false;
    (*found)->Destroy();
    images.erase(found);
    return true;
}

void ChannelAnimation::ClearImages() {
    for (auto& image : images) image->Destroy();
    images.clear();
}

void ChannelAnimation::RunFirstSetup() {
    name = "New " + std::string(ChannelTypeName(type));
    CreateID();
    lastEdited = DateTimeNow();
    SetupBackground();
}

// An icon's time is the clock wrapped at a whole number of its loops, taken in double so that it stays
// as fine as at the start however long the clock has run.
float ChannelAnimation::GetTimelineTime() const {
    if (type == CHANNELTYPE::BANNER) return static_cast<float>(AnimationController::ChannelTimer());
    const double clock = AnimationController::IsOnPreviewStage(*this) ? AnimationController::ChannelTimer()
                                                                      : AnimationController::GlobalTimer();
    // Written as !(duration > 0) so that a NaN duration is refused along with zero and negative
    // ones. Past this check a clock of 12.5 with a loop of 5 seconds gives 2.5.
    if (clock < 0 || !(duration > 0)) return -1;
    // A wrapped time just short of the loop's length may round up to it as a float.
    const auto time = static_cast<float>(std::fmod(clock, static_cast<double>(duration)));
    return time < duration ? time : 0;
}

void ChannelAnimation::Update() {
    // Asked on each frame, since this call both starts the decoding and tells when it is over.
    if (!RequestMedia()) return;
    // Marks the decoded media as in use in the texture cache, or puts it back there if the cache
    // no longer holds it.
    media_->Touch();
    for (auto& image : images) image->Update();
    if (background) background->Update();
}

void ChannelAnimation::Stop() {
    // A sound owed by PlayAudio is dropped here; otherwise a decode that ends after the stop could
    // still start it.
    media_->ForgetOwedSound();
    for (auto& image : images) image->Destroy();
    if (background) background->Destroy();
}

void ChannelAnimation::Pause() {
    for (auto& image : images) image->Pause();
}

void ChannelAnimation::Resume() {
    for (auto& image : images) image->Resume();
}

void ChannelAnimation::PlayAudio() const {
    // A path without a clip is a sound not decoded yet. Once the clip is installed, DocumentMedia
    // calls PlayAudio again, provided this document is still the current one and playback is not
    // paused.
    if (!audioClip && !audioPath.empty()) media_->OweSound();
    AudioController::PlayMainAudio(audioClip, shouldLoopAudio);
}

void ChannelAnimation::SetupImages(const std::filesystem::path& extracted) {
    for (auto& image : images) image->SetupImage(extracted);
}

void ChannelAnimation::PrepareImages(const std::filesystem::path& extracted) {
    for (auto& image : images) image->PrepareImage(extracted);
}

bool ChannelAnimation::RequestMedia() {
    return media_->Request();
}

// Covers the layers alone: a sound that is still missing keeps waiting for RequestMedia.
void ChannelAnimation::DecodeMediaNow() {
    media_->DecodeNow();
}

std::optional<std::filesystem::path> ChannelAnimation::FindAudioName(const std::filesystem::path& extracted) {
    for (const char* extension : kAudioExtensions) {
        std::filesystem::path candidate = extracted / (std::string(kAudioStem) + extension);
        // With an error code the check does not throw, and a path that cannot be examined counts
        // as absent.
        std::error_code ignored;
        if (std::filesystem::is_regular_file(candidate, ignored)) return candidate;
    }
    return std::nullopt;
}

// The clip itself is decoded with the rest of the document's media, when the document is first needed.
void ChannelAnimation::FindAudio(const std::filesystem::path& extracted) {
    if (const auto found = FindAudioName(extracted)) audioPath = found->string();
}

bool ChannelAnimation::SaveImages(const std::filesystem::path& folder) const {
    return std::all_of(images.begin(), images.end(), [&folder](const std::unique_ptr<AnimatedImage>& image) {
        return image->SaveImage(folder);
    });
}

// While a clip is set, DocumentMedia does not decode the path; the path is still needed, as
// SaveAudio copies the file it names.
void ChannelAnimation::SetAudio(std::shared_ptr<engine::AudioClip> clip, const std::string& path) {
    audioClip = std::move(clip);
    audioPath = path;
}

// The path must go too, or the next RequestMedia would decode the sound again and SaveAudio would
// still copy it.
void ChannelAnimation::ClearAudio() {
    audioClip = nullptr;
    audioPath.clear();
}

bool ChannelAnimation::SaveAudio(const std::filesystem::path& folder) const {
    // A document without a sound has nothing to copy, which counts as success.
    if (audioPath.empty()) return true;
    const std::filesystem::path source(audioPath);
    // Loading looks for the extensions in lower case.
    const std::filesystem::path target =
        folder / (kAudioStem + ToLowerInvariant(source.extension().string()));
    std::error_code error;
    std::filesystem::copy_file(source, target, std::filesystem::copy_options::overwrite_existing, error);
    if (!error) return true;
    engine::Log::Error("Could not copy the sound " + audioPath + " to " + target.string() + ": " +
                       error.message());
    return false;
}

bool ChannelAnimation::Save(bool asCopy) {
    engine::Log::Info("Saving!");
    // The package of the old name goes, but only once the one of the new name is written.
    const bool renamed = !asCopy && !requestedNewName.empty() && requestedNewName != name;
    // Read before anything changes: without an imported file name this is derived from the name,
    // which is replaced below.
    const std::string oldPackage = GetImportedFileName();
    const std::optional<std::string> oldName = name;
    const std::string oldImportedFileName = importedFileName;
    // A copy is a new package: the package this document came from must stay.
    if (asCopy) importedFileName.clear();
    // The time and the new name are set before the write, so that SaveChannelAnimation sees them.
    lastEdited = DateTimeNow();
    if (!requestedNewName.empty()) name = requestedNewName;
    // A failed save keeps the rename asked for, so that a retry still removes the old package.
    if (!SaveManager::SaveChannelAnimation(*this)) {
        name = oldName;
        importedFileName = oldImportedFileName;
        return false;
    }
    requestedNewName.clear();
    // Computed again because the name may have changed; the channels saved next must find the new
    // file name here.
    importedFileName = GetCurrentFileName();
    // The channels name the new package before the old one goes, so that a crash in between leaves
    // every channel naming a package that exists; one that could not be rewritten keeps the old package.
    bool channelsRenamed = true;
    if (!asCopy) {
        // Save stands first in the && so that one failing channel does not keep the others from
        // being saved.
        for (const Channel* channel : LiveLinkedChannels())
            channelsRenamed = channel->Save() && channelsRenamed;
    }
    // Names that differ only in case or spaces, such as "My Game" and "mygame", lead to the same
    // file name; deleting the old package would then delete the one just written.
    if (renamed && oldPackage != importedFileName) {
        if (channelsRenamed)
            SaveManager::DeleteChannelAnimationFile(oldPackage);
        else
            engine::Log::Warning("Keeping the package " + oldPackage + ": a channel still names it");
    }
    return true;
}

std::vector<Channel*> ChannelAnimation::LiveLinkedChannels() const {
    std::vector<Channel*> live;
    for (const engine::Ref<Channel>& linked : linkedChannels)
        if (Channel* channel = linked.Get()) live.push_back(channel);
    return live;
}

// True for a document without layers, so such a document waits for its sound at most.
bool ChannelAnimation::FinishedLoading() const {
    return std::all_of(images.begin(), images.end(),
                       [](const std::unique_ptr<AnimatedImage>& image) { return image->finishedLoading; });
}

void ChannelAnimation::FixUpAfterReading() {
    for (auto& image : images) image->channelAnimation = this;
    if (!background) return;
    background->channelAnimation = this;
    background->initialLocalScale = StageScale(type);
}

// Once the document has been loaded from a package or saved, a name changed since does not alter
// this result.
std::string ChannelAnimation::GetImportedFileName() const {
    return importedFileName.empty() ? GetCurrentFileName() : importedFileName;
}

// Built from the stored name, not the requested one, so a name being typed does not move the
// package. The id keeps documents of the same kind and name apart.
std::string ChannelAnimation::GetCurrentFileName() const {
    return ToLowerInvariant(ChannelTypeName(type)) + "_" + GetValidFileName() + "_" + std::to_string(id) +
           ".zip";
}

// Spaces are removed last, so that those SanitizeString leaves or puts in go as well.
std::string ChannelAnimation::GetValidFileName() const {
    return WithoutSpaces(ToLowerInvariant(StaticUtils::SanitizeString(name.value_or(""))));
}

// Passes importedFileName as it is, without the fallback of GetImportedFileName: it is empty while
// the document has no package.
AnimationBasicInfo ChannelAnimation::GetBasicInfo() const {
    return {name.value_or(""), importedFileName, lastEdited, IsOnlineAnimation()};
}

OptionList ChannelAnimation::GetOptions() {
    OptionList options;
    // Edits requestedNewName and leaves name alone, because Save compares the two to detect a
    // rename and derives the old package from name.
    options.push_back(BoundOption<std::string>(
        *this, "editor.title.animname", std::nullopt,
        [](const ChannelAnimation& document) { return document.LatestName(); },
        [](ChannelAnimation& document, std::string value) { document.requestedNewName = std::move(value); }));
    // A banner gets no such option because its timeline does not wrap at duration.
    if (type == CHANNELTYPE::ICON)
        options.push_back(FieldOption(*this, "editor.title.loopduration", duration));
    options.push_back(BoundOption<glm::vec4>(
        *this, "editor.title.bgcolor", std::nullopt,
        [](const ChannelAnimation& document) {
            // Without a background the colour reads as white, and a colour set below is dropped.
            return document.background ? document.background->initialColor : glm::vec4(1);
        },
        [](ChannelAnimation& document, glm::vec4 value) {
            if (document.background) document.background->initialColor = value;
        }));
    if (type == CHANNELTYPE::BANNER)
        options.push_back(FieldOption(*this, "editor.title.loopaudio", shouldLoopAudio));
    return options;
}

}  // namespace quilby
