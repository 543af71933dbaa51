#pragma once

#include <memory>

#include "engine/platform/SystemPointer.h"

namespace engine {

// The X11 pointer, moved and pressed through the XTest extension. Under Wayland it would move only the
// X server's own pointer, so it is not chosen there.
class XTestPointer final : public SystemPointer {
public:
    // Null when there is no X display or it lacks XTest.
    static std::unique_ptr<XTestPointer> Open();
    ~XTestPointer() override;
    XTestPointer(const XTestPointer&) = delete;
    XTestPointer& operator=(const XTestPointer&) = delete;

    const char* Name() const override { return "the X11 pointer (XTest)"; }
    glm::ivec2 DisplaySize() const override;
    glm::ivec2 Position() const override;
    void MoveTo(glm::ivec2 position) override;
    void SetButton(MouseButton button, bool down) override;

private:
    explicit XTestPointer(void* display) : display_(display) {}
    // The X display, kept opaque so that Xlib's macros stay out of the engine's headers.
    void* display_;
};

}  // namespace engine
