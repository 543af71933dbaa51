#include "engine/ui/Graphic.h"

#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"

namespace engine {

RectTransform* Graphic::Rect() const {
    return RectTransform::Of(GetNode());
}

void Graphic::BuildDrawBatches(std::vector<MeshBatch>& batches, const DrawInfo& info) {
    BuildMeshes(batches, info);
    for (auto* effect : GetNode()->GetComponents<MeshEffect>()) {
        if (effect->Enabled()) effect->ModifyBatches(batches);
    }
}

bool Graphic::HitTest(glm::vec2 localPoint) const {
    auto* rect = Rect();
    return rect && rect->GetRect().Contains(localPoint);
}

}  // namespace engine
