#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animations/ChannelType.h"
#include "engine/core/Behaviour.h"

namespace quilby {

class AppHandler;
class Channel;
class ChannelAnimation;

// The channels placed on the home grid and the cache of loaded animations. It owns both: a channel
// lives from SetupChannel to DeleteChannel, an animation from its load until it is dropped from the
// cache. An animation is known by its package file name: "icon_..." in the icon list, anything else in
// the banner list; temporary previews carry "temp_" and are compared with every "temp_" removed.
class ChannelController : public engine::ComponentOf<ChannelController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "ChannelController";
    static inline ChannelController* _instance = nullptr;
    static constexpr float kCoverAlpha = 0.75f;
    static constexpr float kCoverSeconds = 0.25f;

    using AnimationList = std::vector<std::unique_ptr<ChannelAnimation>>;

    // The cached animation of that name, else (with includeTemp) a temporary one loaded from the
    // download folder, else (with includeFiles) a saved one loaded from its folder. Null for an empty
    // name or a package that cannot be loaded. Runs on the loading worker during start-up, while the main
    // thread leaves the cache alone.
    static ChannelAnimation* GetOrLoadChannelAnimation(const std::string& fileName, bool includeFiles,
                                                       bool includeTemp);
    static ChannelAnimation* GetLoadedChannelAnimation(const std::string& fileName);
    static ChannelAnimation* GetTempChannelAnimation(const std::string& fileName);
    static ChannelAnimation* GetAnimationInList(const AnimationList& list, const std::string& fileName,
                                                bool isTemp);
    // Reads the package and caches the document; null when it cannot be read.
    static ChannelAnimation* LoadChannelAnimation(const std::string& fileName, bool isTemp);
    // Caches a document made elsewhere.
    static ChannelAnimation* LoadChannelAnimation(std::unique_ptr<ChannelAnimation> animation);
    // A temporary document joins the previews; a saved one its kind's list, kept sorted by name.
    static ChannelAnimation* AddAnimationToList(std::unique_ptr<ChannelAnimation> animation);
    // The cache's list of one kind, sorted by name.
    static const AnimationList& LoadedAnimations(CHANNELTYPE type);
    static const AnimationList& TempAnimations();

    // Places the channel: it joins the placed channels and the grid gets its tile. Refused (logged, null)
    // when another channel holds the same cell; the record is then dropped and its file stays.
    static Channel* SetupChannel(std::unique_ptr<Channel> channel);
    static const std::vector<std::unique_ptr<Channel>>& LoadedChannels();
    static Channel* FindChannel(int grid, int channelX, int channelY);
    // Unlinks the channel, deletes its file and drops the record. The caller has removed its tile.
    static void DeleteChannel(Channel& channel);
    // The long press on a free cell: asks whether to add a channel there.
    static void OnHoldEmptyChannel(int gridNumber, int x, int y);
    static int GetMaxChannelX() { return 1; }
    static int GetMaxChannelY();
    // Darkens every placed tile while a channel is lifted, and lightens them again.
    static void CoverChannels();
    static void UncoverChannels();
    // Takes every placed channel's icon off its tile, so that playback builds it again.
    static void RefreshIconAnimations();
    // The open channel; null on the home grid.
    static Channel* CurrentChannel();

    ChannelController();
    // A copy of the controller starts with nothing placed and nothing cached.
    ChannelController(const ChannelController& other);
    ~ChannelController() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct State;
    static ChannelController* Instance(const char* operation);
    static AnimationList& ListFor(const std::string& fileName);
    static void FadeCovers(float alpha);

    std::unique_ptr<State> state_;
};

}  // namespace quilby
