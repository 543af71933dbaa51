#pragma once

#include <memory>
#include <span>
#include <string_view>

#include "animations/Animation.h"

namespace quilby {

// One kind of effect the editor offers: its title and description (label ids) and its class.
class AnimationLister {
public:
    using Factory = std::unique_ptr<Animation> (*)();

    // Every kind, in the order the editor lists them.
    static std::span<const AnimationLister> GetAllAnimations();
    // The entry of the effect's own class, or null.
    static const AnimationLister* GetInfo(const Animation& animation);
    // The entry of the class with this stored name, or null.
    static const AnimationLister* FindClass(std::string_view classType);

    std::string_view name;
    std::string_view description;
    // The class's stored name.
    std::string_view classType;
    // A new effect of the class, with its defaults.
    Factory create;
};

}  // namespace quilby
