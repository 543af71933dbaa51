#pragma once

#include <glm/glm.hpp>

namespace engine {

// The look a selectable widget is in.
enum class SelectionState { Normal, Highlighted, Pressed, Selected, Disabled };

// The tint of a selectable widget's graphic in each state, and how long a change of tint takes.
struct ColorBlock {
    glm::vec4 normal{1, 1, 1, 1};
    glm::vec4 highlighted{0.94f, 0.94f, 0.94f, 1};
    glm::vec4 pressed{0.78f, 0.78f, 0.78f, 1};
    glm::vec4 selected{0.96f, 0.96f, 0.96f, 1};
    glm::vec4 disabled{0.78f, 0.78f, 0.78f, 0.5f};
    float fadeDuration = 0.1f;

    glm::vec4 For(SelectionState state) const {
        switch (state) {
            case SelectionState::Highlighted:
                return highlighted;
            case SelectionState::Pressed:
                return pressed;
            case SelectionState::Selected:
                return selected;
            case SelectionState::Disabled:
                return disabled;
            case SelectionState::Normal:
                break;
        }
        return normal;
    }
    bool operator==(const ColorBlock&) const = default;
};

}  // namespace engine
