#include "animations/ChannelAnimation.h"

#include <algorithm>
#include <chrono>

#include "animations/LowerCase.h"
#include "engine/media/Texture.h"
#include "launcher/CameraController.h"
#include "launcher/FileSafeName.h"

namespace quilby {
namespace {

constexpr int kBackgroundTextureSize = 2;

std::string WithoutSpaces(std::string text) {
    std::erase(text, ' ');
    return text;
}

}  // namespace

ChannelAnimation::ChannelAnimation(CHANNELTYPE channelType) : type(channelType) {}

glm::vec3 ChannelAnimation::StageScale(CHANNELTYPE type) {
    if (type == CHANNELTYPE::BANNER) {
        return {CameraController::GetFixedWidth(), CameraController::GetFixedHeight(), 1};
    }
    return {kIconStageSize, kIconStageSize, 1};
}

std::string ChannelAnimation::LatestName() const {
    return requestedNewName.empty() ? name.value_or("") : requestedNewName;
}

void ChannelAnimation::CreateID() {
    const auto now = std::chrono::system_clock::now();
    id = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
}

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
    if (found == images.end()) return false;
    (*found)->Destroy();
    images.erase(found);
    return true;
}

void ChannelAnimation::ClearImages() {
    for (auto& image : images) image->Destroy();
    images.clear();
}

void ChannelAnimation::Stop() {
    for (auto& image : images) image->Destroy();
    if (background) background->Destroy();
}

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

std::string ChannelAnimation::GetImportedFileName() const {
    return importedFileName.empty() ? GetCurrentFileName() : importedFileName;
}

std::string ChannelAnimation::GetCurrentFileName() const {
    return ToLowerInvariant(ChannelTypeName(type)) + "_" + GetValidFileName() + "_" + std::to_string(id) +
           ".zip";
}

std::string ChannelAnimation::GetValidFileName() const {
    return WithoutSpaces(ToLowerInvariant(MakeFileSafe(name.value_or(""))));
}

AnimationBasicInfo ChannelAnimation::GetBasicInfo() const {
    return {name.value_or(""), importedFileName, lastEdited, IsOnlineAnimation()};
}

}  // namespace quilby
