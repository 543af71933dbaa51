/*
 * Creates a virtual absolute pointing device in the kernel and feeds it input events. Open sizes
 * the axes to the display, so one axis unit is one pixel; after that each move or button change is
 * written as events closed by a SYN_REPORT. The object owns the descriptor and removes the device
 * when it is destroyed.
 */
#include "engine/platform/UinputPointer.h"

#include <fcntl.h>
#include <linux/uinput.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cstring>

#include "engine/core/Log.h"

namespace engine {

namespace {

bool SetUpAxis(int descriptor, int code, int size) {
    uinput_abs_setup axis{};
    axis.code = static_cast<__u16>(code);
    axis.absinfo.minimum = 0;
    // Both ends of the range count: a width of 1920 gives 0 to 1919, the same range MoveTo clamps
    // to.
    axis.absinfo.maximum = size - 1;
    return ioctl(descriptor, UI_ABS_SETUP, &axis) == 0;
}

bool SetUpDevice(int descriptor, glm::ivec2 size) {
    // The event types and codes must be declared before UI_DEV_CREATE, which fixes what the device
    // can do; the chain stops at the first refusal.
    bool ok = ioctl(descriptor, UI_SET_EVBIT, EV_KEY) == 0 &&
              ioctl(descriptor, UI_SET_KEYBIT, BTN_LEFT) == 0 &&
              ioctl(descriptor, UI_SET_KEYBIT, BTN_RIGHT) == 0 &&
              ioctl(descriptor, UI_SET_KEYBIT, BTN_MIDDLE) == 0 &&
              ioctl(descriptor, UI_SET_EVBIT, EV_ABS) == 0 && ioctl(descriptor, UI_SET_ABSBIT, ABS_X) == 0 &&
              ioctl(descriptor, UI_SET_ABSBIT, ABS_Y) == 0 && ioctl(descriptor, UI_SET_EVBIT, EV_SYN) == 0 &&
              SetUpAxis(descriptor, ABS_X, size.x) && SetUpAxis(descriptor, ABS_Y, size.y);
    if (!ok) return false;
    uinput_setup setup{};
    setup.id.bustype = BUS_VIRTUAL;
    // The struct is zeroed and at most one byte less than the field is copied, so the name stays
    // null-terminated.
    std::strncpy(setup.name, "Quilby Wii Remote pointer", UINPUT_MAX_NAME_SIZE - 1);
    return ioctl(descriptor, UI_DEV_SETUP, &setup) == 0 && ioctl(descriptor, UI_DEV_CREATE) == 0;
}

}  // namespace

std::unique_ptr<UinputPointer> UinputPointer::Open(glm::ivec2 displaySize) {
    if (displaySize.x <= 0 || displaySize.y <= 0) return nullptr;
    int descriptor = open("/dev/uinput", O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return nullptr;
    if (!SetUpDevice(descriptor, displaySize)) {
        Log::Warning("uinput: the virtual pointer was refused");
        // No object owns the descriptor yet, so it is closed here.
        close(descriptor);
        return nullptr;
    }
    return std::unique_ptr<UinputPointer>(new UinputPointer(descriptor, displaySize));
}

UinputPointer::~UinputPointer() {
    ioctl(descriptor_, UI_DEV_DESTROY);
    close(descriptor_);
}

void UinputPointer::Emit(int type, int code, int value) {
    input_event event{};
    event.type = static_cast<__u16>(type);
    event.code = static_cast<__u16>(code);
    event.value = value;
    if (write(descriptor_, &event, sizeof event) != static_cast<ssize_t>(sizeof event))
        Log::Warning("uinput: an event was not taken");
}

void UinputPointer::MoveTo(glm::ivec2 position) {
    position_ = glm::clamp(position, glm::ivec2(0), displaySize_ - 1);
    Emit(EV_ABS, ABS_X, position_.x);
    Emit(EV_ABS, ABS_Y, position_.y);
    // The report closes the group, so readers take both axes as one move rather than two.
    Emit(EV_SYN, SYN_REPORT, 0);
}

void UinputPointer::SetButton(MouseButton button, bool down) {
    int code = button == MouseButton::Left     ? BTN_LEFT
               : button == MouseButton::Middle ? BTN_MIDDLE
                                               : BTN_RIGHT;
    Emit(EV_KEY, code, down ? 1 : 0);
    Emit(EV_SYN, SYN_REPORT, 0);
}

}  // namespace engine
