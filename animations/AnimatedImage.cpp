#include "animations/AnimatedImage.h"

#include <algorithm>
#include <chrono>
#include <fstream>
#include <sstream>
#include <system_error>

#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"

namespace quilby {
namespace {

std::filesystem::path FreshCloneFolder(const std::filesystem::path& serializeFolder) {
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    const auto stamp = std::chrono::duration_cast<std::chrono::milliseconds>(now).count();
    const std::filesystem::path folder =
        serializeFolder / AnimatedImage::kCloneFolder / std::to_string(stamp);
    std::error_code error;
    std::filesystem::remove_all(folder, error);
    std::filesystem::create_directories(folder, error);
    if (error)
        engine::Log::Error("Unable to make the clone folder " + folder.string() + ": " + error.message());
    return folder;
}

bool WriteText(const std::filesystem::path& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    return static_cast<bool>(file.flush());
}

std::optional<std::string> ReadText(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    if (!file) return std::nullopt;
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

}  // namespace

AnimatedImage::~AnimatedImage() = default;

void AnimatedImage::Destroy() {
    isActive = false;
    for (auto& animation : animationList) animation->Stop();
    for (const auto& holder : holders)
        if (engine::Node* node = holder.Get()) engine::Destroy(node);
    holders.clear();
}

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
    animationList.erase(found);
    return true;
}

void AnimatedImage::Reset() {
    initialLocalPosition = {0, 0, 0};
    initialLocalRotation = {0, 0, 0};
    initialLocalScale = {1, 1, 1};
    layer = 0;
    startTime = 0;
    endTime = -1;
    playbackSpeed = 1;
    initialColor = {1, 1, 1, 1};
    animationList.clear();
}

std::string AnimatedImage::GetFileName() const {
    if (isGif || isVideo) return std::filesystem::path(videoPath).filename().string();
    return imageName.value_or("");
}

std::string AnimatedImage::DocumentName() const {
    return channelAnimation ? channelAnimation->name.value_or("") : "";
}

std::unique_ptr<AnimatedImage> AnimatedImage::DeepClone(const std::filesystem::path& serializeFolder) const {
    const std::filesystem::path file = FreshCloneFolder(serializeFolder) / kCloneFileName;

    engine::Log::Info("Deep cloning " + DocumentName() + ": Serializing...");
    const auto text = SerializeAnimatedImage(*this);
    if (text && !WriteText(file, *text)) engine::Log::Error("Unable to write " + file.string());

    engine::Log::Info("Deep cloning " + DocumentName() + ": Deserializing...");
    const auto storedText = ReadText(file);
    if (!storedText) {
        engine::Log::Error("Unable to read " + file.string());
        return nullptr;
    }
    std::unique_ptr<AnimatedImage> copy = DeserializeAnimatedImage(*storedText);
    if (!copy) return nullptr;

    copy->decompPath = decompPath;
    copy->finishedLoading = finishedLoading;
    copy->videoPath = videoPath;
    if (image) copy->image = image->Copy();
    return copy;
}

}  // namespace quilby
