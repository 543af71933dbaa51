#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "animations/AnimatedImage.h"
#include "animations/AnimationBasicInfo.h"
#include "animations/ChannelType.h"
#include "animations/DateTime.h"
#include "animations/OnlineInfo.h"
#include "engine/core/Ref.h"

namespace quilby {

class Channel;

// An animation document: an icon that loops on a tile or a banner that plays when a channel opens.
// It owns its background and its layers, and keeps their back references to it.
class ChannelAnimation {
public:
    static constexpr float kDefaultDuration = 5;
    static constexpr float kIconStageSize = 1024;
    static constexpr float kBackgroundDepth = 1000;

    explicit ChannelAnimation(CHANNELTYPE type);
    ChannelAnimation(const ChannelAnimation&) = delete;
    ChannelAnimation& operator=(const ChannelAnimation&) = delete;

    // The size a document of this kind fills: the design space for a banner, a square for an icon.
    static glm::vec3 StageScale(CHANNELTYPE type);

    // The name typed in the editor while it waits for a save, else the stored name.
    std::string LatestName() const;
    // id = now, in Unix milliseconds (UTC).
    void CreateID();
    // A fresh white background layer that fills the stage, far behind every other layer.
    void SetupBackground();

    // Takes every layer and the background off the screen.
    void Stop();

    AnimatedImage& AddImage(std::unique_ptr<AnimatedImage> image);
    // False when the layer is not one of this document's.
    bool DeleteImage(const AnimatedImage* image);
    void ClearImages();
    // Every layer (the background aside) has finished loading its media.
    bool FinishedLoading() const;

    // What loading a stored document needs once the document is whole: back references to it, and the
    // background fitted to this screen's stage (whatever size it was stored with).
    void FixUpAfterReading();

    // The package this document came from or was last saved as, else the one it would be saved as.
    std::string GetImportedFileName() const;
    // kind_name_id.zip, e.g. banner_mygame_1709644029123.zip.
    std::string GetCurrentFileName() const;
    // The name made file-safe, lower case and without spaces.
    std::string GetValidFileName() const;
    AnimationBasicInfo GetBasicInfo() const;
    bool IsOnlineAnimation() const { return onlineInfo.has_value(); }

    const engine::Lifetime& GetLifetime() const { return lifetime_; }

    const CHANNELTYPE type;
    std::optional<std::string> name;
    // Not stored: the editor's pending name, and the package file name.
    std::string requestedNewName;
    std::string importedFileName;
    std::vector<std::unique_ptr<AnimatedImage>> images;
    std::unique_ptr<AnimatedImage> background;
    std::int64_t id = -1;
    DateTime lastEdited{};
    // Loop length of an icon, in seconds.
    float duration = kDefaultDuration;
    bool shouldLoopAudio = false;
    // Not stored here: a downloaded document's identity comes from its own file.
    std::optional<OnlineInfo> onlineInfo;
    // Loaded from the download folder for a preview.
    bool isTemp = false;
    // Not stored: the placed channels whose icon or banner this document is; the channels keep it.
    std::vector<Channel*> linkedChannels;

private:
    engine::Lifetime lifetime_;
};

}  // namespace quilby
