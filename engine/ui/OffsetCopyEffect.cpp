/*
 * Builds flat-coloured, shifted copies of a graphic's mesh. ModifyBatches asks the subclass's
 * Offsets how many copies to make and where, then inserts one batch of recoloured, moved vertices
 * for each non-empty original at the front of the list, ahead of the originals.
 */
#include "engine/ui/OffsetCopyEffect.h"

#include "engine/assets/PropertyReader.h"
#include "engine/media/Texture.h"

namespace engine {

void OffsetCopyEffect::ModifyBatches(MeshBatches& batches) {
    OffsetList offsets;
    const std::size_t offsetCount = Offsets(offsets);
    // Every copy goes behind every part of the graphic: all copies first, one batch per texture.
    const std::size_t originals = batches.size();
    std::size_t copies = 0;
    for (std::size_t index = 0; index < originals; ++index) {
        if (batches[copies + index].mesh.vertices.empty()) continue;
        MeshBatch& copy = batches.insert(copies);
        ++copies;
        // Taken only after the insert, which has pushed the originals along: with one copy in,
        // original 0 sits at index 1.
        const MeshBatch& batch = batches[copies + index];
        copy.texture = batch.texture ? batch.texture->Silhouette() : nullptr;
        for (std::size_t which = 0; which < offsetCount; ++which) {
            const glm::vec2 offset = offsets[which];
            int first = static_cast<int>(copy.mesh.vertices.size());
            for (const UIVertex& vertex : batch.mesh.vertices) {
                glm::vec4 color = effectColor_;
                if (useGraphicAlpha_) color.a *= vertex.color.a;
                copy.mesh.vertices.push_back({vertex.position + offset, color, vertex.uv});
            }
            // Indices are rebased for each copy: after 4 vertices, index 2 becomes 6.
            for (int at : batch.mesh.indices) copy.mesh.indices.push_back(at + first);
        }
    }
}

void OffsetCopyEffect::ReadProperties(const PropertyReader& reader) {
    SetEffectColor(reader.Color("effectColor", effectColor_));
    SetEffectDistance(reader.Vec2("effectDistance", effectDistance_));
    SetUseGraphicAlpha(reader.Bool("useGraphicAlpha", useGraphicAlpha_));
}

}  // namespace engine
