/*
 * Makes tweens that animate one property of a rectangle, graphic or canvas group. Each public
 * function hands a getter and a setter, both holding the raw object pointer, to a Tweens factory,
 * and Bound then ties the result to that object's lifetime. The bound tween is what the caller
 * gets back.
 */
#include "engine/ui/RectTweens.h"

#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::RectTweens {
namespace {

// The target is checked before every read and write, so the raw pointers below never outlive it.
template <class TweenPtr, class Object>
TweenPtr Bound(TweenPtr tween, const Object* object) {
    // A null tween passes through untouched; otherwise object must be non-null, as it is
    // dereferenced here.
    if (tween) tween->SetTarget(object->GetLifetime());
    return tween;
}

}  // namespace

// Each write goes through SetLocalPosition, which subtracts the anchor reference of that moment,
// so values stay in the parent's units; z is animated too.
std::shared_ptr<Tweener<glm::vec3>> LocalMove(RectTransform* rect, glm::vec3 end, float duration) {
    return Bound(Tweens::To([rect] { return rect->LocalPosition(); },
                            [rect](glm::vec3 value) { rect->SetLocalPosition(value); }, end, duration),
                 rect);
}

// Animates the offset from the anchors, so the node keeps following them if the parent resizes
// midway; z is left alone.
std::shared_ptr<Tweener<glm::vec2>> AnchorMove(RectTransform* rect, glm::vec2 end, float duration) {
    return Bound(Tweens::To([rect] { return rect->AnchoredPosition(); },
                            [rect](glm::vec2 value) { rect->SetAnchoredPosition(value); }, end, duration),
                 rect);
}

// Changes only the matrix: GetRect keeps its size, so children anchored inside keep their layout
// and are scaled along with it.
std::shared_ptr<Tweener<glm::vec3>> Scale(RectTransform* rect, glm::vec3 end, float duration) {
    return Bound(Tweens::To([rect] { return rect->LocalScale(); },
                            [rect](glm::vec3 value) { rect->SetLocalScale(value); }, end, duration),
                 rect);
}

// Reads the stored angles, which SetLocalEulerAngles keeps as given: 370 degrees reads back as
// 370, where angles derived from the quaternion would come back folded.
std::shared_ptr<RotationTween> LocalRotate(RectTransform* rect, glm::vec3 endDegrees, float duration,
                                           RotateMode mode) {
    return Bound(Tweens::Rotate([rect] { return rect->LocalEulerAngles(); },
                                [rect](glm::vec3 value) { rect->SetLocalEulerAngles(value); }, endDegrees,
                                duration, mode),
                 rect);
}

std::shared_ptr<PathTween> LocalPath(RectTransform* rect, std::vector<glm::vec3> waypoints, float duration,
                                     PathType type, int samplesPerSegment) {
    return Bound(Tweens::Path([rect] { return rect->LocalPosition(); },
                              [rect](glm::vec3 value) { rect->SetLocalPosition(value); },
                              std::move(waypoints), duration, type, samplesPerSegment),
                 rect);
}

std::shared_ptr<Tweener<glm::vec4>> Color(Graphic* graphic, glm::vec4 end, float duration) {
    return Bound(Tweens::To([graphic] { return graphic->Color(); },
                            [graphic](glm::vec4 value) { graphic->SetColor(value); }, end, duration),
                 graphic);
}

std::shared_ptr<Tweener<float>> Fade(Graphic* graphic, float endAlpha, float duration) {
    return Bound(Tweens::To([graphic] { return graphic->Alpha(); },
                            [graphic](float value) { graphic->SetAlpha(value); }, endAlpha, duration),
                 graphic);
}

std::shared_ptr<Tweener<float>> Fade(CanvasGroup* group, float endAlpha, float duration) {
    return Bound(Tweens::To([group] { return group->Alpha(); },
                            [group](float value) { group->SetAlpha(value); }, endAlpha, duration),
                 group);
}

}  // namespace engine::RectTweens
