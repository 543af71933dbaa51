/*
 * Switches a tile's highlight border on and off and tests points against the tile's hit area.
 * Showing takes effect at once, while hiding runs a fade joined with a shrink, held in
 * blueBorderTween_ for as long as it lasts. Both kill the sequence left by an earlier hide before
 * they touch the border, so two fades do not compete for it, and destruction does the same.
 */
#include "channels/ChannelHandler.h"

#include "animations/StaticUtils.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "input/WiimoteController.h"

namespace quilby {

namespace {
constexpr float kBorderFadeDuration = 1.0f;
constexpr glm::vec3 kBorderFadedScale{0.85f, 0.85f, 1};
}  // namespace

// A copy starts without the original's running fade.
ChannelHandler::ChannelHandler(const ChannelHandler& other)
    : engine::Behaviour(other),
      isBeingHovered_(other.isBeingHovered_),
      blueBorder_(other.blueBorder_),
      buttonRectTransform_(other.buttonRectTransform_) {}

void ChannelHandler::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("blueBorder")) blueBorder_ = reader.ComponentRef<engine::CanvasGroup>("blueBorder");
    if (reader.Has("buttonRectTransform"))
        buttonRectTransform_ = reader.ComponentRef<engine::RectTransform>("buttonRectTransform");
}

void ChannelHandler::RemapReferences(const engine::CloneMap& map) {
    blueBorder_ = map.Remap(blueBorder_);
    buttonRectTransform_ = map.Remap(buttonRectTransform_);
}

void ChannelHandler::OnDestroy() {
    KillBorderTween();
}

// Dropping the pointer as well as killing the sequence makes IsBorderFading() answer false at
// once.
void ChannelHandler::KillBorderTween() {
    if (blueBorderTween_) blueBorderTween_->Kill();
    blueBorderTween_.reset();
}

void ChannelHandler::ShowBlueBorder() {
    KillBorderTween();
    engine::CanvasGroup* border = blueBorder_.Get();
    // Without a border the method ends here, so the remote does not rumble either.
    if (!border) return;
    border->GetNode()->SetAsFirstSibling();
    // A finished fade leaves the border at 0.85 of its width and height with alpha 0, so scale and
    // alpha are both put back.
    if (auto* rect = engine::RectTransform::Of(border->GetNode())) rect->SetLocalScale({1, 1, 1});
    border->SetAlpha(1);
    if (WiimoteController::_instance)
        WiimoteController::RumbleMain(WiimoteController::_instance->buttonRumbleTime);
}

void ChannelHandler::HideBlueBorder() {
    KillBorderTween();
    engine::CanvasGroup* border = blueBorder_.Get();
    if (!border) return;
    border->GetNode()->SetAsLastSibling();
    auto sequence = engine::Tweens::NewSequence();
    sequence->Append(engine::RectTweens::Fade(border, 0, kBorderFadeDuration));
    if (auto* rect = engine::RectTransform::Of(border->GetNode()))
        sequence->Join(engine::RectTweens::Scale(rect, kBorderFadedScale, kBorderFadeDuration));
    // The sequence holds this callback, so it carries a Ref and does nothing once the handler is
    // gone. The reset lets IsBorderFading() turn false when a fade runs out by itself.
    engine::Ref<ChannelHandler> self(this);
    sequence->AppendCallback([self] {
        if (self) self->blueBorderTween_.reset();
    });
    sequence->SetTarget(*border);
    blueBorderTween_ = std::move(sequence);
}

bool ChannelHandler::ButtonContainsPosition(glm::vec2 position) const {
    return StaticUtils::IsBeingHovered(buttonRectTransform_.Get(), position);
}

}  // namespace quilby
