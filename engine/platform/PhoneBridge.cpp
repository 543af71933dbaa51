#include "engine/platform/PhoneBridge.h"

#include "engine/core/Log.h"

#ifdef __ANDROID__
#include "engine/platform/android/AndroidPhoneBridge.h"
#else
#include "engine/platform/DesktopPhoneBridge.h"
#endif

namespace engine {
namespace {

std::unique_ptr<PhoneBridge> g_installed;

// Made on first use: the Android form takes its Java handles then, and keeps them until the process
// ends (never destroyed, as Java may be gone by the time static objects are).
PhoneBridge& PlatformBridge() {
#ifdef __ANDROID__
    static auto* bridge = new AndroidPhoneBridge;
    return *bridge;
#else
    static DesktopPhoneBridge bridge;
    return bridge;
#endif
}

}  // namespace

PhoneBridge& PhoneBridge::Current() {
    return g_installed ? *g_installed : PlatformBridge();
}

std::unique_ptr<PhoneBridge> PhoneBridge::Install(std::unique_ptr<PhoneBridge> bridge) {
    std::swap(g_installed, bridge);
    return bridge;
}

// NOLINTNEXTLINE(performance-unnecessary-value-param): by value, as a phone's picker keeps it
bool PhoneBridge::PickFile(const PickRequest& request, PickDone) {
    Log::Error("No file picker on this platform for \"" + request.title + "\"");
    return false;
}

}  // namespace engine
