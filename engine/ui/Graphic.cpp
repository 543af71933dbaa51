/*
 * Builds a graphic's meshes, then lets each enabled effect on its node change them in component
 * order. The effect list is cached against the tree version and rebuilt when that moves on.
 */
#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::Rect() const {
    return RectTransform::Of(GetNode());
}

void Graphic::BuildDrawBatches(MeshBatches& batches, const DrawInfo& info) {
    BuildMeshes(batches, info);
    for (auto* effect : Effects()) {
        // Asked on every build, because the cached list also holds disabled effects.
        if (effect->Enabled()) effect->ModifyBatches(batches);
    }
}

const std::vector<MeshEffect*>& Graphic::Effects() {
    if (found_.treeVersion == Node::TreeVersion()) return found_.effects;
    found_.effects.clear();
    for (const auto& component : GetNode()->Components()) {
        if (auto* effect = dynamic_cast<MeshEffect*>(component.get()); effect && !effect->IsDestroyed())
            found_.effects.push_back(effect);
    }
    found_.treeVersion = Node::TreeVersion();
    return found_.effects;
}

bool Graphic::HitTest(glm::vec2 localPoint) const {
    auto* rect = Rect();
    return rect && rect->GetRect().Contains(localPoint);
}

}  // namespace engine
