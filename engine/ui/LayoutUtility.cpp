/*
 * Answers how much room a rectangle wants by looking at the components on its node. Gather merges
 * what Contribute reports for each of them, then lets a layout element override the result.
 * Nothing is cached: each query gathers again, so the answer follows the components' current
 * state, and a nested group's share is right only after that group has calculated the same axis.
 */
#include "engine/ui/LayoutUtility.h"

#include <algorithm>
#include <cmath>

#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"

namespace engine {
namespace {

struct Sizes {
    float min = 0;
    float preferred = 0;
    float flexible = 0;
};

glm::vec2 TextureSize(const Texture& texture) {
    return {texture.Width(), texture.Height()};
}

// What one component asks for, when it is one that takes part in layout.
bool Contribute(const Component& component, const RectTransform& rect, int axis, Sizes& out) {
    if (auto* group = dynamic_cast<const LayoutGroup*>(&component)) {
        if (!group->Enabled()) return false;
        // These are the totals stored by the group's last calculation; they are not worked out
        // here.
        out = {group->TotalMin(axis), group->TotalPreferred(axis), group->TotalFlexible(axis)};
        return true;
    }
    if (auto* text = dynamic_cast<const Text*>(&component)) {
        if (!text->Enabled()) return false;
        // The height is asked for at the rectangle's present width, so the x axis has to be
        // applied before y is calculated.
        out = {0, axis == 0 ? text->PreferredWidth() : text->PreferredHeight(rect.Size().x), 0};
        return true;
    }
    if (auto* image = dynamic_cast<const Image*>(&component)) {
        const auto& texture = image->GetTexture();
        if (!image->Enabled() || !texture || image->GetShape() != Image::Shape::None) return false;
        float borders = 0;
        // A sliced image asks for at least its borders: a border of (10, 4, 10, 4) at scale 2
        // gives a minimum width of 40 and a minimum height of 16.
        if (image->GetType() == Image::Type::Sliced) {
            glm::vec4 border = image->Border() * image->BorderScale();
            borders = axis == 0 ? border.x + border.z : border.y + border.w;
        }
        out = {borders, TextureSize(*texture)[axis], 0};
        return true;
    }
    if (auto* raw = dynamic_cast<const RawImage*>(&component)) {
        const auto& texture = raw->GetTexture();
        if (!raw->Enabled() || !texture) return false;
        // The UV rectangle's extent may be negative, hence the absolute values. A texture 256 wide
        // shown with an extent of 0.5 prefers 128, and with 2 it prefers 512.
        glm::vec2 shown(std::abs(raw->UvRect().z), std::abs(raw->UvRect().w));
        out = {0, TextureSize(*texture)[axis] * shown[axis], 0};
        return true;
    }
    return false;
}

Sizes Gather(const RectTransform& rect, int axis) {
    Sizes sizes;
    const Node* node = rect.GetNode();
    if (!node) return sizes;
    const LayoutElement* element = nullptr;
    for (const auto& component : node->Components()) {
        if (component->IsDestroyed()) continue;
        if (auto* found = dynamic_cast<const LayoutElement*>(component.get())) {
            // The first enabled element wins. It is applied after the loop, so its place among the
            // components does not matter.
            if (found->Enabled() && !element) element = found;
            continue;
        }
        Sizes asked;
        if (!Contribute(*component, rect, axis, asked)) continue;
        // Each size takes its own maximum, so the minimum may come from an image and the preferred
        // size from a text.
        sizes.min = std::max(sizes.min, asked.min);
        sizes.preferred = std::max(sizes.preferred, asked.preferred);
        sizes.flexible = std::max(sizes.flexible, asked.flexible);
    }
    if (element) {
        // Zero counts as set, and an override can lower a size as well as raise it: a text
        // preferring 120 under an element's 80 ends at 80.
        if (element->Min(axis) >= 0) sizes.min = element->Min(axis);
        if (element->Preferred(axis) >= 0) sizes.preferred = element->Preferred(axis);
        if (element->Flexible(axis) >= 0) sizes.flexible = element->Flexible(axis);
    }
    // This runs after the overrides, since they can break the order: a minimum of 100 with a
    // preferred size of 80 gives 100. Callers clamp between the two and rely on it.
    sizes.preferred = std::max(sizes.min, sizes.preferred);
    return sizes;
}

}  // namespace

float LayoutUtility::MinSize(const RectTransform& rect, int axis) {
    return Gather(rect, axis).min;
}

float LayoutUtility::PreferredSize(const RectTransform& rect, int axis) {
    return Gather(rect, axis).preferred;
}

float LayoutUtility::FlexibleSize(const RectTransform& rect, int axis) {
    return Gather(rect, axis).flexible;
}

bool LayoutUtility::IgnoresLayout(const Node& node) {
    auto* element = node.GetComponent<LayoutElement>();
    // A disabled element does not take its node out of layout.
    return element && element->Enabled() && element->IgnoreLayout();
}

}  // namespace engine
