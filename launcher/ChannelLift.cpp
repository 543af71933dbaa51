/*
 * Carries one channel from its cell to wherever it is let go. Lift takes the tile away, puts up
 * the picture, the covers and the delete area, and sets the flag that lets Update work. Each
 * Update then either ends the lift or moves the picture and tests the empty tiles, the delete area
 * and the page arrows. LayDown decides the outcome from the state those tests left, and FinishLift
 * takes down what Lift put up, whatever the outcome. The owner must call Awake first, since the
 * grid is used without a null check.
 */
#include "launcher/ChannelLift.h"

#include <algorithm>
#include <string>

#include "animations/AnimationController.h"
#include "animations/StaticUtils.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "channels/EmptyAppHandler.h"
#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Tween.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "engine/ui/Text.h"
#include "launcher/AppController.h"
#include "launcher/ArrowController.h"
#include "launcher/CameraController.h"
#include "launcher/PopupController.h"

namespace quilby {
namespace {
constexpr const char* kLiftedChannelTemplate = "LiftedChannel";
// The lifted channel's delete area and the arrows it can rest on.
constexpr float kDeleteFadeSeconds = 0.3f;
constexpr float kDeleteHoverScale = 1.75f;
constexpr float kDeleteHoverSeconds = 0.25f;
constexpr float kArrowRestSeconds = 1.0f;
constexpr float kArrowRepeatSeconds = 0.5f;
}  // namespace

void ChannelLift::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("deleteButtonImage")) deleteButtonImage_ = reader.NodeRef("deleteButtonImage");
}

void ChannelLift::RemapReferences(const engine::CloneMap& map) {
    deleteButtonImage_ = map.Remap(deleteButtonImage_);
}

// The delete area is hidden by its alpha, not deactivated, so fading is enough to show it. Without
// an area in the layout the references stay empty and both delete tweens are skipped.
void ChannelLift::Awake(AppController& grid) {
    running_.grid = &grid;
    if (engine::Node* area = deleteButtonImage_.Get()) {
        deleteButtonTransform_ = engine::RectTransform::Of(area);
        deleteButtonGroup_ = area->GetComponent<engine::CanvasGroup>();
        if (engine::CanvasGroup* group = deleteButtonGroup_.Get()) group->SetAlpha(0);
    }
}

void ChannelLift::OnDestroy() {
    if (running_.deleteFade) running_.deleteFade->Kill();
    if (running_.deleteScale) running_.deleteScale->Kill();
}

// Refuses a second lift, and a lift during a transition or page turn or while a channel or popup
// is open.
bool ChannelLift::RefusesLift() const {
    return lifting_ || AppController::IsTransitioning() || Grid().IsChangingGrid() ||
           ChannelController::CurrentChannel() || PopupController::IsPopupOpen();
}

void ChannelLift::Lift(AppHandler& appHandler) {
    Channel* channel = appHandler.GetChannel();
    if (!channel || RefusesLift()) return;
    currentLiftingChannel_ = channel;
    // Kept apart from the channel reference: if the channel is deleted in mid-lift that reference
    // turns empty, and this flag still makes Update run the clean-up.
    lifting_ = true;
    // The channel outlives its tile, so its ties to the tile are cut before the tile is destroyed.
    channel->UnlinkAnimations();
    channel->appHandler = nullptr;
    engine::Node* tile = appHandler.GetNode();
    tile->SetAsLastSibling();
    engine::Destroy(tile);
    // The empty tile fills the gap and also makes the old cell a place to drop on. A cell index
    // beyond the page's limit gets none.
    if (channel->CellIndex() < AppController::maxAppsPerScreen())
        AppController::SpawnEmptyChannel(channel->gridNumber, channel->xPosition, channel->yPosition);
    // This can fail and leave no picture; the lift still goes on, and LayDown then uses the
    // pointer's position.
    PlaceLiftingImage(*channel);
    TweenDeleteFade(1, kDeleteFadeSeconds);
    ChannelController::CoverChannels();
    PopupController::ShowBlocker();
}

