#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "animations/AnimationBasicInfo.h"
#include "animations/ChannelType.h"
#include "animations/OnlineInfo.h"
#include "channels/ChannelView.h"
#include "engine/core/Behaviour.h"

namespace engine {
template <class T>
class Task;
}  // namespace engine

namespace quilby {

class AppHandler;
class AppInfo;
class Channel;
class ChannelAnimation;

// The channels placed on the home grid and the cache of loaded animations. It owns both: a channel
// lives from SetupChannel to DeleteChannel, an animation from its load until it is dropped from the
// cache and no placed channel shows it any more. An animation is known by its package file name: "icon_..."
// in the icon list, anything else in the banner list; temporary previews carry "temp_" and are compared with
// every "temp_" removed. Its ChannelView runs the open channel; PackageFiles reads the packages on disk.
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

    // Stops the animation and drops it from the cache; the channels that show it keep it (the pointer is
    // dangling once none does). With deleteFile its package goes too, and the channels that showed it
    // lose it; their files still name it, so a later load finds nothing.
    static void DeleteChannelAnimation(ChannelAnimation* animation, bool deleteFile);
    // Reads the package again on the worker pool (its media decoded there too when the cached copy's is in,
    // so that the channels change without a gap) while the channels keep showing the cached copy; then, on
    // the main thread, the new copy takes the cached one's place and the channels whose animation has the
    // same online identity move to it (the others keep the old copy). True once the new copy is in; false
    // when no copy of that name is cached, or (logged) when the package cannot be read: the cached copy
    // then stays, in the cache and on its channels. Reloads of one name run one after another.
    static engine::Task<bool> RefreshAnimation(std::string fileName, bool isTemp);
    // Keeps a previewed download for good: the temporary package moves into its folder. Over an installed
    // package, the installed copy's channels follow once the package is read again (RefreshAnimation), when
    // the task ends; otherwise the preview itself is cached as installed and the task is done at once.
    // Nothing when the file is missing, its preview is not cached or the move fails; the installed package
    // then stays as it was.
    static engine::Task<void> ImportTempChannelAnimation(std::string animationId, CHANNELTYPE type);
    static engine::Task<void> ImportTempChannelAnimation(std::filesystem::path path);
    // Every package of the type's folder brought into the cache; the cache's list of that kind.
    static const AnimationList& GetAllChannelAnimations(CHANNELTYPE type);
    // The icons and banners of the placed channels, each once, in channel order, icon before banner.
    static std::vector<ChannelAnimation*> GetUsedChannelAnimations();
    // One summary per package of the type's folder, in file name order, skipping unreadable ones.
    static std::vector<AnimationBasicInfo> GetAllChannelInfo(CHANNELTYPE type);
    // A cached document's own summary, else one read from the package's "animation.json" alone.
    static std::optional<AnimationBasicInfo> GetAnimationBasicInfo(const std::string& fileName);
    // The online identities of the installed icons, then banners, skipping packages without one.
    static std::vector<OnlineInfo> GetAllOnlineInfos();
    // A cached preview's identity (with includeTemp), else a cached installed one's (with includeFiles),
    // else the package's "onlineinfo.json". A cached document's answer stands, even when it has none.
    static std::optional<OnlineInfo> GetOnlineInfo(const std::string& fileName, bool includeFiles,
                                                   bool includeTemp);

    // Places the channel: it joins the placed channels and the grid gets its tile. Refused (logged, null)
    // when another channel holds the same cell; the record is then dropped and its file stays.
    static Channel* SetupChannel(std::unique_ptr<Channel> channel);
    static const std::vector<std::unique_ptr<Channel>>& LoadedChannels();
    static Channel* FindChannel(int grid, int channelX, int channelY);
    // One of the placed channels.
    static bool IsPlaced(const Channel* channel);
    // Makes the channel, links it to the animations given, saves its file and places it. Null when the
    // cell is taken (the file stays, as for any refused channel).
    static Channel* CreateNewChannel(std::shared_ptr<AppInfo> appInfo, ChannelAnimation* iconAnimation,
                                     ChannelAnimation* bannerAnimation, int grid, int x, int y);
    // The first channel other than the open one in reading order (page, row, column) from that cell on,
    // or back from it. Rows past GetMaxChannelY() are never reached.
    static Channel* FindNextChannel(int initialGrid, int channelX, int channelY);
    static Channel* FindPreviousChannel(int initialGrid, int channelX, int channelY);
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

    // The open channel's view (see ChannelView): opening from a tile, closing, starting, changing.
    static void OpenChannel(AppHandler& appHandler);
    static void CloseChannel();
    static void StartChannel();
    static void ChangeChannel(bool higher);

    const ChannelView& View() const { return view_; }

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

    ChannelController();
    // A copy of the controller starts with nothing placed and nothing cached.
    ChannelController(const ChannelController& other);
    ~ChannelController() override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    struct State;
    struct ReloadTurn;
    static ChannelController* Instance(const char* operation);
    static void FadeCovers(float alpha);
    // Out of its list and off the screen; null when the cache does not hold it.
    static std::unique_ptr<ChannelAnimation> TakeFromCache(ChannelAnimation* animation);
    static void MoveChannelsToNewCopy(ChannelAnimation& fresh);
    // The cached copy a reload replaces: a preview's with isTemp, else an installed one's.
    static ChannelAnimation* FindCopyToReload(const std::string& fileName, bool isTemp);
    // Puts a copy read again in the place of the cached one, on the main thread.
    static void SwapInReloaded(ChannelAnimation& current, std::unique_ptr<ChannelAnimation> fresh);
    static bool IsShownByAChannel(const ChannelAnimation& animation);

    // Keeps a document dropped from the cache for as long as a channel shows it.
    void Retire(std::unique_ptr<ChannelAnimation> animation);
    void ReleaseUnshownRetired();

    std::unique_ptr<State> state_;
    ChannelView view_;
};

}  // namespace quilby
