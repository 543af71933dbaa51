#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "animations/AnimationBasicInfo.h"
#include "animations/ChannelType.h"
#include "animations/OnlineInfo.h"
#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class CanvasGroup;
class Graphic;
class Node;
class RectTransform;
class Tween;
}  // namespace engine

namespace quilby {

class AppHandler;
class AppInfo;
class ArrowController;
class Channel;
class ChannelAnimation;

// The channels placed on the home grid and the cache of loaded animations. It owns both: a channel
// lives from SetupChannel to DeleteChannel, an animation from its load until it is dropped from the
// cache and no placed channel shows it any more. An animation is known by its package file name: "icon_..."
// in the icon list, anything else in the banner list; temporary previews carry "temp_" and are compared with
// every "temp_" removed. It also runs the open channel: the zoom from its tile into the banner, the change to
// the next or previous channel, closing back to the grid and starting the channel's app.
class ChannelController : public engine::ComponentOf<ChannelController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "ChannelController";
    static inline ChannelController* _instance = nullptr;
    static constexpr float kCoverAlpha = 0.75f;
    static constexpr float kCoverSeconds = 0.25f;
    static constexpr const char* kOpenDirectlyKey = "OpenDirectly";
    static constexpr glm::vec3 kDefaultChannelScale{0.428f, 0.183f, 1};
    static constexpr glm::vec3 kOpenChannelScale{0.18f, 0.18f, 1};
    static constexpr float kOpenTileWidth = 0.425f;
    static constexpr float kOpenDelay = 0.15f;
    static constexpr float kZoomSeconds = 0.55f;
    static constexpr float kOpenSettleSeconds = 0.45f;
    static constexpr float kOpenSoundDelay = 0.2f;
    static constexpr float kCloseSeconds = 0.5f;
    static constexpr float kStartFadeSeconds = 0.7f;
    static constexpr float kStartCoveredSeconds = 0.9f;
    static constexpr float kStartCloseSeconds = 0.1f;
    static constexpr float kStartLaunchDelay = 0.35f;
    static constexpr float kStartClearDelay = 0.25f;
    static constexpr float kStartClearSeconds = 0.1f;
    static constexpr float kChangedCameraDepth = -180;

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
    // Loads the package again and moves the channels whose animation has the same online identity to the
    // new copy; the other channels keep the old copy. Nothing when no copy of that name is cached.
    static void RefreshAnimation(const std::string& fileName, bool isTemp);
    // Keeps a previewed download for good: the temporary package moves into its folder, replacing an
    // installed one (whose channels then follow the new copy). Nothing when the file is missing, its
    // preview is not cached or the move fails; the installed package then stays as it was.
    static void ImportTempChannelAnimation(const std::string& animationId, CHANNELTYPE type);
    static void ImportTempChannelAnimation(const std::filesystem::path& path);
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

    // The tap on a tile: the channel's banner grows out of it (or, with "OpenDirectly", its app starts).
    // Refused during a transition, a page change or a popup.
    static void OpenChannel(AppHandler& appHandler);
    // The back button: zooms out to the grid. Only with a channel open and no transition.
    static void CloseChannel();
    // The start button: covers the screen, closes the channel and starts its app.
    static void StartChannel();
    // A channel arrow: the next (higher) or previous channel in reading order, wrapping around.
    static void ChangeChannel(bool higher);

    engine::Node* ChannelView() const { return channelView_.Get(); }
    engine::RectTransform* ChannelObjects() const { return channelObjects_.Get(); }
    engine::Graphic* BlackBackground() const { return blackBlackground_.Get(); }
    engine::CanvasGroup* ViewGroup() const { return canvasGroup_.Get(); }
    ArrowController* ChannelLeftArrow() const { return channelLeftArrow_.Get(); }
    ArrowController* ChannelRightArrow() const { return channelRightArrow_.Get(); }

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
    static ChannelController* Instance(const char* operation);
    static AnimationList& ListFor(const std::string& fileName);
    static void FadeCovers(float alpha);
    // Out of its list and off the screen; null when the cache does not hold it.
    static std::unique_ptr<ChannelAnimation> TakeFromCache(ChannelAnimation* animation);
    static void MoveChannelsToNewCopy(ChannelAnimation& fresh);
    static bool IsShownByAChannel(const ChannelAnimation& animation);
    static bool IsPlaced(const Channel* channel);
    static bool RefusesChannelAction();

    // Keeps a document dropped from the cache for as long as a channel shows it.
    void Retire(std::unique_ptr<ChannelAnimation> animation);
    void ReleaseUnshownRetired();
    void WireNavigation();
    void WireButtons();
    void PlaceChannelObjects(glm::vec2 worldCentre);
    void KeepTween(std::shared_ptr<engine::Tween> tween, bool inQuad);
    // Ends the view's running tweens at their end values.
    void FinishViewTweens();
    void ShowChannelArrows();
    void HideChannelArrows();
    engine::Routine OpenChannelRoutine(Channel* channel);
    engine::Routine PlayOpenSoundsRoutine();
    engine::Routine CloseChannelRoutine(float duration, bool leaveSound);
    engine::Routine StartChannelRoutine();

    std::unique_ptr<State> state_;
    engine::Ref<engine::Node> channelView_;
    engine::Ref<engine::RectTransform> channelObjects_;
    engine::Ref<engine::Graphic> blackBlackground_;
    engine::Ref<engine::CanvasGroup> canvasGroup_;
    engine::Ref<ArrowController> channelLeftArrow_;
    engine::Ref<ArrowController> channelRightArrow_;
    engine::Ref<engine::Button> startButton_;
    engine::Ref<engine::Button> backButton_;
    bool changeBorderColor_ = false;
    glm::vec3 defaultChannelScale_ = kDefaultChannelScale;
};

}  // namespace quilby
