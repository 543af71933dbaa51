/*
 * Runs one tile of the home grid: a tap opens its channel, a resting pointer brings up the name
 * tag, and two pointers held together lift the channel. Draw ties tile and channel to each other
 * and looks up the tag's CanvasGroup, so until it has succeeded Update starts no lift. Pointer
 * events pass through MouseEnter and MouseLeave, which start or stop the hover routine and so
 * decide when ShowTag runs. ShowTag and HideTag both hand their sequence to PlayTag, which ends
 * the one before it.
 */
#include "channels/AppHandler.h"

#include <algorithm>

#include "animations/AnimationController.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/platform/Input.h"
#include "engine/platform/Platform.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "engine/ui/Text.h"
#include "launcher/AppController.h"
#include "launcher/AudioController.h"
#include "launcher/AudioLibrary.h"
#include "launcher/CameraController.h"
#include "launcher/PopupController.h"

namespace quilby {

namespace {
constexpr glm::vec3 kTagHiddenScale{0.9f, 0.9f, 1};
// The pill reaches past the label by its rounded ends; the tag keeps a little off the page's edge.
constexpr float kTagPillEnd = 36;
constexpr float kTagMargin = 12;
// Looked up from the tile's own node in Awake, so the layout has to keep this path; without a
// button there the tile logs an error and ignores taps.
constexpr const char* kTileButton = "Mask/Click";
constexpr float kReminderExtraSize = 300;

// In UTF-8 each byte after a character's first has the top bits 10. "é" is C3 A9: C3 masks to C0
// and counts as a character, A9 masks to 80 and is skipped.
bool IsContinuationByte(char c) {
    return (static_cast<unsigned char>(c) & 0xC0) == 0x80;
}

// Takes a pointer to member so that the clip is read only once the library is known to exist;
// without a library the effect is skipped.
void PlayEffect(AudioLibrary::Clip AudioLibrary::*clip) {
    if (AudioLibrary::_instance) AudioController::PlaySoundEffect(AudioLibrary::_instance->*clip);
}
}  // namespace

// Counted in characters, not bytes, so that a cut never splits one.
std::string AppHandler::ShortLabel(std::string_view label) {
    std::size_t characters = 0;
    for (std::size_t i = 0; i < label.size(); ++i) {
        if (IsContinuationByte(label[i])) continue;
        // Reached at the first byte of the 31st character, so i is the end of 30 whole ones: with
        // two-byte letters the cut falls at byte 60. A label of exactly 30 leaves the loop and
        // comes back unchanged.
        if (characters == kMaxLabelLength) return std::string(label.substr(0, i)) + "...";
        ++characters;
    }
    return std::string(label);
}

// A key that is absent leaves its reference as it was. The tag's CanvasGroup has no key, because
// Draw gets it from the tag node.
void AppHandler::ReadProperties(const engine::PropertyReader& reader) {
    ChannelHandler::ReadProperties(reader);
    if (reader.Has("border")) border_ = reader.ComponentRef<engine::Graphic>("border");
    if (reader.Has("cover")) cover_ = reader.ComponentRef<engine::Image>("cover");
    if (reader.Has("nameTag")) nameTag_ = reader.NodeRef("nameTag");
    if (reader.Has("nameTagMiddle"))
        nameTagMiddle_ = reader.ComponentRef<engine::RectTransform>("nameTagMiddle");
    if (reader.Has("nameTagText")) nameTagText_ = reader.ComponentRef<engine::Text>("nameTagText");
    if (reader.Has("iconImageHolder")) iconImageHolder_ = reader.NodeRef("iconImageHolder");
}

// Points a copied tile at its own parts instead of the original's, so a new reference to a part of
// the tile belongs here too. nameTagCanvas_ is mapped as well, since a tile copied after Draw
// already holds one.
void AppHandler::RemapReferences(const engine::CloneMap& map) {
    ChannelHandler::RemapReferences(map);
    border_ = map.Remap(border_);
    cover_ = map.Remap(cover_);
    nameTag_ = map.Remap(nameTag_);
    nameTagCanvas_ = map.Remap(nameTagCanvas_);
    nameTagMiddle_ = map.Remap(nameTagMiddle_);
    nameTagText_ = map.Remap(nameTagText_);
    iconImageHolder_ = map.Remap(iconImageHolder_);
}

void AppHandler::Awake() {
    engine::Node* click = GetNode()->Find(kTileButton);
    auto* button = click ? click->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Log::Error("AppHandler on " + GetNode()->Path() + " has no button to open its channel");
        return;
    }
    // The listener holds a Ref and not a bare this, so a click that comes after the tile is gone
    // does nothing.
    engine::Ref<AppHandler> self(this);
    button->onClick.AddListener([self] {
        if (self) self->ClickedChannel();
    });
}

