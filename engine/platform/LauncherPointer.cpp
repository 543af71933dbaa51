/*
 * Drives the engine's input as a pointer whose y counts from the top, turning it over in both
 * directions.
 */
#include "engine/platform/LauncherPointer.h"

#include <cmath>

#include "engine/core/Time.h"
#include "engine/platform/Screen.h"

namespace engine {

glm::ivec2 LauncherPointer::DisplaySize() const {
    return {Screen::Width(), Screen::Height()};
}

glm::ivec2 LauncherPointer::Position() const {
    // The injected move is not in Input yet. Without this, a SetButton right after MoveTo in the
    // same frame would press at the old place.
    if (movedInFrame_ == Time::frameCount()) return moved_;
    glm::vec2 mouse = Input::MousePosition();
    return {static_cast<int>(std::lround(mouse.x)),
            static_cast<int>(std::lround(static_cast<float>(Screen::Height()) - mouse.y))};
}

glm::vec2 LauncherPointer::ToInput(glm::ivec2 position) {
    return {static_cast<float>(position.x), static_cast<float>(Screen::Height() - position.y)};
}

void LauncherPointer::MoveTo(glm::ivec2 position) {
    moved_ = position;
    movedInFrame_ = Time::frameCount();
    Input::InjectMouseMove(ToInput(position));
}

void LauncherPointer::SetButton(MouseButton button, bool down) {
    Input::InjectMouseButton(button, down, ToInput(Position()));
}

}  // namespace engine
