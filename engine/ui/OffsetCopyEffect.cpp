#include "engine/ui/OffsetCopyEffect.h"

#include "engine/assets/PropertyReader.h"
#include "engine/media/Texture.h"

namespace engine {

void OffsetCopyEffect::ModifyBatches(std::vector<MeshBatch>& batches) {
    const auto offsets = Offsets();
    std::vector<MeshBatch> result;
    result.reserve(batches.size() * 2);
    // Every copy goes behind every part of the graphic: all copies first, one batch per texture.
    for (const MeshBatch& batch : batches) {
        if (batch.mesh.vertices.empty()) continue;
        MeshBatch& copies = result.emplace_back();
        copies.texture = batch.texture ? batch.texture->Silhouette() : nullptr;
        for (glm::vec2 offset : offsets) {
            int first = static_cast<int>(copies.mesh.vertices.size());
            for (const UIVertex& vertex : batch.mesh.vertices) {
                glm::vec4 color = effectColor_;
                if (useGraphicAlpha_) color.a *= vertex.color.a;
                copies.mesh.vertices.push_back({vertex.position + offset, color, vertex.uv});
            }
            for (int index : batch.mesh.indices) copies.mesh.indices.push_back(index + first);
        }
    }
    for (MeshBatch& batch : batches) result.push_back(std::move(batch));
    batches = std::move(result);
}

void OffsetCopyEffect::ReadProperties(const PropertyReader& reader) {
    SetEffectColor(reader.Color("effectColor", effectColor_));
    SetEffectDistance(reader.Vec2("effectDistance", effectDistance_));
    SetUseGraphicAlpha(reader.Bool("useGraphicAlpha", useGraphicAlpha_));
}

}  // namespace engine