// The picture follows the pointer over everything in the home screen but its last two parts.
void ChannelLift::PlaceLiftingImage(const Channel& channel) {
    engine::Node* main = Grid().MainView();
    if (!main) {
        engine::Log::Error("AppController has no main view to lift a channel in");
        return;
    }
    engine::Node* image =
        engine::Layouts::Instantiate(AppController::kHomeLayout, kLiftedChannelTemplate, main);
    if (!image) {
        engine::Log::Error(std::string("AppController: no lifted channel template in ") +
                           AppController::kHomeLayout);
        return;
    }
    // The count already includes the picture. With 6 children it goes to index 3, leaving two
    // above it; with fewer than 3 it goes to index 0.
    image->SetSiblingIndex(std::max(0, main->ChildCount() - 3));
    if (engine::Node* label = image->Find("Card/Label"))
        if (auto* text = label->GetComponent<engine::Text>())
            text->SetText(AppHandler::ShortLabel(channel.info->name));
    if (engine::Node* icon = image->Find("Card/Icon"))
        if (auto* picture = icon->GetComponent<engine::Image>()) {
            picture->SetTexture(channel.info->Icon());
            // A channel without an icon hides the image instead of showing an empty one.
            icon->SetActive(channel.info->Icon() != nullptr);
        }
    liftingImage_ = image;
    // Places the picture at once, so that it does not wait at the template's position for the next
    // Update.
    FollowPointer(CameraController::GetMiddleCursor());
}

void ChannelLift::Update() {
    if (!lifting_) return;
    // Tested before the pointer is read: on a phone without touches the position would be (0, 0),
    // and the picture would jump there just before being laid down.
    if (!currentLiftingChannel_ || IsPointerReleased()) {
        LayDown();
        return;
    }
    glm::vec2 position = CameraController::GetMiddleCursor();
    FollowPointer(position);
    CheckChannelOverEmptyTiles(position);
    CheckChannelOverDelete(position);
    CheckChannelOverArrow(position);
}

// A phone lets go when no finger is left; a desktop when neither of the two buttons is held.
bool ChannelLift::IsPointerReleased() const {
    if (engine::Platform::IsPhone()) return engine::Input::TouchCount() == 0;
    return !engine::Input::GetMouseButton(engine::MouseButton::Left) &&
           !engine::Input::GetMouseButton(engine::MouseButton::Right);
}

void ChannelLift::FollowPointer(glm::vec2 position) {
    engine::RectTransform* rect = engine::RectTransform::Of(liftingImage_.Get());
    engine::RectTransform* parent = rect ? engine::RectTransform::Of(rect->GetNode()->Parent()) : nullptr;
    if (!rect) return;
    glm::vec4 world(position, 0, 1);
    // The picture's position is relative to its parent, so the world point goes through the
    // parent's inverse matrix. Under an unrotated parent at (100, 0) with scale 2, the world point
    // (300, 50) becomes (100, 25). Without a parent the world point is used as it is.
    glm::vec3 local = parent ? glm::vec3(glm::inverse(parent->WorldMatrix()) * world) : glm::vec3(world);
    rect->SetLocalPosition({local.x, local.y, 0});
}

void ChannelLift::CheckChannelOverEmptyTiles(glm::vec2 position) {
    for (const auto& ref : Grid().EmptyChannels(Grid().CurrentGrid())) {
        EmptyAppHandler* tile = ref.Get();
        if (!tile) continue;
        bool over = tile->ButtonContainsPosition(position);
        // Acts only when the pointer enters or leaves a tile, so the border is not started again
        // on each frame.
        if (over && !tile->IsBeingHovered()) {
            tile->SetBeingHovered(true);
            tile->ShowBlueBorder();
        } else if (!over && tile->IsBeingHovered()) {
            tile->ClearHover();
        }
    }
}

void ChannelLift::CheckChannelOverDelete(glm::vec2 position) {
    bool over = StaticUtils::IsBeingHovered(deleteButtonTransform_.Get(), position);
    // Starts a tween only on a change; otherwise each frame would restart the scaling. LayDown
    // reads the flag kept here.
    if (over == isOverDelete_) return;
    isOverDelete_ = over;
    TweenDeleteScale(over ? kDeleteHoverScale : 1, kDeleteHoverSeconds);
}

// Resting on an arrow turns the page after a second, then again half a second after each turn ends.
void ChannelLift::CheckChannelOverArrow(glm::vec2 position) {
    // Subtracting instead of resetting makes the repeat shorter than the first wait. With frames
    // of 0.25 seconds the timer reaches 1.25, the next call clicks the arrow, and 0.75 is left.
    if (arrowTimer_ > kArrowRestSeconds) {
        if (ArrowController* held = holdingArrow_.Get()) held->ClickedArrow();
        arrowTimer_ -= kArrowRepeatSeconds;
    }
    // While the page turns the timer stands still and the held arrow is kept, so the wait for the
    // next turn counts only from the end of this one.
    if (Grid().IsChangingGrid()) return;
    ArrowController* over = nullptr;
    for (ArrowController* arrow : {Grid().LeftArrow(), Grid().RightArrow()})
        if (!over && arrow && StaticUtils::IsBeingHovered(arrow->ChannelHitbox(), position)) over = arrow;
    ArrowController* held = holdingArrow_.Get();
    if (!over) {
        if (held) held->MouseLeave();
        isOverArrow_ = false;
        holdingArrow_ = nullptr;
        arrowTimer_ = 0;
    } else if (!held) {
        holdingArrow_ = over;
        isOverArrow_ = true;
        over->MouseEnter();
    } else if (over == held) {
        arrowTimer_ += engine::Time::deltaTime();
    } else {
        // Moving straight from one arrow to the other starts the full wait again.
        held->MouseLeave();
        over->MouseEnter();
        holdingArrow_ = over;
        arrowTimer_ = 0;
    }
}

