#include "engine/ui/OffsetCopyEffect.h"

#include "engine/assets/PropertyReader.h"

namespace engine {

void OffsetCopyEffect::ModifyMesh(Mesh& mesh) {
    if (mesh.vertices.empty()) return;
    auto offsets = Offsets();
    const std::size_t vertexCount = mesh.vertices.size();
    Mesh result;
    result.vertices.reserve(vertexCount * (offsets.size() + 1));
    result.indices.reserve(mesh.indices.size() * (offsets.size() + 1));
    auto appendIndices = [&](int first) {
        for (int index : mesh.indices) result.indices.push_back(index + first);
    };
    for (glm::vec2 offset : offsets) {
        int first = static_cast<int>(result.vertices.size());
        for (const UIVertex& vertex : mesh.vertices) {
            glm::vec4 color = effectColor_;
            if (useGraphicAlpha_) color.a *= vertex.color.a;
            result.vertices.push_back({vertex.position + offset, color, vertex.uv});
        }
        appendIndices(first);
    }
    // The graphic itself goes last, on top of its copies.
    int first = static_cast<int>(result.vertices.size());
    result.vertices.insert(result.vertices.end(), mesh.vertices.begin(), mesh.vertices.end());
    appendIndices(first);
    mesh = std::move(result);
}

void OffsetCopyEffect::ReadProperties(const PropertyReader& reader) {
    SetEffectColor(reader.Color("effectColor", effectColor_));
    SetEffectDistance(reader.Vec2("effectDistance", effectDistance_));
    SetUseGraphicAlpha(reader.Bool("useGraphicAlpha", useGraphicAlpha_));
}

}  // namespace engine
