#pragma once

#include <vector>

#include <glm/glm.hpp>

#include "animations/TweenAnimation.h"

namespace quilby {

// The growing shadow and the glow: the display object's copy effect of kind Component, coloured and
// pushed out from under the picture to the direction over the fill time, then made transparent (not
// removed) so the next start reuses it. Self names the class and its stored fields (kTypeName,
// kColorField, kDirectionField, kFillTimeField). The members are defined, for both kinds, in the .cpp.
template <class Self, class Component>
class OffsetCopyAnimation : public EffectOf<Self, TweenAnimation> {
public:
    // The colour, the direction and the fill time, then the ease and the window's fields.
    void VisitFields(FieldVisitor& visitor) override;

    // Stays on while the layer is shown when the end is negative.
    bool StaysOnWithItsLayer() const override { return this->endTime < 0; }

    glm::vec4 color{0.25f, 0.25f, 0.25f, 0.75f};
    glm::vec2 direction{0, 0};
    float fillTime = 0;
    // The display objects' copy effects this start coloured; never stored.
    std::vector<engine::Ref<Component>> components;

protected:
    void StartEffect(const EffectHolders& holders) override;
    // Completes the growth, then makes the copies transparent; they stay for the next start.
    void StopEffect() override;
};

}  // namespace quilby
