#pragma once

#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/platform/Input.h"

namespace engine {

// The pointer a Wii Remote drives, in display pixels (origin at the top left, y down) of the display's
// full resolution: the system's own mouse pointer where the desktop lets a program move it, else the
// launcher's pointer.
class SystemPointer {
public:
    virtual ~SystemPointer() = default;

    // The headless run's is always the launcher's own; a desktop tries XTest (X11, not under Wayland),
    // then a uinput pointer (when /dev/uinput may be written), then the launcher's own.
    static std::unique_ptr<SystemPointer> Choose(bool headless);

    virtual const char* Name() const = 0;
    virtual glm::ivec2 DisplaySize() const = 0;
    virtual glm::ivec2 Position() const = 0;
    virtual void MoveTo(glm::ivec2 position) = 0;
    virtual void SetButton(MouseButton button, bool down) = 0;
};

}  // namespace engine
