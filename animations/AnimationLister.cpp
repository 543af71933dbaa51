/*
 * Lists the nine effect classes in one compile-time table and looks entries up in it. Adding a
 * class here makes it both offered by GetAllAnimations and found by its stored name, since the
 * list and the lookups read the same array. GetInfo goes through FindClass with the effect's own
 * TypeName, so that name must equal the class's kTypeName.
 */
#include "animations/AnimationLister.h"

#include <algorithm>
#include <array>

#include "animations/FadeInAnimation.h"
#include "animations/FadeOutAnimation.h"
#include "animations/MovementAnimation.h"
#include "animations/OutlineAnimation.h"
#include "animations/PathAnimation.h"
#include "animations/RotationAnimation.h"
#include "animations/ScrollAnimation.h"
#include "animations/ShadowAnimation.h"
#include "animations/SizeAnimation.h"

namespace quilby {
namespace {

template <class T>
constexpr AnimationLister Entry(std::string_view name, std::string_view description) {
    // The lambda captures nothing, so it converts to the plain Factory pointer and the table can
    // stay constexpr. The result is cast to the base pointer because Factory returns exactly that
    // type.
    return {name, description, T::kTypeName,
            [] { return std::unique_ptr<Animation>(std::make_unique<T>()); }};
}

constexpr std::array kCatalogue{
    Entry<MovementAnimation>("editor.anim.movement.title", "editor.anim.movement.description"),
    Entry<RotationAnimation>("editor.anim.rotation.title", "editor.anim.rotation.description"),
    Entry<SizeAnimation>("editor.anim.scale.title", "editor.anim.scale.description"),
    Entry<PathAnimation>("editor.anim.path.title", "editor.anim.path.description"),
    Entry<ScrollAnimation>("editor.anim.scroll.title", "editor.anim.scroll.description"),
    Entry<ShadowAnimation>("editor.anim.shadow.title", "editor.anim.shadow.description"),
    Entry<FadeInAnimation>("editor.anim.fadein.title", "editor.anim.fadein.description"),
    Entry<FadeOutAnimation>("editor.anim.fadeout.title", "editor.anim.fadeout.description"),
    Entry<OutlineAnimation>("editor.anim.glow.title", "editor.anim.glow.description"),
};

}  // namespace

std::span<const AnimationLister> AnimationLister::GetAllAnimations() {
    return kCatalogue;
}

const AnimationLister* AnimationLister::GetInfo(const Animation& animation) {
    return FindClass(animation.TypeName());
}

const AnimationLister* AnimationLister::FindClass(std::string_view classType) {
    const auto found = std::find_if(kCatalogue.begin(), kCatalogue.end(), [&](const AnimationLister& entry) {
        return entry.classType == classType;
    });
    // The pointer goes into the static table, so it stays valid and nobody frees it.
    return found == kCatalogue.end() ? nullptr : &*found;
}

}  // namespace quilby
