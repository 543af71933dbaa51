#pragma once

#include <memory>

#include "engine/platform/SystemPointer.h"

namespace engine {

// A virtual absolute pointer made through uinput, for sessions where no other program may move the
// pointer (Wayland). The system cannot tell where it is, so it is where it was last moved.
class UinputPointer final : public SystemPointer {
public:
    // Null when /dev/uinput cannot be written (see the README's uinput rule) or the device is refused.
    static std::unique_ptr<UinputPointer> Open(glm::ivec2 displaySize);
    ~UinputPointer() override;
    UinputPointer(const UinputPointer&) = delete;
    UinputPointer& operator=(const UinputPointer&) = delete;

    const char* Name() const override { return "a uinput pointer"; }
    glm::ivec2 DisplaySize() const override { return displaySize_; }
    glm::ivec2 Position() const override { return position_; }
    void MoveTo(glm::ivec2 position) override;
    void SetButton(MouseButton button, bool down) override;

private:
    UinputPointer(int descriptor, glm::ivec2 displaySize)
        : descriptor_(descriptor), displaySize_(displaySize), position_(displaySize / 2) {}
    void Emit(int type, int code, int value);

    int descriptor_;
    glm::ivec2 displaySize_;
    glm::ivec2 position_;
};

}  // namespace engine
