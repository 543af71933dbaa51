#pragma once

#include <cstdint>

#include "engine/platform/SystemPointer.h"

namespace engine {

// The launcher's own pointer: moves and presses go into the engine's input as mouse events, so the
// launcher alone sees them. Its display is the rendering size.
class LauncherPointer final : public SystemPointer {
public:
    const char* Name() const override { return "the launcher's own pointer"; }
    glm::ivec2 DisplaySize() const override;
    glm::ivec2 Position() const override;
    void MoveTo(glm::ivec2 position) override;
    void SetButton(MouseButton button, bool down) override;

private:
    static glm::vec2 ToInput(glm::ivec2 position);
    // A move takes effect with the next frame's input; until then it is where the pointer is.
    glm::ivec2 moved_{0};
    std::int64_t movedInFrame_ = -1;
};

}  // namespace engine
