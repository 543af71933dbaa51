/*
 * Adds speed times the frame's duration to the element's local z angle on each update, so the
 * turning rate does not depend on the frame rate, and leaves x and y alone.
 */
#include "input/RotateScript.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/RectTransform.h"

namespace quilby {

void RotateScript::ReadProperties(const engine::PropertyReader& reader) {
    speed = reader.Float("speed", speed);
}

void RotateScript::Update() {
    engine::RectTransform* rect = engine::RectTransform::Of(GetNode());
    if (!rect) return;
    glm::vec3 euler = rect->LocalEulerAngles();
    rect->SetLocalEulerAngles({euler.x, euler.y, euler.z + engine::Time::deltaTime() * speed});
}

}  // namespace quilby
