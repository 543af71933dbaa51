/*
 * Keeps an untinted base colour and a moving tint, and writes their product to the graphic on each
 * Step.
 */
#include "engine/ui/GraphicTint.h"

#include <algorithm>

namespace engine {

void GraphicTint::Attach(Graphic* graphic) {
    if (graphic == graphic_.Get()) return;
    graphic_ = graphic;
    if (!graphic) return;
    base_ = graphic->Color();
    Write();
}

void GraphicTint::FadeTo(glm::vec4 tint, float duration) {
    if (duration <= 0) {
        current_ = from_ = to_ = tint;
        duration_ = elapsed_ = 0;
        Write();
        return;
    }
    if (tint == to_) return;
    // Starting from the tint now showing avoids a jump when a fade is redirected halfway.
    from_ = current_;
    to_ = tint;
    duration_ = duration;
    elapsed_ = 0;
}

void GraphicTint::Step(float deltaTime) {
    if (current_ != to_ && duration_ > 0) {
        elapsed_ = std::min(elapsed_ + deltaTime, duration_);
        current_ = glm::mix(from_, to_, elapsed_ / duration_);
    }
    Write();
}

void GraphicTint::Write() {
    Graphic* graphic = graphic_.Get();
    if (!graphic) return;
    // With base 0.8 and tint 0.5 it wrote 0.4; reading 0.4 back keeps the base, so tints do not
    // pile up.
    if (graphic->Color() != written_) base_ = graphic->Color();
    written_ = base_ * current_;
    graphic->SetColor(written_);
}

}  // namespace engine
