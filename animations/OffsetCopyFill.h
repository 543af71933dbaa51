#pragma once

#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "animations/EffectHolder.h"
#include "engine/core/Node.h"
#include "engine/tween/Tween.h"
#include "engine/ui/OffsetCopyEffect.h"

// The growing shadow and glow share this: the display object's own copy effect, coloured and pushed out
// from under the picture over the fill time, then made transparent (not removed) so the next start reuses
// it.
namespace quilby::OffsetCopyFill {

// The holder's effect of this kind, added when it has none.
template <class Effect>
Effect& EffectOn(const engine::Ref<engine::Node>& holder) {
    engine::Node& node = HolderNode(holder);
    if (Effect* effect = node.GetComponent<Effect>()) return *effect;
    return *node.AddComponent<Effect>();
}

// Sets the colour and grows the distance from nothing to direction; the tween is bound to the effect.
std::shared_ptr<engine::Tween> Grow(engine::OffsetCopyEffect& effect, glm::vec4 color, glm::vec2 direction,
                                    float fillTime);

template <class Effect>
void ClearAll(std::vector<engine::Ref<Effect>>& effects) {
    for (const auto& effect : effects) {
        if (effect) effect->SetEffectColor({0, 0, 0, 0});
    }
    effects.clear();
}

}  // namespace quilby::OffsetCopyFill
