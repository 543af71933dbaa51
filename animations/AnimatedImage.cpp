/*
 * Loads a layer's media and puts the layer on screen and off again as document time passes. Media
 * is decoded at once by SetupImage, SetStillPicture and SetGif, or only remembered by
 * PrepareImage, filled in later by ApplyDecoded and let go again by DropDecodedMedia. Update
 * compares the document's time with the layer's window; Summon then makes one display object per
 * container and ShowContent fills it. The effects and the GIF and video stepping all work on the
 * same list, holders, so Destroy stops the effects before it releases that list.
 */
#include "animations/AnimatedImage.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <fstream>
#include <system_error>

#include "animations/AnimationController.h"
#include "animations/AnimationHolder.h"
#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "animations/FadeInAnimation.h"
#include "animations/OptionOf.h"
#include "channels/AppHandler.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/SaveMedia.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/GifCanvas.h"
#include "engine/media/GifDecoder.h"
#include "engine/media/Texture.h"
#include "engine/media/VideoDecoder.h"
#include "engine/playback/VideoPlayer.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace quilby {
namespace {

// GIFs that ask for no delay (or one hundredth) play at ten frames a second, as browsers show them.
constexpr int kShortestGifDelayHundredths = 1;
constexpr float kShortGifDelay = 0.1f;

float GifDelaySeconds(float decodedSeconds) {
    const long hundredths = std::lround(decodedSeconds * 100.0f);
    return hundredths <= kShortestGifDelayHundredths ? kShortGifDelay
                                                     : static_cast<float>(hundredths) * 10 / 1000;
}

// Null both when the reference yields no node and when the node has no AnimationHolder, so callers
// need a single test.
AnimationHolder* HolderOf(const engine::Ref<engine::Node>& holder) {
    engine::Node* node = holder.Get();
    return node ? node->GetComponent<AnimationHolder>() : nullptr;
}

// The app icon an icon layer shows in this container: the tile's channel's, else the open channel's.
std::shared_ptr<engine::Texture> AppIconFor(const engine::Node& container) {
    // A tile above the container decides first. Without one, a document on the preview stage gets
    // the default icon, and only then does the open channel count.
    const AppHandler* tile = container.GetComponentInParent<AppHandler>();
    if (!tile && AnimationController::PreviewStageAnimation())
        return AnimationController::IconDefaultTexture();
    const Channel* channel = tile ? tile->GetChannel() : ChannelController::CurrentChannel();
    return channel ? channel->info->Icon() : nullptr;
}

// The folder is named after the milliseconds since the epoch, and whatever already has that name
// is removed, so no old clone file can be read back. The path is returned even when the folder
// could not be made; writing the file then fails and is logged by DeepClone.
std::filesystem::path FreshCloneFolder(const std::filesystem::path& serializeFolder) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    std::filesystem::path folder = serializeFolder / AnimatedImage::kCloneFolder / std::to_string(stamp);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    // create_directories sets the error code anew, so this reports the creation and not the
    // removal before it.
    if (error)
        engine::Log::Error("Unable to make the clone folder " + folder.string() + ": " + error.message());
    return folder;
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    // The flush comes before the test because a write may fail only when the buffer reaches the
    // file. A file that did not open gives false here too.
    return static_cast<bool>(file.flush());
}

}  // namespace

// The display objects point back at the layer: they go with it.
AnimatedImage::~AnimatedImage() {
    ReleaseHolders();
}

// A display object lives on to the end of the frame and its video player may still call back, after the
// layer itself may be gone: it forgets the layer first.
void AnimatedImage::ReleaseHolders() {
    for (const auto& holder : holders) {
        if (AnimationHolder* own = HolderOf(holder)) own->animationInfo = nullptr;
        if (engine::Node* node = holder.Get()) engine::Destroy(node);
    }
    holders.clear();
}

