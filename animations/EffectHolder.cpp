/*
 * Resolves a layer's holder to its node, or to one component of that node, so that an effect gets
 * a reference it can use at once. The component lookups share one template, which has the node
 * checked first and then asks it for the component; a failure at either step throws EffectError.
 */
#include "animations/EffectHolder.h"

#include <string>

#include "animations/EffectError.h"
#include "engine/core/Node.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"

namespace quilby {
namespace {

template <class Part>
Part& PartOf(const engine::Ref<engine::Node>& holder, const char* partName) {
    engine::Node& node = HolderNode(holder);
    Part* part = node.GetComponent<Part>();
    if (!part) throw EffectError("the display object " + node.Name() + " has no " + partName);
    return *part;
}

}  // namespace

engine::Node& HolderNode(const engine::Ref<engine::Node>& holder) {
    engine::Node* node = holder.Get();
    // The null test has to come first, because IsDestroyed is called through the pointer.
    if (!node || node->IsDestroyed()) throw EffectError("a display object of the layer is gone");
    return *node;
}

engine::RectTransform& HolderRect(const engine::Ref<engine::Node>& holder) {
    return PartOf<engine::RectTransform>(holder, "RectTransform");
}

engine::Graphic& HolderGraphic(const engine::Ref<engine::Node>& holder) {
    return PartOf<engine::Graphic>(holder, "graphic");
}

engine::RawImage& HolderRawImage(const engine::Ref<engine::Node>& holder) {
    return PartOf<engine::RawImage>(holder, "RawImage");
}

}  // namespace quilby
