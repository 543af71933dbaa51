#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace engine {
class Behaviour;
class Button;
class CanvasGroup;
class CloneMap;
class Graphic;
class Node;
class PropertyReader;
class RectTransform;
class Tween;
}  // namespace engine

namespace quilby {

class AppHandler;
class ArrowController;
class Channel;
class ChannelAnimation;

// The open channel: the zoom from its tile into the banner, the change to the next or previous channel,
// closing back to the grid and starting the channel's app. The channel controller owns it, reads its
// parts from the controller's layout properties and runs its routines.
class ChannelView {
public:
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

    void ReadProperties(const engine::PropertyReader& reader);
    void RemapReferences(const engine::CloneMap& map);
    // From the owner's Awake: the owner becomes the behaviour the view's routines run on.
    void Awake(engine::Behaviour& host);
    void OnDestroy();

    // The tap on a tile: the channel's banner grows out of it (or, with "OpenDirectly", its app starts).
    // Refused during a transition, a page change or a popup.
    void Open(Channel* channel);
    // The back button: zooms out to the grid. Only with a channel open and no transition.
    void Close();
    // The start button: covers the screen, closes the channel and starts its app.
    void Start();
    // A channel arrow: the next (higher) or previous channel in reading order, wrapping around.
    void Change(bool higher);
    // The open channel; null on the home grid, and once the open channel is deleted.
    Channel* Current() const { return running_.currentChannel.Get(); }

    engine::Node* Root() const { return channelView_.Get(); }
    engine::RectTransform* ChannelObjects() const { return channelObjects_.Get(); }
    engine::Graphic* BlackBackground() const { return blackBlackground_.Get(); }
    engine::CanvasGroup* ViewGroup() const { return canvasGroup_.Get(); }
    ArrowController* ChannelLeftArrow() const { return channelLeftArrow_.Get(); }
    ArrowController* ChannelRightArrow() const { return channelRightArrow_.Get(); }

private:
    static bool RefusesChannelAction();

    void WireNavigation();
    void WireButtons();
    void PlaceChannelObjects(glm::vec2 worldCentre);
    void KeepTween(std::shared_ptr<engine::Tween> tween, bool inQuad);
    // Ends the view's running tweens at their end values.
    void FinishViewTweens();
    void ShowChannelArrows();
    void HideChannelArrows();
    engine::Routine OpenChannelRoutine(engine::Ref<Channel> channel);
    static Channel* Neighbour(const Channel& channel, bool higher);
    static void RequestNeighbourBanners(const Channel& channel);
    engine::Routine PlayOpenSoundsRoutine();
    engine::Routine CloseChannelRoutine(float duration, bool leaveSound);
    engine::Routine StartChannelRoutine();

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
    // What a copy of the view does not take over: it starts with no host, nothing open and no tweens.
    struct Running {
        // The controller whose member this view is, from its Awake: it cannot outlive it, and the view's
        // routines stop with it.
        engine::Behaviour* host = nullptr;
        engine::Ref<Channel> currentChannel;
        // The running tweens: the zoom in or out of the banner area, the tile and the fades.
        std::vector<std::shared_ptr<engine::Tween>> viewTweens;
    };
    engine::FreshOnCopy<Running> running_;
};

}  // namespace quilby
