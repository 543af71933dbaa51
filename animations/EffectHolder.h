#pragma once

#include "animations/Animation.h"

namespace engine {
class Graphic;
class RawImage;
class RectTransform;
}  // namespace engine

namespace quilby {

// The parts of one display object an effect acts on. Each throws EffectError when the holder is gone
// (destroyed, or on its way out) or lacks the part.
engine::Node& HolderNode(const engine::Ref<engine::Node>& holder);
engine::RectTransform& HolderRect(const engine::Ref<engine::Node>& holder);
engine::Graphic& HolderGraphic(const engine::Ref<engine::Node>& holder);
engine::RawImage& HolderRawImage(const engine::Ref<engine::Node>& holder);

}  // namespace quilby
