/*
 * Drives one arrow's movement, hover effect and clicks through tweens kept in running_. Awake
 * finds the rectangle, starts the bob and parks the arrow off the edge, inactive; Show and Hide
 * then move it between its two resting positions, each clearing the previous slide first. A click
 * is passed on through the shared navigation callbacks, to the channel when one is open and
 * otherwise to the grid. Bob, slide, hover and flash are held separately, so replacing one leaves
 * the others running.
 */
#include "launcher/ArrowController.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/AudioClip.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "launcher/AudioController.h"
#include "launcher/AudioLibrary.h"

namespace quilby {

namespace {
constexpr float kSlideDuration = 0.25f;
constexpr float kBobDistance = 12;
// Time for one direction of the bob; with yoyo loops, a full swing out and back takes 1.4 s.
constexpr float kBobDuration = 0.7f;

// Takes the pointer by reference so the caller's handle is emptied too, and a second call on the
// same handle does nothing.
void KillTween(std::shared_ptr<engine::Tween>& tween) {
    if (tween) tween->Kill();
    tween.reset();
}
}  // namespace

void ArrowController::Awake() {
    // A reference that is already set is kept; otherwise the rectangle is looked up on the arrow's
    // own node.
    if (!rectTransform_) rectTransform_ = GetNode()->GetComponent<engine::RectTransform>();
    if (!rectTransform_) engine::Log::Error("ArrowController on " + GetNode()->Path() + " has no rectangle");
    StartLoopAnimation();
    // Arrows start hidden off the edge; the grid or the channel view shows the ones that apply.
    if (engine::RectTransform* rect = rectTransform_.Get())
        rect->SetAnchoredPosition({HiddenX(), rect->AnchoredPosition().y});
    // Comes last, once the bob is started and the position set, so the arrow is already off the
    // edge when Show activates it.
    GetNode()->SetActive(false);
}

void ArrowController::OnDestroy() {
    KillTween(running_.bob);
    KillTween(running_.slide);
    KillTween(running_.hover);
    KillTween(running_.flash);
    // Killed by hand because KillTween takes a reference to a Tween pointer, and a Sequence
    // pointer cannot bind to that.
    if (running_.animationLoop) running_.animationLoop->Kill();
    running_.animationLoop.reset();
}

// Properties that are absent leave the present value alone, so reading a partial set does not
// clear references. rectTransform_ is not read here, since Awake finds it.
void ArrowController::ReadProperties(const engine::PropertyReader& reader) {
    shouldIncrease_ = reader.Bool("shouldIncrease", shouldIncrease_);
    if (reader.Has("channelHitboxTransform"))
        channelHitboxTransform_ = reader.ComponentRef<engine::RectTransform>("channelHitboxTransform");
    if (reader.Has("innerHolder")) innerHolder_ = reader.ComponentRef<engine::RectTransform>("innerHolder");
    if (reader.Has("arrowImage")) arrowImage_ = reader.ComponentRef<engine::RectTransform>("arrowImage");
    if (reader.Has("signImage")) signImage_ = reader.ComponentRef<engine::RectTransform>("signImage");
    if (reader.Has("signImageFader"))
        signImageFader_ = reader.ComponentRef<engine::Graphic>("signImageFader");
}

// Covers the node references only; the running tweens are held in a wrapper that starts fresh on a
// copy.
void ArrowController::RemapReferences(const engine::CloneMap& map) {
    rectTransform_ = map.Remap(rectTransform_);
    channelHitboxTransform_ = map.Remap(channelHitboxTransform_);
    innerHolder_ = map.Remap(innerHolder_);
    arrowImage_ = map.Remap(arrowImage_);
    signImage_ = map.Remap(signImage_);
    signImageFader_ = map.Remap(signImageFader_);
}

// Kills the earlier bob first, since two endless tweens would both write the holder's x. It moves
// the inner holder and not the arrow's own rectangle, so it can run while SlideTo moves that
// rectangle. The direction follows the side: x goes to 12 for the forward arrow and to -12 for the
// other.
void ArrowController::StartLoopAnimation() {
    KillTween(running_.bob);
    engine::RectTransform* holder = innerHolder_.Get();
    if (!holder) {
        engine::Log::Warning("ArrowController on " + GetNode()->Path() + " has no inner holder to bob");
        return;
    }
    engine::Ref<engine::RectTransform> ref(holder);
    running_.bob = engine::Tweens::To([ref] { return ref->AnchoredPosition().x; },
                                      [ref](float x) {
                                          // Only x is driven; y is read again at each step, so a
                                          // vertical move made elsewhere is kept.
                                          ref->SetAnchoredPosition({x, ref->AnchoredPosition().y});
                                      },
                                      shouldIncrease_ ? kBobDistance : -kBobDistance, kBobDuration);
    if (running_.bob) running_.bob->SetTarget(*holder).SetLoops(-1, engine::LoopType::Yoyo);
}

// Builds the slide without storing it: Show keeps it in running_.slide, while Hide puts it into a
// sequence. Gives null when there is no rectangle, which callers must allow for.
std::shared_ptr<engine::Tween> ArrowController::SlideTo(float x, float duration) const {
    engine::RectTransform* rect = rectTransform_.Get();
    if (!rect) return nullptr;
    engine::Ref<engine::RectTransform> ref(rect);
    auto tween = engine::Tweens::To([ref] { return ref->AnchoredPosition().x; },
                                    [ref](float value) {
                                        ref->SetAnchoredPosition({value, ref->AnchoredPosition().y});
                                    },
                                    x, duration);
    if (tween) tween->SetTarget(*rect);
    return tween;
}

// ResetState must come before SetActive, because it completes a hide still under way, and that
// hide ends by switching the node off. A forward arrow that is fully hidden slides from x 150 to
// 8, its mirror from -150 to -8.
void ArrowController::Show() {
    ResetState();
    isHiding_ = false;
    GetNode()->SetActive(true);
    running_.slide = SlideTo(ShownX(), kSlideDuration);
}

// Slides out first and deactivates the node only from the callback at the end, so the movement
// stays visible. isHiding_ is set at once, which makes ClickedArrow ignore presses during the
// slide, and it stays set until the next Show.
void ArrowController::Hide() {
    ResetState();
    isHiding_ = true;
    auto slide = SlideTo(HiddenX(), kSlideDuration);
    // Without a rectangle there is nothing to slide, so the arrow is hidden immediately.
    if (!slide) {
        FinishHiding();
        return;
    }
    // The callback runs later, when the arrow may be gone, so it holds a checked reference instead
    // of a bare this.
    engine::Ref<ArrowController> self(this);
    running_.animationLoop = engine::Tweens::NewSequence();
    running_.animationLoop->Append(slide).AppendCallback([self] {
        if (self) self->FinishHiding();
    });
}

// Puts the sign back to its unhovered state before the node goes inactive, so the arrow does not
// come back with its sign showing.
void ArrowController::FinishHiding() {
    ResetSign();
    GetNode()->SetActive(false);
}

// Treats the two slides differently: one begun by Show is killed where it stands, while the
// sequence begun by Hide is driven to its end.
void ArrowController::ResetState() {
    KillTween(running_.slide);
    if (running_.animationLoop && running_.animationLoop->IsActive()) {
        // Limiting the sequence to one pass gives Complete a definite end to jump to.
        running_.animationLoop->SetLoops(1);
        running_.animationLoop->Complete();
    }
    running_.animationLoop.reset();
}

// A sign scale of zero in x and y hides it, and is the size from which MouseEnter grows it. The z
// scale stays 1.
void ArrowController::ResetSign() {
    if (engine::RectTransform* sign = signImage_.Get()) sign->SetLocalScale({0, 0, 1});
    if (engine::RectTransform* arrow = arrowImage_.Get()) arrow->SetLocalScale({1, 1, 1});
}

// Tests the callback before calling it, since calling an empty std::function throws.
bool ArrowController::IsNavigationBusy() {
    return navigation.isBusy && navigation.isBusy();
}

bool ArrowController::IsChannelOpen() {
    return navigation.isChannelOpen && navigation.isChannelOpen();
}

void ArrowController::PlayClickSound() {
    if (AudioLibrary::_instance) AudioController::PlaySoundEffect(AudioLibrary::_instance->CLICK_PLUSLESS);
}

// Gives 0 when the library or the clip is missing, so the wait in ChangeChannelRoutine shrinks to
// nothing and the channel still changes.
float ArrowController::ClickSoundLength() {
    AudioLibrary* library = AudioLibrary::_instance;
    return library && library->CLICK_PLUSLESS ? library->CLICK_PLUSLESS->Length() : 0.0f;
}

// Presses are dropped while a page change or transition runs, while the node is inactive and while
// the arrow slides out. With a channel open, the routine plays the sound and the sign does not
// flash; on the grid, the page change is requested first, then come sound and flash.
void ArrowController::ClickedArrow() {
    if (IsNavigationBusy() || !GetNode()->ActiveInHierarchy() || isHiding_) return;
    if (IsChannelOpen()) {
        StartRoutine(ChangeChannelRoutine(shouldIncrease_));
        return;
    }
    if (navigation.changeGrid) navigation.changeGrid(shouldIncrease_);
    PlayClickSound();
    FlashSign();
}

// The channel changes a moment into the click, so the sound is heard before the new banner's.
engine::Routine ArrowController::ChangeChannelRoutine(bool forward) {
    PlayClickSound();
    // A click sound of 0.6 s, for example, gives a wait of 0.2 s.
    co_await engine::WaitForSeconds(ClickSoundLength() / 3);
    if (navigation.changeChannel) navigation.changeChannel(forward);
}

// Fades the sign's graphic to 0.9 in 0.067 s, holds it for 0.1 s and fades it to 0 in 0.167 s,
// about a third of a second in all. A flash still running is killed first, so quick clicks do not
// leave two sequences writing the same alpha.
void ArrowController::FlashSign() {
    engine::Graphic* fader = signImageFader_.Get();
    if (!fader) return;
    KillTween(running_.flash);
    auto sequence = engine::Tweens::NewSequence();
    sequence->Append(engine::RectTweens::Fade(fader, 0.9f, 0.067f))
        .AppendInterval(0.1f)
        .Append(engine::RectTweens::Fade(fader, 0, 0.167f));
    sequence->SetTarget(*fader);
    running_.flash = sequence;
}

// Changes only the y scale and reads x and z afresh at each step. Returns null without an arrow
// image; the hover methods check for the image before they call this.
std::shared_ptr<engine::Tween> ArrowController::ArrowHeightTo(float scale, float duration) const {
    engine::RectTransform* arrow = arrowImage_.Get();
    if (!arrow) return nullptr;
    engine::Ref<engine::RectTransform> ref(arrow);
    auto tween = engine::Tweens::To([ref] { return ref->LocalScale().y; },
                                    [ref](float y) {
                                        glm::vec3 s = ref->LocalScale();
                                        ref->SetLocalScale({s.x, y, s.z});
                                    },
                                    scale, duration);
    if (tween) tween->SetTarget(*arrow);
    return tween;
}

// Drives x alone, which lets the hover sequences stretch the sign sideways after SignScaleTo has
// set both axes.
std::shared_ptr<engine::Tween> ArrowController::SignWidthTo(float scale, float duration) const {
    engine::RectTransform* sign = signImage_.Get();
    if (!sign) return nullptr;
    engine::Ref<engine::RectTransform> ref(sign);
    auto tween = engine::Tweens::To([ref] { return ref->LocalScale().x; },
                                    [ref](float x) {
                                        glm::vec3 s = ref->LocalScale();
                                        ref->SetLocalScale({x, s.y, s.z});
                                    },
                                    scale, duration);
    if (tween) tween->SetTarget(*sign);
    return tween;
}

std::shared_ptr<engine::Tween> ArrowController::SignScaleTo(float scale, float duration) const {
    engine::RectTransform* sign = signImage_.Get();
    return sign ? engine::RectTweens::Scale(sign, {scale, scale, 1}, duration) : nullptr;
}

// Enter and leave share this one slot, so starting either kills the other; together they would
// pull the same scales in opposite directions.
void ArrowController::PlayHover(std::shared_ptr<engine::Sequence> sequence) {
    KillTween(running_.hover);
    running_.hover = std::move(sequence);
}

// The arrow squashes to 0.8 of its height and springs back while the sign grows to full size
// beside it; the sign then overshoots to 1.15 of its width and settles at 1. Both images are
// required, because each step needs one of them.
void ArrowController::MouseEnter() {
    if (!arrowImage_ || !signImage_) return;
    auto sequence = engine::Tweens::NewSequence();
    sequence->Append(ArrowHeightTo(0.8f, 0.066f))
        .Append(ArrowHeightTo(1, 0.05f))
        .Join(SignScaleTo(1, 0.1f))
        .Append(SignWidthTo(1.15f, 0.05f))
        .Append(SignWidthTo(1, 0.05f));
    PlayHover(std::move(sequence));
}

// Runs roughly the reverse of MouseEnter: the sign widens to 1.15 first, then shrinks to nothing
// while the arrow squashes, and the arrow regains its height last.
void ArrowController::MouseLeave() {
    if (!arrowImage_ || !signImage_) return;
    auto sequence = engine::Tweens::NewSequence();
    sequence->Append(SignWidthTo(1.15f, 0.05f))
        .Append(ArrowHeightTo(0.8f, 0.05f))
        .Join(SignScaleTo(0, 0.1f))
        .Append(ArrowHeightTo(1, 0.05f));
    PlayHover(std::move(sequence));
}

void ArrowController::OnPointerClick(engine::PointerEventData&) {
    ClickedArrow();
}

void ArrowController::OnPointerEnter(engine::PointerEventData&) {
    MouseEnter();
}

void ArrowController::OnPointerExit(engine::PointerEventData&) {
    MouseLeave();
}

}  // namespace quilby