void AnimatedImage::SetupImage(const std::filesystem::path& extracted) {
    decompPath = extracted.string();
    // An icon layer takes its picture from the channel when it is shown, and a layer without
    // imageName names no file, so neither has anything to wait for.
    if (isIcon || !imageName) {
        finishedLoading = true;
        return;
    }
    const std::filesystem::path media = extracted / *imageName;
    // LoadGif reads videoPath, so the path has to be set before it is called.
    if (isVideo || isGif) videoPath = media.string();
    if (isGif) LoadGif();
    if (!isVideo && !isGif) {
        // Texture::Load has logged why a picture cannot be read; its file is still saved back as it is.
        image = engine::Texture::Load(media);
        if (!image) image = AnimationController::MissingDefaultTexture();
        picturePath = media.string();
        pictureAsRead = image;
    }
    finishedLoading = true;
}

void AnimatedImage::PrepareImage(const std::filesystem::path& extracted) {
    decompPath = extracted.string();
    // Set up front because all the ways out but one leave nothing to decode; only a successful
    // LayerMedia::Read below turns it back to false.
    finishedLoading = true;
    if (isIcon || !imageName || isVideo) {
        if (isVideo && imageName) videoPath = (extracted / *imageName).string();
        return;
    }
    const std::filesystem::path media = extracted / *imageName;
    if (isGif) {
        videoPath = media.string();
    } else {
        picturePath = media.string();
    }
    mediaSource = LayerMedia::Read(media.string(), isGif ? LayerMedia::Kind::Gif : LayerMedia::Kind::Picture);
    if (mediaSource) {
        // Together with mediaSource this makes NeedsDecode true until ApplyDecoded runs.
        finishedLoading = false;
        return;
    }
    engine::Log::Error("Could not read the media file " + media.string());
    // Only a still picture gets the placeholder. A GIF without frames is left alone by
    // ShowContent.
    if (!isGif) {
        image = AnimationController::MissingDefaultTexture();
        pictureAsRead = image;
    }
}

void AnimatedImage::ApplyDecoded(LayerMedia::Decoded decoded) {
    if (isGif) {
        // A decode that gave no GIF becomes an animation without frames, so gifAnimation is not
        // null but HasGifFrames is still false.
        auto gif = decoded.gif ? decoded.gif : std::make_shared<const engine::GifAnimation>();
        gifFrameDelays.clear();
        for (const auto& frame : gif->frames) gifFrameDelays.push_back(GifDelaySeconds(frame.delay));
        gifAnimation = std::move(gif);
    } else {
        image = decoded.picture ? std::move(decoded.picture) : AnimationController::MissingDefaultTexture();
        // Marks the new texture as the file's own picture, placeholder included, so
        // IsPictureAsRead holds until the picture is replaced or its pixels change.
        pictureAsRead = image;
    }
    finishedLoading = true;
}

bool AnimatedImage::DropDecodedMedia() {
    // Without mediaSource the media could not be decoded again, and a layer still waiting for its
    // decode has nothing to give up.
    if (!mediaSource || !finishedLoading) return false;
    if (isGif) {
        // SetGif changes videoPath but leaves mediaSource alone, so differing paths mean the
        // frames came from another file.
        if (videoPath != mediaSource->path) return false;
        gifAnimation.reset();
        gifFrameDelays.clear();
    } else {
        // The same test for a picture set from another file, and also for one whose pixels were
        // edited: decoding the file again would lose the edit.
        if (picturePath != mediaSource->path || !IsPictureAsRead()) return false;
        image.reset();
        pictureAsRead.reset();
    }
    // NeedsDecode becomes true again, so the layer can go through ApplyDecoded once more.
    finishedLoading = false;
    return true;
}

