/*
 * Moves each holder's rectangle with one local path tween over the animation's duration, after
 * turning away waypoint lists the path type cannot use.
 */
#include "animations/PathAnimation.h"

#include <string>

#include "animations/EffectHolder.h"
#include "animations/MyVector2Extension.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

void PathAnimation::StartEffect(const EffectHolders& holders) {
    // An empty cubic Bezier list is tested by itself because zero also divides by three; it gets
    // the warning, whereas an empty list that passes here ends quietly below.
    if (!engine::TweenPath::AcceptsWaypointCount(pathType, positions.size()) ||
        (pathType == engine::PathType::CubicBezier && positions.empty())) {
        engine::Log::Warning("A cubic Bezier path takes its points in threes, not " +
                             std::to_string(positions.size()) + "; the path does not move");
        return;
    }
    // Without waypoints there is nowhere to go.
    if (positions.empty()) return;

    const std::vector<glm::vec3> waypoints = MyVector2Extension::ToVector3Array(positions);
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::LocalPath(&HolderRect(holder), waypoints, GetDuration(false), pathType,
                                                kSamplesPerSegment));
    }
}

// An empty key or title leaves a field out of the stored or the shown side, so positions is
// visited twice, once for each.
void PathAnimation::VisitFields(FieldVisitor& visitor) {
    // The waypoints are stored before the path type but shown after it.
    visitor.Visit({"positions", {}}, positions);
    visitor.Visit({"pathType", "editor.title.pathtype"}, pathType);
    visitor.Visit({{}, "editor.title.waypoints"}, positions);
    visitor.VisitBases([&] { TweenAnimation::VisitFields(visitor); });
}

}  // namespace quilby