void AppHandler::OnDestroy() {
    KillTag();
    ChannelHandler::OnDestroy();
}

// The lift is checked every frame, since the gesture is two pointers at once rather than one event.
void AppHandler::Update() {
    if (!channel_ || AppController::IsLiftingChannel() || !AnimationController::IsGlobalTimerRunning())
        return;
    if (IsLiftGestureHeld()) AppController::LiftChannel(*this);
}

bool AppHandler::IsLiftGestureHeld() const {
    if (engine::Platform::IsPhone()) {
        // Exactly two: a third finger anywhere on the screen breaks the gesture, as does either
        // finger resting outside the tile.
        if (engine::Input::TouchCount() != 2) return false;
        for (const engine::Touch& touch : engine::Input::Touches())
            if (!ButtonContainsPosition(glm::vec2(CameraController::GetWorldPosition(touch.position))))
                return false;
        return true;
    }
    return engine::Input::GetMouseButton(engine::MouseButton::Left) &&
           engine::Input::GetMouseButton(engine::MouseButton::Right) &&
           ButtonContainsPosition(glm::vec2(CameraController::GetWorldMousePosition()));
}

void AppHandler::ClickedChannel() {
    // Two fingers belong to the lift gesture, so a click that comes out of it must not open the
    // channel as well.
    if (engine::Input::TouchCount() >= 2 || !IsActiveAndEnabled()) return;
    StartRoutine(ClickedChannelRoutine());
}

// Only the border's alpha is cleared, which keeps its colour for the next hover. Border and tag
// are told to vanish before the wait, so the highlight is gone by the time the channel opens.
engine::Routine AppHandler::ClickedChannelRoutine() {
    if (engine::Graphic* border = border_.Get()) {
        glm::vec4 colour = border->Color();
        border->SetColor({colour.r, colour.g, colour.b, 0});
    }
    HideTag(0);
    co_await engine::WaitForSeconds(kOpenDelay);
    ChannelController::OpenChannel(*this);
}

bool AppHandler::Draw(Channel& channel) {
    engine::Node* tag = nameTag_.Get();
    engine::Text* text = nameTagText_.Get();
    engine::RectTransform* middle = nameTagMiddle_.Get();
    // Checked before anything is changed, so a failed Draw leaves the earlier link between tile
    // and channel in place.
    if (!tag || !text || !middle) {
        engine::Log::Error("AppHandler on " + GetNode()->Path() + " has no name tag to draw " +
                           channel.info->name + " on");
        return false;
    }
    channel_ = engine::Ref<Channel>(&channel);
    channel.appHandler = this;
    text->SetText(ShortLabel(channel.info->name));
    // Has to follow SetText, since the preferred width is that of the new label. The height is
    // kept.
    middle->SetSizeDelta({text->PreferredWidth(), middle->SizeDelta().y});
    nameTagCanvas_ = tag->GetComponent<engine::CanvasGroup>();
    return true;
}

glm::vec2 AppHandler::GetCenter() const {
    const engine::RectTransform* rect = engine::RectTransform::Of(GetNode());
    if (!rect) return {0, 0};
    auto corners = rect->WorldCorners();
    return glm::vec2(corners[0] + corners[2]) * 0.5f;
}

void AppHandler::MouseEnter() {
    if (!IsActiveAndEnabled() || AppController::IsLiftingChannel() ||
        !AnimationController::IsGlobalTimerRunning())
        return;
    // Entering again restarts the wait rather than leaving two routines counting.
    if (running_.hover) StopRoutine(running_.hover);
    running_.hover = StartRoutine(MouseEnterRoutine());
}

// The tag waits for the pointer to rest, so a pointer passing over only lights the border.
engine::Routine AppHandler::MouseEnterRoutine() {
    ShowBlueBorder();
    isBeingHovered_ = true;
    PlayEffect(&AudioLibrary::HOVER_BUTTON);
    co_await engine::WaitForSeconds(kTagDelay);
    // The wait is over, so the handle is dropped here and MouseLeave no longer tries to stop this
    // routine.
    running_.hover = {};
    if (!isBeingHovered_) co_return;
    RemindOfHolding();
    PlayEffect(&AudioLibrary::HOVER_CHANNEL);
    ShowTag();
}

