/*
 * Slides a picture by moving the UV rectangle of each display object's raw image a little on every
 * update. The start only looks the images up through the holders; the updates do the moving, and
 * while paused they leave before touching anything.
 */
#include "animations/ScrollAnimation.h"

#include "animations/EffectHolder.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/ui/RawImage.h"

namespace quilby {

void ScrollAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) HolderRawImage(holder);
}

void ScrollAnimation::UpdateEffect(const EffectHolders& holders) {
    if (paused) return;
    // Scaling by the frame time keeps the speed independent of the frame rate: with offsetX 1 and
    // speedPerSecond 0.5, a frame of 0.02 s adds 0.01 to rect.x.
    const float step = engine::Time::deltaTime() * speedPerSecond;
    for (const auto& holder : holders) {
        // Display objects that went away or cannot scroll were reported when the effect started.
        engine::Node* node = holder.Get();
        engine::RawImage* image = node ? node->GetComponent<engine::RawImage>() : nullptr;
        if (!image) continue;
        glm::vec4 rect = image->UvRect();
        rect.x += step * offsetX;
        rect.y += step * offsetY;
        image->SetUvRect(rect);
    }
}

void ScrollAnimation::VisitFields(FieldVisitor& visitor) {
    visitor.Visit({"offsetX", "editor.title.scrollx"}, offsetX);
    visitor.Visit({"offsetY", "editor.title.scrolly"}, offsetY);
    visitor.Visit({"speedPerSecond", "editor.title.scrollspeed"}, speedPerSecond);
    visitor.VisitBases([&] { Animation::VisitFields(visitor); });
}

}  // namespace quilby
