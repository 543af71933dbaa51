/*
 * Moves and presses the X server's pointer over a connection of its own, which the object opens
 * and closes. Xlib queues requests, so each move or button change is flushed at once instead of
 * waiting for a later call. Position asks the server, so it also reflects moves made by the user's
 * mouse.
 */
#include "engine/platform/XTestPointer.h"

#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>

#include <cstdlib>

namespace engine {

namespace {
Display* X(void* display) {
    return static_cast<Display*>(display);
}
}  // namespace

std::unique_ptr<XTestPointer> XTestPointer::Open() {
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name) return nullptr;
    Display* display = XOpenDisplay(name);
    if (!display) return nullptr;
    int event = 0, error = 0, major = 0, minor = 0;
    // Having the client library does not mean the server offers the extension, so it is asked
    // before a pointer is handed out.
    if (!XTestQueryExtension(display, &event, &error, &major, &minor)) {
        XCloseDisplay(display);
        return nullptr;
    }
    return std::unique_ptr<XTestPointer>(new XTestPointer(display));
}

XTestPointer::~XTestPointer() {
    XCloseDisplay(X(display_));
}

glm::ivec2 XTestPointer::DisplaySize() const {
    Display* display = X(display_);
    int screen = DefaultScreen(display);
    return {DisplayWidth(display, screen), DisplayHeight(display, screen)};
}

glm::ivec2 XTestPointer::Position() const {
    Display* display = X(display_);
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned int mask = 0;
    // The root coordinates are kept because they count from the screen's corner, whichever window
    // lies under the pointer.
    XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &mask);
    return {rootX, rootY};
}

void XTestPointer::MoveTo(glm::ivec2 position) {
    Display* display = X(display_);
    XTestFakeMotionEvent(display, DefaultScreen(display), position.x, position.y, CurrentTime);
    XFlush(display);
}

void XTestPointer::SetButton(MouseButton button, bool down) {
    // X numbers the buttons left 1, middle 2, right 3.
    unsigned int number = button == MouseButton::Left ? 1 : button == MouseButton::Middle ? 2 : 3;
    XTestFakeButtonEvent(X(display_), number, down ? True : False, CurrentTime);
    XFlush(X(display_));
}

}  // namespace engine
