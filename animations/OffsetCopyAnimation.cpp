/*
 * Runs a copy effect, shadow or outline, on each holder. Starting finds or adds the component,
 * colours it, tweens its distance from zero to direction and records it in components. Stopping
 * runs the base stop, then makes the recorded copies transparent and forgets them.
 */
#include "animations/OffsetCopyAnimation.h"

#include "animations/EffectHolder.h"
#include "animations/OutlineAnimation.h"
#include "animations/ShadowAnimation.h"
#include "engine/core/Node.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Outline.h"
#include "engine/ui/Shadow.h"

namespace quilby {
namespace {

// The holder's effect of this kind, added when it has none.
template <class Effect>
Effect& EffectOn(const engine::Ref<engine::Node>& holder) {
    engine::Node& node = HolderNode(holder);
    if (Effect* effect = node.GetComponent<Effect>()) return *effect;
    return *node.AddComponent<Effect>();
}

// Sets the colour and grows the distance from nothing to direction; the tween is bound to the effect.
std::shared_ptr<engine::Tween> Grow(engine::OffsetCopyEffect& effect, glm::vec4 color, glm::vec2 direction,
                                    float fillTime) {
    effect.SetEffectColor(color);
    // A reused effect still has the distance of its last run, and the tween reads its value
    // through the getter, so the distance goes back to zero first.
    effect.SetEffectDistance({0, 0});
    engine::OffsetCopyEffect* target = &effect;
    auto tween = engine::Tweens::To([target] { return target->EffectDistance(); },
                                    [target](glm::vec2 distance) { target->SetEffectDistance(distance); },
                                    direction, fillTime);
    if (tween) tween->SetTarget(effect);
    return tween;
}

}  // namespace

template <class Self, class Component>
void OffsetCopyAnimation<Self, Component>::VisitFields(FieldVisitor& visitor) {
    visitor.Visit(Self::kColorField, color);
    visitor.Visit(Self::kDirectionField, direction);
    visitor.Visit(Self::kFillTimeField, fillTime);
    visitor.VisitBases([&] { TweenAnimation::VisitFields(visitor); });
}

template <class Self, class Component>
void OffsetCopyAnimation<Self, Component>::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        auto& copy = EffectOn<Component>(holder);
        // KeepTween comes from a base that depends on the template parameters, so without "this->"
        // the compiler would not look for it there.
        this->KeepTween(Grow(copy, color, direction, fillTime));
        components.emplace_back(&copy);
    }
}

template <class Self, class Component>
void OffsetCopyAnimation<Self, Component>::StopEffect() {
    TweenAnimation::StopEffect();
    for (const auto& copy : components) {
        // A copy whose component is gone leaves an empty Ref and is passed over.
        if (copy) copy->SetEffectColor({0, 0, 0, 0});
    }
    components.clear();
}

// The members are defined in this file, so another kind needs its own line here or its users will
// not link.
template class OffsetCopyAnimation<ShadowAnimation, engine::Shadow>;
template class OffsetCopyAnimation<OutlineAnimation, engine::Outline>;

}  // namespace quilby
