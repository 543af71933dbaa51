#include "animations/PathAnimation.h"

#include <string>
#include "animations/OptionOf.h"

#include "animations/EffectHolder.h"
#include "engine/core/Log.h"
#include "engine/ui/RectTweens.h"

namespace quilby {

void PathAnimation::StartEffect(const EffectHolders& holders) {
    if (!engine::TweenPath::AcceptsWaypointCount(pathType, positions.size()) ||
        (pathType == engine::PathType::CubicBezier && positions.empty())) {
        engine::Log::Warning("A cubic Bezier path takes its points in threes, not " +
                             std::to_string(positions.size()) + "; the path does not move");
        return;
    }
    // Without waypoints there is nowhere to go.
    if (positions.empty()) return;

    std::vector<glm::vec3> waypoints;
    waypoints.reserve(positions.size());
    for (const glm::vec2 position : positions) waypoints.emplace_back(position, 0);
    for (const auto& holder : holders) {
        KeepTween(engine::RectTweens::LocalPath(&HolderRect(holder), waypoints, GetDuration(false), pathType,
                                                kSamplesPerSegment));
    }
}

OptionList PathAnimation::GetOptions() {
    OptionList options = TweenAnimation::GetOptions();
    options.push_back(FieldOption("editor.title.pathtype", pathType));
    options.push_back(FieldOption("editor.title.waypoints", positions));
    return options;
}

}  // namespace quilby