// A GIF counts its indexed frames once, plus one canvas per display object and at least one while
// it is off screen. With 300 bytes of frames and a canvas of 100, three display objects give 600
// and none gives 400.
std::size_t AnimatedImage::DecodedBytes() const {
    if (isGif)
        return gifAnimation ? gifAnimation->IndexedBytes() +
                                  gifAnimation->CanvasBytes() * std::max<std::size_t>(1, holders.size())
                            : 0;
    // The placeholder is one texture shared by the layers that need it, so it is not charged to
    // this one.
    if (!image || image == AnimationController::MissingDefaultTexture()) return 0;
    return image->Pixels().size();
}

void AnimatedImage::LoadGif() {
    gifAnimation.reset();
    gifFrameDelays.clear();
    auto decoded = std::make_shared<engine::GifAnimation>(engine::GifDecoder::Load(videoPath));
    // A problem is logged but does not end the load: the frames that were read are still used
    // below.
    if (!decoded->problem.empty()) engine::Log::Error("Error while loading gif!\n" + decoded->problem);
    gifFrameDelays.reserve(decoded->frames.size());
    // Keeps one delay per frame in the same order, so an index into the frames also fits
    // gifFrameDelays.
    for (const auto& frame : decoded->frames) gifFrameDelays.push_back(GifDelaySeconds(frame.delay));
    gifAnimation = std::move(decoded);
    finishedLoading = true;
}

void AnimatedImage::SetStillPicture(std::shared_ptr<engine::Texture> texture, const std::string& sourcePath) {
    // Takes the old display objects away while the old media is still set. The next Update finds
    // the layer inactive and, inside its window, summons it with the new picture.
    if (isActive) Destroy();
    isGif = false;
    videoPath.clear();
    gifAnimation.reset();
    gifFrameDelays.clear();
    image = std::move(texture);
    picturePath = sourcePath;
    // With picturePath this makes the new picture count as read from sourcePath until its pixels
    // change.
    pictureAsRead = image;
    finishedLoading = true;
}

bool AnimatedImage::SetGif(const std::string& path) {
    if (isActive) Destroy();
    isGif = true;
    videoPath = path;
    image = nullptr;
    picturePath.clear();
    pictureAsRead.reset();
    // Needs videoPath from above; it also replaces the old frames and sets finishedLoading.
    LoadGif();
    return HasGifFrames();
}

void AnimatedImage::SetVideo(const std::string& path) {
    if (isActive) Destroy();
    videoPath = path;
    // The remembered size belongs to the previous file; clearing it makes VideoElementSize read
    // the new header.
    videoSize.reset();
    finishedLoading = true;
}

bool AnimatedImage::SaveImage(const std::filesystem::path& folder) const {
    return SaveLayerMedia(*this, folder);
}

std::shared_ptr<engine::Texture> AnimatedImage::GetThumbnail() const {
    if (isVideo) return AnimationController::VideoDefaultTexture();
    // A canvas made just for this call composes frame 0, so the canvases of display objects on
    // screen are not disturbed. A GIF without frames falls through to image.
    if (HasGifFrames()) return engine::GifCanvas(gifAnimation).Show(0);
    return image;
}

bool AnimatedImage::IsPictureAsRead() const {
    // An expired pictureAsRead locks to null and so matches only a null image. That is the state
    // DropDecodedMedia leaves, so a dropped picture still counts as the one from its file.
    if (picturePath.empty() || pictureAsRead.lock() != image) return false;
    // A real texture counts only while its pixel revision is 0; the first change to its pixels
    // ends the match.
    return !image || image == AnimationController::MissingDefaultTexture() || image->PixelRevision() == 0;
}

bool AnimatedImage::IsIconLayer() const {
    return channelAnimation && channelAnimation->type == CHANNELTYPE::ICON;
}

// A layer in no document gets -1, which IsInTime rejects, so it is never summoned by Update.
float AnimatedImage::GetTimelineTime() const {
    return channelAnimation ? channelAnimation->GetTimelineTime() : -1;
}

bool AnimatedImage::IsInTime() const {
    const float time = GetTimelineTime();
    // The start belongs to the window and the end does not: from 2 to 5, the layer is shown at 2
    // and gone at 5. With a negative end it stays from 2 onwards.
    return time >= 0 && time >= startTime && (endTime < 0 || time < endTime);
}

