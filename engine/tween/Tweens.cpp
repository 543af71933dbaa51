/*
 * Checks the arguments of a factory call, builds the tween and registers it with the TweenManager
 * before returning it. The To overloads share ValueTo, while Rotate and Path call the same check
 * themselves and NewSequence has no input to check. A refused call returns null and registers
 * nothing, so callers must test the result before chaining setters on it.
 */
#include "engine/tween/Tweens.h"

#include <cmath>
#include <string>
#include <utility>

#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

namespace engine::Tweens {

namespace {

// Generic over the callables so that one check serves every value type; factory only names the
// caller in the log.
template <class Getter, class Setter>
bool AcceptsTween(const char* factory, const Getter& getter, const Setter& setter, float duration) {
    if (!getter || !setter) {
        Log::Error(std::string("Tweens::") + factory + " needs both a getter and a setter");
        return false;
    }
    // NaN would slip past duration < 0 alone, as comparisons with it are false. Zero is accepted.
    if (!std::isfinite(duration) || duration < 0) {
        Log::Error(std::string("Tweens::") + factory + " needs a duration of zero or more seconds, not " +
                   std::to_string(duration));
        return false;
    }
    return true;
}

// Keeps the concrete type for the caller while the manager shares ownership. The tween waits in
// the manager's incoming list until the next Update, which leaves time to set its delay, loops or
// callbacks before its first step.
template <class TweenType>
std::shared_ptr<TweenType> Registered(std::shared_ptr<TweenType> tween) {
    TweenManager::Instance().Add(tween);
    return tween;
}

template <class T>
std::shared_ptr<Tweener<T>> ValueTo(std::function<T()> getter, std::function<void(T)> setter, T end,
                                    float duration) {
    // The check has to come before the moves below, which leave getter and setter unspecified.
    if (!AcceptsTween("To", getter, setter, duration)) return nullptr;
    return Registered(std::make_shared<Tweener<T>>(std::move(getter), std::move(setter), end, duration));
}

}  // namespace

std::shared_ptr<Tweener<float>> To(std::function<float()> getter, std::function<void(float)> setter,
                                   float end, float duration) {
    return ValueTo(std::move(getter), std::move(setter), end, duration);
}

std::shared_ptr<Tweener<glm::vec2>> To(std::function<glm::vec2()> getter,
                                       std::function<void(glm::vec2)> setter, glm::vec2 end, float duration) {
    return ValueTo(std::move(getter), std::move(setter), end, duration);
}

std::shared_ptr<Tweener<glm::vec3>> To(std::function<glm::vec3()> getter,
                                       std::function<void(glm::vec3)> setter, glm::vec3 end, float duration) {
    return ValueTo(std::move(getter), std::move(setter), end, duration);
}

std::shared_ptr<Tweener<glm::vec4>> To(std::function<glm::vec4()> getter,
                                       std::function<void(glm::vec4)> setter, glm::vec4 end, float duration) {
    return ValueTo(std::move(getter), std::move(setter), end, duration);
}

std::shared_ptr<RotationTween> Rotate(std::function<glm::vec3()> getter,
                                      std::function<void(glm::vec3)> setter, glm::vec3 endDegrees,
                                      float duration, RotateMode mode) {
    if (!AcceptsTween("Rotate", getter, setter, duration)) return nullptr;
    return Registered(
        std::make_shared<RotationTween>(std::move(getter), std::move(setter), endDegrees, duration, mode));
}

std::shared_ptr<PathTween> Path(std::function<glm::vec3()> getter, std::function<void(glm::vec3)> setter,
                                std::vector<glm::vec3> waypoints, float duration, PathType type,
                                int samplesPerSegment) {
    if (!AcceptsTween("Path", getter, setter, duration)) return nullptr;
    // Four waypoints, for example, are refused for CubicBezier, where TweenPath itself would
    // silently ignore the fourth.
    if (!TweenPath::AcceptsWaypointCount(type, waypoints.size())) {
        Log::Error(
            "Tweens::Path refused " + std::to_string(waypoints.size()) +
            " waypoints: a cubic Bezier path takes them in triples (waypoint, IN, OUT control points)");
        return nullptr;
    }
    // TweenPath would raise such a count to 1; here the caller is told instead.
    if (samplesPerSegment < 1) {
        Log::Error("Tweens::Path needs at least one length sample per segment, not " +
                   std::to_string(samplesPerSegment));
        return nullptr;
    }
    return Registered(std::make_shared<PathTween>(std::move(getter), std::move(setter), std::move(waypoints),
                                                  duration, type, samplesPerSegment));
}

// The manager takes the sequence up at its next Update, unless it has been killed or nested in
// another sequence by then.
std::shared_ptr<Sequence> NewSequence() {
    return Registered(std::make_shared<Sequence>());
}

}  // namespace engine::Tweens