void ChannelLift::LayDown() {
    if (!lifting_) return;
    // Cleared before anything else, so a second call during or after this one does nothing.
    lifting_ = false;
    Channel* channel = currentLiftingChannel_.Get();
    currentLiftingChannel_ = nullptr;
    if (!channel) {
        engine::Log::Warning("ChannelLift: the lifted channel was deleted before it was laid down");
    } else if (isOverDelete_) {
        ChannelController::DeleteChannel(*channel);
    } else {
        engine::RectTransform* image = engine::RectTransform::Of(liftingImage_.Get());
        // The picture keeps the last position it was given, whereas on a phone the touches are
        // already gone at release and the pointer would read (0, 0).
        glm::vec2 position = image ? glm::vec2(image->WorldPosition()) : CameraController::GetMiddleCursor();
        PutDownLiftedChannel(*channel, position);
    }
    FinishLift();
}

// Searches only the page now showing, so after a page turn the channel lands on the new page.
// Returns null over a gap or an occupied cell.
EmptyAppHandler* ChannelLift::EmptyTileAt(glm::vec2 position) const {
    for (const auto& ref : Grid().EmptyChannels(Grid().CurrentGrid()))
        if (EmptyAppHandler* tile = ref.Get(); tile && tile->ButtonContainsPosition(position)) return tile;
    return nullptr;
}

// On the empty tile under the picture, else back on its own cell.
void ChannelLift::PutDownLiftedChannel(Channel& channel, glm::vec2 position) {
    // Without a tile the channel's coordinates stay untouched, which sends it back to its old cell
    // even if another page is showing.
    if (EmptyAppHandler* tile = EmptyTileAt(position)) {
        channel.gridNumber = tile->gridNumber;
        channel.xPosition = tile->xPosition;
        channel.yPosition = tile->yPosition;
    }
    AppController::InsertChannel(channel);
    channel.LinkAnimations();
    // A failed save is only logged; the channel has already been inserted at its new cell by then.
    if (!channel.Save())
        engine::Log::Error("AppController: could not save the moved channel " + channel.info->name);
    AnimationController::RestartIconAnimations();
}

// Also runs when the channel was deleted, so nothing here may use it. The hover states are cleared
// by hand because Update no longer tests them once the lift is over.
void ChannelLift::FinishLift() {
    if (engine::Node* image = liftingImage_.Get()) engine::Destroy(image);
    liftingImage_ = nullptr;
    isOverDelete_ = false;
    if (ArrowController* held = holdingArrow_.Get()) held->MouseLeave();
    holdingArrow_ = nullptr;
    isOverArrow_ = false;
    arrowTimer_ = 0;
    Grid().ClearHoverOn(Grid().CurrentGrid());
    // Uses the fade's duration rather than the hover's, so the area shrinks and disappears
    // together in 0.3 seconds.
    TweenDeleteScale(1, kDeleteFadeSeconds);
    TweenDeleteFade(0, kDeleteFadeSeconds);
    ChannelController::UncoverChannels();
    PopupController::CloseBlocker();
}

// The earlier fade is killed first, or a lift soon after a release would have two tweens pulling
// the same alpha in opposite directions. The scale tween below follows the same pattern.
void ChannelLift::TweenDeleteFade(float alpha, float duration) {
    if (running_.deleteFade) running_.deleteFade->Kill();
    running_.deleteFade.reset();
    if (engine::CanvasGroup* group = deleteButtonGroup_.Get())
        running_.deleteFade = engine::RectTweens::Fade(group, alpha, duration);
}

void ChannelLift::TweenDeleteScale(float scale, float duration) {
    if (running_.deleteScale) running_.deleteScale->Kill();
    running_.deleteScale.reset();
    if (engine::RectTransform* rect = deleteButtonTransform_.Get())
        running_.deleteScale = engine::RectTweens::Scale(rect, {scale, scale, 1}, duration);
}

}  // namespace quilby