void AnimatedImage::Update() {
    if (!enabled) {
        if (isActive) Destroy();
        return;
    }
    const float time = GetTimelineTime();
    // Taken before the restart check below, so a layer destroyed there can be summoned again in
    // this same call.
    const bool inTime = IsInTime();
    // The icon loop has started again: the layer is built afresh.
    if (refreshAfterEnd && isActive && time < previousTime && IsIconLayer()) Destroy();
    if (!isActive && inTime) {
        Summon();
    } else if (isActive && !inTime) {
        Destroy();
    }
    if (isActive) {
        // Runs after Summon, so effects already act on the new display objects in the frame that
        // creates them.
        for (auto& animation : animationList) animation->Update(time, holders);
        StepHolders(time);
    }
    // Written last, because the restart check needs the time of the step before: a drop from 9.9
    // to 0.1 is how a new loop is noticed.
    previousTime = time;
}

void AnimatedImage::StepHolders(float time) {
    // At time 0 the GIF is not stepped and keeps what ShowContent put up.
    if (isGif && HasGifFrames() && time > 0) {
        for (const auto& holder : holders)
            if (AnimationHolder* own = HolderOf(holder)) own->UpdateGif();
    }
    if (isVideo) {
        for (const auto& holder : holders)
            if (AnimationHolder* own = HolderOf(holder)) own->UpdateVideo(time);
    }
}

void AnimatedImage::Summon() {
    // isActive stays false here, so Update tries again each frame in the window until a path is
    // set.
    if ((isGif || isVideo) && videoPath.empty()) return;
    // Set before the containers are known: a layer that has no place to show still counts as on,
    // and is not summoned again every frame.
    isActive = true;
    ReleaseHolders();
    const bool fadingIn = StartsFadingIn(GetTimelineTime());
    // The returned list is the controller's own scratch vector, which the next GetOrAddParents
    // call overwrites, so nothing called in this loop may ask for parents.
    for (engine::Node* container : AnimationController::GetOrAddParents(*this)) {
        engine::Node* node = AnimationController::MakeDisplayObject(container);
        if (!node) continue;
        holders.emplace_back(node);
        if (AnimationHolder* holder = node->GetComponent<AnimationHolder>()) {
            // The holder knows its layer before Setup and ShowContent run.
            holder->animationInfo = this;
            holder->Setup();
        }
        if (auto* rect = node->GetComponent<engine::RectTransform>()) {
            rect->SetLocalPosition(initialLocalPosition);
            rect->SetLocalScale(initialLocalScale);
            rect->SetLocalEulerAngles(initialLocalRotation);
        }
        ShowContent(*node);
        // A video shows nothing until its first picture.
        if (auto* raw = node->GetComponent<engine::RawImage>())
            raw->SetColor({glm::vec3(initialColor), fadingIn || isVideo ? 0.0f : initialColor.a});
    }
}

glm::vec2 AnimatedImage::VideoElementSize() {
    if (!videoSize) {
        const engine::MediaHeader header = engine::VideoDecoder::ReadHeader(videoPath);
        // A size of zero is remembered as well, so an unhelpful header is not read again at each
        // Summon; SetVideo clears it.
        videoSize = glm::ivec2(header.width, header.height);
    }
    if (videoSize->x <= 0 || videoSize->y <= 0) return {1, 1};
    return glm::vec2(*videoSize);
}

