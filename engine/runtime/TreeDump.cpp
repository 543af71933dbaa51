/*
 * Builds a JSON picture of a scene by walking its nodes depth first, each node's object holding
 * those of its children. A matrix from local space to pixels is handed down the recursion,
 * starting at a canvas, and rectangles are measured with it. Writing to disk adds only an atomic
 * save and a log line on success.
 */
#include "engine/runtime/TreeDump.h"

#include <nlohmann/json.hpp>

#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/platform/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RenderList.h"

namespace engine {
namespace {

using nlohmann::ordered_json;

ordered_json DesignRect(const glm::mat4& toPixels, const RectTransform& rect) {
    RectTransform::Rect local = rect.GetRect();
    glm::vec2 max = local.Max();
    // All four corners are mapped because a rotation can make any of them the extreme one; the
    // result is the upright box around them.
    const glm::vec2 corners[4] = {local.min, {local.min.x, max.y}, max, {max.x, local.min.y}};
    glm::vec2 low(1e9f), high(-1e9f);
    for (auto corner : corners) {
        glm::vec2 pixel(toPixels * glm::vec4(corner, 0, 1));
        low = glm::min(low, pixel);
        high = glm::max(high, pixel);
    }
    float scale = Screen::DesignScale();
    low /= scale;
    high /= scale;
    return ordered_json::array({low.x, low.y, high.x - low.x, high.y - low.y});
}

// A null parentToPixels means no canvas has been met above. A canvas below another keeps the
// inherited matrix instead of taking a base of its own.
ordered_json DumpNode(const Node& node, const glm::mat4* parentToPixels, const Camera* camera) {
    ordered_json out;
    out["name"] = node.Name();
    out["active"] = node.ActiveInHierarchy();
    glm::mat4 toPixels(1);
    const glm::mat4* childBase = parentToPixels;
    if (auto* canvas = node.GetComponent<Canvas>(); canvas && !parentToPixels) {
        toPixels = RenderList::CanvasBase(*canvas, camera, Screen::Size());
        childBase = &toPixels;
    } else if (parentToPixels) {
        toPixels = *parentToPixels;
    }
    auto* rect = node.GetComponent<RectTransform>();
    // A node without a RectTransform gets a null rect but still passes its parent's matrix on to
    // its children.
    if (childBase && rect) toPixels *= rect->LocalMatrix();
    out["rect"] = childBase && rect ? DesignRect(toPixels, *rect) : ordered_json();
    ordered_json components = ordered_json::array();
    std::string text;
    for (const auto& component : node.Components()) {
        components.push_back(component->TypeName());
        // The first graphic with non-empty text wins; later ones are not asked.
        if (auto* graphic = dynamic_cast<const Graphic*>(component.get()); graphic && text.empty())
            text = graphic->ShownText();
    }
    out["components"] = std::move(components);
    if (!text.empty()) out["text"] = text;
    ordered_json children = ordered_json::array();
    for (const auto& child : node.Children())
        children.push_back(DumpNode(*child, childBase ? &toPixels : nullptr, camera));
    out["children"] = std::move(children);
    return out;
}

}  // namespace

std::string TreeDump::ToJson(const Scene& scene) {
    return DumpNode(*scene.Root(), nullptr, Camera::Main()).dump(1);
}

bool TreeDump::Write(const Scene& scene, const std::filesystem::path& path) {
    if (!AtomicFile::Write(path, ToJson(scene))) return false;
    Log::Info("Wrote the node tree to " + path.string());
    return true;
}

}  // namespace engine