// A phone user learns once that two fingers lift a channel.
void AppHandler::RemindOfHolding() {
    if (!engine::Platform::IsPhone() || engine::Prefs::GetInt(kHasTriedHoldingKey, 0) != 0) return;
    // Saved before the popup opens, so the reminder counts as given even if the app ends while it
    // is up. The key records that it was shown, not that the user lifted anything.
    engine::Prefs::SetInt(kHasTriedHoldingKey, 1);
    engine::Prefs::Save();
    PopupController::ShowPopup("popup.reminderhold", {.extraSize = kReminderExtraSize});
}

void AppHandler::MouseLeave() {
    isBeingHovered_ = false;
    if (running_.hover) StopRoutine(running_.hover);
    running_.hover = {};
    HideBlueBorder();
    HideTag(kTagDuration);
}

void AppHandler::KillTag() {
    if (running_.tag) running_.tag->Kill();
    running_.tag.reset();
}

// The old sequence is killed first: a hide still running would otherwise go on to deactivate a tag
// that has just been shown again.
void AppHandler::PlayTag(std::shared_ptr<engine::Sequence> sequence) {
    KillTag();
    running_.tag = std::move(sequence);
}

// A long name on a tile by the page's edge would run off the screen and lose its "...": the tag slides
// inwards until its pill, rounded ends included, is on the page.
void AppHandler::KeepTagOnPage() {
    engine::RectTransform* middle = nameTagMiddle_.Get();
    engine::Node* grid = GetNode()->Parent();
    // The page is the tile's grandparent, with the grid between them.
    engine::RectTransform* page =
        grid && grid->Parent() ? engine::RectTransform::Of(grid->Parent()) : nullptr;
    engine::RectTransform* tile = engine::RectTransform::Of(GetNode());
    if (!middle || !page || !tile) return;
    const auto pageCorners = page->WorldCorners();
    const auto tileCorners = tile->WorldCorners();
    const float pageWidth = pageCorners[2].x - pageCorners[0].x;
    if (pageWidth <= 0) return;
    // World units per page unit: the page is one design width wide.
    const float unit = pageWidth / page->Size().x;
    // Half the tag's width in world units. With a label 200 wide this is 100 + 36 + 12 = 148 page
    // units, or 1.48 at a unit of 0.01; on a page from 0 to 10.8, a tile centred at 1.0 then has
    // its tag moved to 1.48, an offset of 48.
    const float half = (middle->SizeDelta().x / 2 + kTagPillEnd + kTagMargin) * unit;
    const float centre = (tileCorners[0].x + tileCorners[2].x) / 2;
    const float lowest = pageCorners[0].x + half, highest = pageCorners[2].x - half;
    // A tag wider than the page makes lowest exceed highest, which std::clamp does not allow, so
    // it is centred on the page instead.
    const float shifted =
        lowest > highest ? (pageCorners[0].x + pageCorners[2].x) / 2 : std::clamp(centre, lowest, highest);
    // Measured from the tile's centre and not from where the tag now stands, so repeated calls do
    // not add up.
    middle->SetAnchoredPosition({(shifted - centre) / unit, middle->AnchoredPosition().y});
}

void AppHandler::ShowTag() {
    engine::Node* tag = nameTag_.Get();
    if (!tag) return;
    KeepTagOnPage();
    tag->SetActive(true);
    auto sequence = engine::Tweens::NewSequence();
    if (auto* rect = engine::RectTransform::Of(tag))
        sequence->Append(engine::RectTweens::Scale(rect, {1, 1, 1}, kTagDuration));
    if (engine::CanvasGroup* group = nameTagCanvas_.Get())
        sequence->Join(engine::RectTweens::Fade(group, 1, kTagDuration));
    sequence->SetTarget(*tag);
    PlayTag(std::move(sequence));
}

// Scale and fade run side by side, and the callback appended after them takes the tag out of the
// scene. A tag without a CanvasGroup is only scaled.
void AppHandler::HideTag(float duration) {
    engine::Node* tag = nameTag_.Get();
    if (!tag) return;
    auto sequence = engine::Tweens::NewSequence();
    if (auto* rect = engine::RectTransform::Of(tag))
        sequence->Append(engine::RectTweens::Scale(rect, kTagHiddenScale, duration));
    if (engine::CanvasGroup* group = nameTagCanvas_.Get())
        sequence->Join(engine::RectTweens::Fade(group, 0, duration));
    engine::Ref<engine::Node> ref(tag);
    sequence->AppendCallback([ref] {
        if (ref) ref->SetActive(false);
    });
    sequence->SetTarget(*tag);
    PlayTag(std::move(sequence));
}

void AppHandler::OnPointerEnter(engine::PointerEventData&) {
    MouseEnter();
}

void AppHandler::OnPointerExit(engine::PointerEventData&) {
    MouseLeave();
}

}  // namespace quilby
