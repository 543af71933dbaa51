#include "animations/RotationAnimation.h"

#include <cmath>

#include "animations/EffectHolder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"

namespace quilby {
namespace {

float FoldedDegrees(float degrees) {
    float folded = std::fmod(degrees, 360.f);
    if (folded < 0) folded += 360;
    // A tiny negative angle lands on 360 itself once added to.
    return folded >= 360 ? 0 : folded;
}

// The angles an orientation reads back as: each axis in [0, 360), so 360 and 720 read as 0.
glm::vec3 ReadBackEulerAngles(glm::vec3 degrees) {
    return {FoldedDegrees(degrees.x), FoldedDegrees(degrees.y), FoldedDegrees(degrees.z)};
}

}  // namespace

engine::RotateMode RotationAnimation::GetRelatedTweenMode() const {
    return rotationMode == RotationMode::SHORTEST ? engine::RotateMode::Fast
                                                  : engine::RotateMode::FastBeyond360;
}

void RotationAnimation::StartEffect(const EffectHolders& holders) {
    for (const auto& holder : holders) {
        engine::RectTransform& rect = HolderRect(holder);
        // A window that starts again turns again from the same orientation: a full turn left the angle at
        // 360, which would otherwise leave nothing to turn by.
        if (rotationMode == RotationMode::ALWAYS_RIGHT)
            rect.SetLocalEulerAngles(ReadBackEulerAngles(rect.LocalEulerAngles()));
        KeepTween(
            engine::RectTweens::LocalRotate(&rect, finalRotation, GetDuration(false), GetRelatedTweenMode()));
    }
}

void RotationAnimation::VisitFields(FieldVisitor& visitor) {
    visitor.Visit({"finalRotation", "editor.title.finalrot"}, finalRotation);
    visitor.Visit({"rotationMode", "editor.title.rotmode"}, rotationMode);
    visitor.VisitBases([&] { TweenAnimation::VisitFields(visitor); });
}

}  // namespace quilby
