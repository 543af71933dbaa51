/*
 * Answers at compile time on Android, elsewhere through the installed bridge.
 */
#include "engine/platform/Platform.h"

#include "engine/platform/PhoneBridge.h"

namespace engine {

bool Platform::IsPhone() {
#ifdef __ANDROID__
    return true;
#else
    return PhoneBridge::Current().IsPhone();
#endif
}

}  // namespace engine
