#pragma once

#include <memory>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/FreshOnCopy.h"
#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {
class Outline;
class Tween;
}  // namespace engine

namespace quilby {

// The feel of a launcher button under a pointer: it grows while the pointer is over it, can thicken its
// outline, plays the hover sound on entry and a click or back sound when pressed, and makes the main Wii
// Remote rumble briefly on entry. Every change starts from a settled look (a running tween is completed
// first), so quick enter and leave sequences always come back to the scale at rest.
class QuilbyButton : public engine::ComponentOf<QuilbyButton, engine::Behaviour>,
                     public engine::PointerEnterHandler,
                     public engine::PointerExitHandler,
                     public engine::PointerClickHandler {
public:
    static constexpr const char* kTypeName = "QuilbyButton";
    static constexpr float kScaleSeconds = 0.25f;

    bool shouldGetBigger = true;
    bool shouldOutline = false;
    bool shouldPlayClick = true;
    bool shouldPlayBack = false;
    bool shouldPlayHover = true;
    float multiplier = 1.175f;
    glm::vec2 outlineSource{5, 5};
    glm::vec2 outlineTarget{12, 12};
    float outlineFillTime = 0.2f;

    bool IsBigger() const { return isBigger_; }
    bool IsOutline() const { return isOutline_; }
    // Undoes the hover look.
    void GetSmaller();

    void OnPointerEnter(engine::PointerEventData& data) override;
    void OnPointerExit(engine::PointerEventData& data) override;
    void OnPointerClick(engine::PointerEventData& data) override;
    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    using TweenSlot = engine::FreshOnCopy<std::shared_ptr<engine::Tween>>;
    static void CompleteRunning(TweenSlot& tween);
    void ScaleBy(float factor);
    void OutlineTo(glm::vec2 distance);

    bool isBigger_ = false;
    bool isOutline_ = false;
    TweenSlot scaleTween_;
    TweenSlot outlineTween_;
    engine::Ref<engine::Outline> outline_;
};

}  // namespace quilby