void AnimatedImage::ShowContent(engine::Node& node) {
    auto* raw = node.GetComponent<engine::RawImage>();
    auto* rect = node.GetComponent<engine::RectTransform>();
    AnimationHolder* holder = node.GetComponent<AnimationHolder>();
    // Without a graphic and a transform there is nothing to fill. The holder may be missing: only
    // videos and GIFs need it, and both check for it.
    if (!raw || !rect) return;
    if (isIcon) {
        // Without a tile or an open channel the template's own picture stays.
        if (auto icon = node.Parent() ? AppIconFor(*node.Parent()) : nullptr)
            raw->SetTexture(std::move(icon));
        rect->SetSizeDelta({AnimationController::kAppIconSize, AnimationController::kAppIconSize});
    } else if (isVideo) {
        rect->SetSizeDelta(VideoElementSize());
        if (engine::VideoPlayer* player = holder ? holder->video.Get() : nullptr) {
            player->SetPath(videoPath);
            // Freezing the last frame is done by not looping: the player runs to its end once.
            player->SetLooping(!freezeLastFrame);
        }
    } else if (isGif) {
        // The display object then keeps the picture and size its template gave it.
        if (!HasGifFrames() || !holder) return;
        holder->RefreshGif();
        rect->SetSizeDelta({gifAnimation->width, gifAnimation->height});
    } else if (image) {
        raw->SetTexture(image);
        rect->SetSizeDelta({image->DeclaredWidth(), image->DeclaredHeight()});
    }
}

bool AnimatedImage::StartsFadingIn(float time) const {
    // Includes the window's start on purpose. If layer and fade both begin at 2 and the layer is
    // summoned at exactly 2, Animation::IsInTime is still false, and the layer would flash at full
    // opacity for a frame.
    return std::any_of(animationList.begin(), animationList.end(),
                       [time](const std::unique_ptr<Animation>& effect) {
                           return dynamic_cast<const FadeInAnimation*>(effect.get()) &&
                                  effect->IsInWindowIncludingStart(time);
                       });
}

void AnimatedImage::Destroy() {
    isActive = false;
    // Comes before ReleaseHolders, so effects can undo their changes while the display objects are
    // still referenced.
    for (auto& animation : animationList) animation->Stop();
    ReleaseHolders();
}

void AnimatedImage::Pause() {
    for (auto& animation : animationList) animation->Pause();
    // Only videos run in a player that must be told. GIF frames are stepped from StepHolders.
    if (!isVideo) return;
    for (const auto& holder : holders)
        if (AnimationHolder* own = HolderOf(holder)) own->PauseVideo();
}

void AnimatedImage::Resume() {
    for (auto& animation : animationList) animation->Resume();
    if (!isVideo) return;
    for (const auto& holder : holders)
        if (AnimationHolder* own = HolderOf(holder)) own->ResumeVideo();
}

// The effect must not be null. The returned reference stays good when the list grows, since the
// vector moves only the pointers; it ends when the effect is removed.
Animation& AnimatedImage::AddAnimation(std::unique_ptr<Animation> animation) {
    animation->animInfo = this;
    animationList.push_back(std::move(animation));
    return *animationList.back();
}

bool AnimatedImage::DeleteAnimation(const Animation* animation) {
    const auto found =
        std::find_if(animationList.begin(), animationList.end(),
                     [animation](const std::unique_ptr<Animation>& own) { return own.get() == animation; });
    if (found == animationList.end()) return false;
    // What a running effect changed on the display objects ends with it.
    (*found)->Stop();
    // This destroys the effect, so the caller's pointer must not be used after a true result.
    animationList.erase(found);
    return true;
}

// Changes the stored values only; position, turn, scale, colour and layer number reach the screen
// at the next Summon.
void AnimatedImage::Reset() {
    initialLocalPosition = {0, 0, 0};
    initialLocalRotation = {0, 0, 0};
    initialLocalScale = {1, 1, 1};
    layer = 0;
    startTime = 0;
    endTime = -1;
    playbackSpeed = 1;
    initialColor = {1, 1, 1, 1};
    // clear alone would destroy running effects without giving StopEffect a chance to act.
    for (auto& animation : animationList) animation->Stop();
    animationList.clear();
}

std::string AnimatedImage::GetFileName() const {
    if (isGif || isVideo) return std::filesystem::path(videoPath).filename().string();
    return imageName.value_or("");
}

