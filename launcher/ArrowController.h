#pragma once

#include <functional>
#include <memory>

#include "engine/core/Behaviour.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {
class Graphic;
class RectTransform;
class Sequence;
class Tween;
}  // namespace engine

namespace quilby {

// One page arrow of the grid, or one channel arrow of an open channel: it bobs sideways without end,
// slides in and out at the screen's edge, shows its sign under the pointer and turns the page (or the
// channel) when pressed. The forward arrow is the right one.
class ArrowController : public engine::ComponentOf<ArrowController, engine::Behaviour>,
                        public engine::PointerClickHandler,
                        public engine::PointerEnterHandler,
                        public engine::PointerExitHandler {
public:
    static constexpr const char* kTypeName = "ArrowController";

    // What the arrows ask of the grid and of the channel view, which fill it in when they are made: an
    // empty question answers no, and with no one to turn the page a click only sounds and flashes.
    struct Navigation {
        // A page change or a full-screen transition is under way.
        std::function<bool()> isBusy;
        std::function<bool()> isChannelOpen;
        // One page on (forward) or back, over 0.5 s.
        std::function<void(bool forward)> changeGrid;
        std::function<void(bool forward)> changeChannel;
    };
    static inline Navigation navigation;

    // Whether a channel is open, as the channel view answers it.
    static bool IsChannelOpen();

    void ClickedArrow();
    void MouseEnter();
    void MouseLeave();
    void Show();
    void Hide();
    void ResetState();
    void ResetSign();
    void StartLoopAnimation();

    bool ShouldIncrease() const { return shouldIncrease_; }
    bool IsHiding() const { return isHiding_; }
    // Where a lifted channel counts as resting on the arrow.
    engine::RectTransform* ChannelHitbox() const { return channelHitboxTransform_.Get(); }

    void OnPointerClick(engine::PointerEventData& data) override;
    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;

    void RemapReferences(const engine::CloneMap& map) override;
    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    static bool IsNavigationBusy();
    static void PlayClickSound();
    static float ClickSoundLength();
    engine::Routine ChangeChannelRoutine(bool forward);
    // The x the arrow rests at when shown, and when hidden off the edge.
    float ShownX() const { return shouldIncrease_ ? 8.0f : -8.0f; }
    float HiddenX() const { return shouldIncrease_ ? 150.0f : -150.0f; }
    std::shared_ptr<engine::Tween> SlideTo(float x, float duration) const;
    void FinishHiding();
    void FlashSign();
    void PlayHover(std::shared_ptr<engine::Sequence> sequence);
    std::shared_ptr<engine::Tween> ArrowHeightTo(float scale, float duration) const;
    std::shared_ptr<engine::Tween> SignWidthTo(float scale, float duration) const;
    std::shared_ptr<engine::Tween> SignScaleTo(float scale, float duration) const;

    bool shouldIncrease_ = true;
    bool isHiding_ = true;
    engine::Ref<engine::RectTransform> rectTransform_;
    engine::Ref<engine::RectTransform> channelHitboxTransform_;
    engine::Ref<engine::RectTransform> innerHolder_;
    engine::Ref<engine::RectTransform> arrowImage_;
    engine::Ref<engine::RectTransform> signImage_;
    engine::Ref<engine::Graphic> signImageFader_;
    // The tweens running on this arrow; a copy of the arrow starts with none.
    struct Running {
        std::shared_ptr<engine::Sequence> animationLoop;
        std::shared_ptr<engine::Tween> bob;
        std::shared_ptr<engine::Tween> slide;
        std::shared_ptr<engine::Tween> hover;
        std::shared_ptr<engine::Tween> flash;
    };
    engine::FreshOnCopy<Running> running_;
};

}  // namespace quilby
