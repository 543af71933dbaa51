#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"

namespace engine {
class CanvasGroup;
class CloneMap;
class Node;
class PropertyReader;
class RectTransform;
class Tween;
}  // namespace engine

namespace quilby {

class AppController;
class AppHandler;
class ArrowController;
class Channel;
class EmptyAppHandler;

// Moving a channel: a two-finger hold on its tile lifts it, its picture follows the pointer, and the
// release lays it down on the empty tile under it, back on its cell, or deletes it over the delete area.
// Resting on a page arrow turns the page. The home grid's controller owns it and reads the delete area
// from its layout properties.
class ChannelLift {
public:
    void ReadProperties(const engine::PropertyReader& reader);
    void RemapReferences(const engine::CloneMap& map);
    // From the owner's Awake: the grid the channels are lifted from, and the delete area hidden.
    void Awake(AppController& grid);
    // From the owner's Update: follows the pointer, and lays the channel down once it is let go.
    void Update();
    void OnDestroy();

    bool IsLifting() const { return static_cast<bool>(currentLiftingChannel_); }
    void Lift(AppHandler& appHandler);
    void LayDown();

    Channel* CurrentLiftingChannel() const { return currentLiftingChannel_.Get(); }
    engine::Node* LiftingImage() const { return liftingImage_.Get(); }
    engine::Node* DeleteButtonImage() const { return deleteButtonImage_.Get(); }
    bool IsOverDelete() const { return isOverDelete_; }
    bool IsOverArrow() const { return isOverArrow_; }
    float ArrowTimer() const { return arrowTimer_; }

private:
    AppController& Grid() const { return *running_.grid; }
    bool RefusesLift() const;
    void PlaceLiftingImage(const Channel& channel);
    void TweenDeleteFade(float alpha, float duration);
    void TweenDeleteScale(float scale, float duration);
    bool IsPointerReleased() const;
    void FollowPointer(glm::vec2 position);
    void CheckChannelOverEmptyTiles(glm::vec2 position);
    void CheckChannelOverDelete(glm::vec2 position);
    void CheckChannelOverArrow(glm::vec2 position);
    EmptyAppHandler* EmptyTileAt(glm::vec2 position) const;
    void PutDownLiftedChannel(Channel& channel, glm::vec2 position);
    void FinishLift();

    engine::Ref<engine::Node> deleteButtonImage_;
    engine::Ref<engine::CanvasGroup> deleteButtonGroup_;
    engine::Ref<engine::RectTransform> deleteButtonTransform_;
    // The channel list owns it, and may let it go while it is lifted (the lift then ends at once).
    engine::Ref<Channel> currentLiftingChannel_;
    // From the lift until the channel is laid down or gone: the picture, the covers and the delete area
    // are up.
    bool lifting_ = false;
    engine::Ref<engine::Node> liftingImage_;
    bool isOverDelete_ = false;
    bool isOverArrow_ = false;
    engine::Ref<ArrowController> holdingArrow_;
    float arrowTimer_ = 0;
    // What a copy does not take over: it starts with no grid and no running tweens.
    struct Running {
        // The controller whose member this lift is, from its Awake: it cannot outlive it.
        AppController* grid = nullptr;
        std::shared_ptr<engine::Tween> deleteFade;
        std::shared_ptr<engine::Tween> deleteScale;
    };
    engine::FreshOnCopy<Running> running_;
};

}  // namespace quilby
