#pragma once

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"

namespace quilby {

// The launcher's rule for its controllers: the first of a kind to wake becomes T::_instance; a later one
// destroys itself. T names itself with T::kTypeName.
template <class T>
class SingleInstance {
public:
    // Called from Awake: true when self is now the instance; false (logged, self destroyed) when another is.
    static bool Claim(T* self) {
        if (T::_instance && T::_instance != self) {
            engine::Log::Warning(std::string("A second ") + T::kTypeName + " was destroyed");
            engine::Destroy(self);
            return false;
        }
        T::_instance = self;
        return true;
    }
    // Called from OnDestroy: true when self was the instance and no longer is.
    static bool Release(T* self) {
        if (T::_instance != self) return false;
        T::_instance = nullptr;
        return true;
    }
    // The instance for a static operation, or null with a logged warning naming the operation.
    static T* Require(const char* operation) {
        if (!T::_instance)
            engine::Log::Warning(std::string(T::kTypeName) + "." + operation + ": there is no " +
                                 T::kTypeName);
        return T::_instance;
    }
};

}  // namespace quilby
