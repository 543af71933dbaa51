#pragma once

#include <glm/glm.hpp>

#include "engine/core/Ref.h"
#include "engine/ui/Graphic.h"

namespace engine {

// Shows a graphic in its own colour times a tint that fades from one value to the next. When anyone else
// gives the graphic a colour, that colour becomes the one tinted, so repainting a widget keeps its tint.
class GraphicTint {
public:
    // Starts tinting a graphic (null for none) at the current tint.
    void Attach(Graphic* graphic);
    Graphic* Target() const { return graphic_.Get(); }

    // Fades to a tint over duration seconds, or jumps to it when duration is 0 or less. A fade towards the
    // tint already aimed at carries on.
    void FadeTo(glm::vec4 tint, float duration);
    void Step(float deltaTime);
    glm::vec4 Tint() const { return current_; }
    glm::vec4 TargetTint() const { return to_; }

private:
    void Write();

    Ref<Graphic> graphic_;
    glm::vec4 base_{1};
    glm::vec4 written_{1};
    glm::vec4 current_{1};
    glm::vec4 from_{1};
    glm::vec4 to_{1};
    float duration_ = 0;
    float elapsed_ = 0;
};

}  // namespace engine
