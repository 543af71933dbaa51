#pragma once

#include <memory>
#include <vector>

#include "animations/Animation.h"
#include "engine/tween/Ease.h"
#include "engine/tween/Tween.h"

namespace quilby {

// An effect carried out by tweens, with the ease they run with. Stopping completes the tweens, so a
// window always ends at the effect's end values however slow the frames were.
class TweenAnimation : public Animation {
public:
    void Pause() override;
    void Resume() override;
    // The ease, then the window's fields.
    void VisitFields(FieldVisitor& visitor) override;

    engine::Ease ease = engine::kDefaultEase;
    // The tweens of the current start; never stored.
    std::vector<std::shared_ptr<engine::Tween>> animationTweens;

protected:
    void StopEffect() override;

    // Gives the tween this effect's ease and keeps it. Throws EffectError when the tween library refused
    // to make it (it has logged why).
    void KeepTween(std::shared_ptr<engine::Tween> tween);
};

}  // namespace quilby