std::string AnimatedImage::DocumentName() const {
    return channelAnimation ? channelAnimation->name.value_or("") : "";
}

// Stored fields travel through the file and runtime fields are copied by hand below, so a new
// runtime field that a copy needs must be added here.
std::unique_ptr<AnimatedImage> AnimatedImage::DeepClone(const std::filesystem::path& serializeFolder) const {
    const std::filesystem::path file = FreshCloneFolder(serializeFolder) / kCloneFileName;

    engine::Log::Info("Deep cloning " + DocumentName() + ": Serializing...");
    const auto text = SerializeAnimatedImage(*this);
    // When serializing fails no file is written, and the read below then ends the clone with null.
    if (text && !WriteText(file, *text)) engine::Log::Error("Unable to write " + file.string());

    engine::Log::Info("Deep cloning " + DocumentName() + ": Deserializing...");
    const auto storedText = engine::ReadWholeFile(file);
    if (!storedText) {
        engine::Log::Error("Unable to read " + file.string());
        return nullptr;
    }
    std::unique_ptr<AnimatedImage> copy = DeserializeAnimatedImage(*storedText);
    if (!copy) return nullptr;

    copy->decompPath = decompPath;
    copy->finishedLoading = finishedLoading;
    copy->videoPath = videoPath;
    copy->videoSize = videoSize;
    // Copied with finishedLoading, so a layer still waiting for its decode gives a copy that waits
    // too.
    copy->mediaSource = mediaSource;
    if (NeedsDecode()) {
        // Not decoded yet: the copy decodes the same file when it is needed.
        if (!isGif) copy->picturePath = picturePath;
    } else if (image) {
        // The copy gets its own pixels, so editing one layer's picture leaves the other's alone.
        copy->image = image->Copy();
        // The copy shows the same file's picture, and saves that file too.
        if (IsPictureAsRead()) {
            copy->picturePath = picturePath;
            // Must point at the copy's texture: the original's would never match copy->image in
            // IsPictureAsRead.
            copy->pictureAsRead = copy->image;
        }
    } else if (isGif) {
        // The frames never change once read: the copy shares them.
        copy->gifAnimation = gifAnimation;
        copy->gifFrameDelays = gifFrameDelays;
    }
    return copy;
}

OptionList AnimatedImage::GetOptions() {
    OptionList options;
    options.push_back(FieldOption(*this, "editor.title.enabled", enabled));
    options.push_back(PlanarOption(*this, "editor.title.initpos", initialLocalPosition));
    options.push_back(PlanarOption(*this, "editor.title.initscale", initialLocalScale));
    // Shows and edits only the turn about z, the one that stays in the plane of the screen.
    options.push_back(BoundOption<float>(
        *this, "editor.title.initrot", std::nullopt,
        [](const AnimatedImage& edited) { return edited.initialLocalRotation.z; },
        [](AnimatedImage& edited, float value) {
            // Replaces the whole vector: entering 45 stores 0, 0, 45 and drops a turn about x or
            // y.
            edited.initialLocalRotation = {0, 0, value};
        }));
    // Offered just where Update heeds it, since the restart check there applies to icon layers
    // alone.
    if (channelAnimation && channelAnimation->type == CHANNELTYPE::ICON)
        options.push_back(FieldOption(*this, "editor.title.refreshafterend", refreshAfterEnd));
    if (isGif || isVideo) {
        options.push_back(FieldOption(*this, "editor.title.freezelastframe", freezeLastFrame));
        options.push_back(FieldOption(*this, "editor.title.speed", playbackSpeed));
    }
    options.push_back(FieldOption(*this, "editor.title.layer", layer));
    options.push_back(FieldOption(*this, "editor.title.initcolor", initialColor));
    options.push_back(FieldOption(*this, "editor.title.starttime", startTime));
    options.push_back(FieldOption(*this, "editor.title.endtime.full", endTime));
    return options;
}

}  // namespace quilby
