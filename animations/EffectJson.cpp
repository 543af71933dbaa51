#include "animations/EffectJson.h"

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

constexpr std::string_view kTypeMember = "$type";
constexpr std::string_view kModuleName = "Quilby";

constexpr std::array<std::string_view, 2> kRotationModeNames{"ALWAYS_RIGHT", "SHORTEST"};
constexpr std::array<std::string_view, 3> kPathTypeNames{"Linear", "CatmullRom", "CubicBezier"};

const std::array<std::string_view, engine::kEaseCount>& EaseNames() {
    static const std::array<std::string_view, engine::kEaseCount> names = [] {
        std::array<std::string_view, engine::kEaseCount> all{};
        for (int i = 0; i < engine::kEaseCount; ++i)
            all[static_cast<size_t>(i)] = engine::EaseName(static_cast<engine::Ease>(i));
        return all;
    }();
    return names;
}

void WriteTiming(const Animation& animation, StoredJson& entry) {
    entry["startTime"] = animation.startTime;
    entry["endTime"] = animation.endTime;
    entry["loops"] = animation.loops;
    entry["loopDelay"] = animation.loopDelay;
}

void ReadTiming(const MemberReader& reader, Animation& animation) {
    reader.Read("startTime", animation.startTime);
    reader.Read("endTime", animation.endTime);
    reader.Read("loops", animation.loops);
    reader.Read("loopDelay", animation.loopDelay);
}

void WriteTween(const TweenAnimation& animation, StoredJson& entry) {
    entry["ease"] = EnumValue(static_cast<int>(animation.ease), EaseNames());
    WriteTiming(animation, entry);
}

void ReadTween(const MemberReader& reader, TweenAnimation& animation) {
    reader.ReadEnum("ease", animation.ease, EaseNames());
    ReadTiming(reader, animation);
}

// Each class's own members, then its bases'.

void WriteMembers(const MovementAnimation& animation, StoredJson& entry) {
    entry["finalPosition"] = Vector3Value(animation.finalPosition);
    WriteTween(animation, entry);
}

void ReadMembers(const MemberReader& reader, MovementAnimation& animation) {
    reader.Read("finalPosition", animation.finalPosition);
    ReadTween(reader, animation);
}

void WriteMembers(const RotationAnimation& animation, StoredJson& entry) {
    entry["finalRotation"] = Vector3Value(animation.finalRotation);
    entry["rotationMode"] = EnumValue(static_cast<int>(animation.rotationMode), kRotationModeNames);
    WriteTween(animation, entry);
}

void ReadMembers(const MemberReader& reader, RotationAnimation& animation) {
    reader.Read("finalRotation", animation.finalRotation);
    reader.ReadEnum("rotationMode", animation.rotationMode, kRotationModeNames);
    ReadTween(reader, animation);
}

void WriteMembers(const SizeAnimation& animation, StoredJson& entry) {
    entry["finalSize"] = Vector3Value(animation.finalSize);
    WriteTween(animation, entry);
}

void ReadMembers(const MemberReader& reader, SizeAnimation& animation) {
    reader.Read("finalSize", animation.finalSize);
    ReadTween(reader, animation);
}

void WriteMembers(const PathAnimation& animation, StoredJson& entry) {
    StoredJson positions = StoredJson::array();
    for (const glm::vec2 position : animation.positions) positions.push_back(Vector2Value(position));
    entry["positions"] = std::move(positions);
    entry["pathType"] = EnumValue(static_cast<int>(animation.pathType), kPathTypeNames);
    WriteTween(animation, entry);
}

void ReadMembers(const MemberReader& reader, PathAnimation& animation) {
    if (reader.Find("positions")) {
        animation.positions.clear();
        const auto positions = reader.Array("positions");
        for (size_t i = 0; i < positions.size(); ++i) {
            ReadVector2Value(positions[i], reader.What() + ".positions[" + std::to_string(i) + "]",
                             animation.positions.emplace_back(0, 0));
        }
    }
    reader.ReadEnum("pathType", animation.pathType, kPathTypeNames);
    ReadTween(reader, animation);
}

void WriteMembers(const ScrollAnimation& animation, StoredJson& entry) {
    entry["offsetX"] = animation.offsetX;
    entry["offsetY"] = animation.offsetY;
    entry["speedPerSecond"] = animation.speedPerSecond;
    WriteTiming(animation, entry);
}

void ReadMembers(const MemberReader& reader, ScrollAnimation& animation) {
    reader.Read("offsetX", animation.offsetX);
    reader.Read("offsetY", animation.offsetY);
    reader.Read("speedPerSecond", animation.speedPerSecond);
    ReadTiming(reader, animation);
}

void WriteMembers(const ShadowAnimation& animation, StoredJson& entry) {
    entry["shadowColor"] = ColourValue(animation.shadowColor);
    entry["shadowDirection"] = Vector2Value(animation.shadowDirection);
    entry["shadowFillTime"] = animation.shadowFillTime;
    WriteTween(animation, entry);
}

void ReadMembers(const MemberReader& reader, ShadowAnimation& animation) {
    reader.Read("shadowColor", animation.shadowColor);
    reader.Read("shadowDirection", animation.shadowDirection);
    reader.Read("shadowFillTime", animation.shadowFillTime);
    ReadTween(reader, animation);
}

void WriteMembers(const OutlineAnimation& animation, StoredJson& entry) {
    entry["outlineColor"] = ColourValue(animation.outlineColor);
    entry["outlineDirection"] = Vector2Value(animation.outlineDirection);
    entry["outlineFillTime"] = animation.outlineFillTime;
    WriteTween(animation, entry);
}

void ReadMembers(const MemberReader& reader, OutlineAnimation& animation) {
    reader.Read("outlineColor", animation.outlineColor);
    reader.Read("outlineDirection", animation.outlineDirection);
    reader.Read("outlineFillTime", animation.outlineFillTime);
    ReadTween(reader, animation);
}

// The fades have no members of their own.
void WriteMembers(const TweenAnimation& animation, StoredJson& entry) {
    WriteTween(animation, entry);
}

void ReadMembers(const MemberReader& reader, TweenAnimation& animation) {
    ReadTween(reader, animation);
}

struct EffectClass {
    std::string_view name;
    std::unique_ptr<Animation> (*make)();
    void (*write)(const Animation&, StoredJson&);
    void (*read)(const MemberReader&, Animation&);
};

template <class T>
constexpr EffectClass ClassOf() {
    return {T::kTypeName, [] { return std::unique_ptr<Animation>(std::make_unique<T>()); },
            [](const Animation& animation, StoredJson& entry) {
                WriteMembers(static_cast<const T&>(animation), entry);
            },
            [](const MemberReader& reader, Animation& animation) {
                ReadMembers(reader, static_cast<T&>(animation));
            }};
}

constexpr std::array<EffectClass, 9> kEffectClasses{
    ClassOf<MovementAnimation>(), ClassOf<RotationAnimation>(), ClassOf<SizeAnimation>(),
    ClassOf<PathAnimation>(),     ClassOf<ScrollAnimation>(),   ClassOf<ShadowAnimation>(),
    ClassOf<FadeInAnimation>(),   ClassOf<FadeOutAnimation>(),  ClassOf<OutlineAnimation>()};

const EffectClass* FindClass(std::string_view name) {
    const auto found = std::find_if(kEffectClasses.begin(), kEffectClasses.end(),
                                    [name](const EffectClass& effect) { return effect.name == name; });
    return found == kEffectClasses.end() ? nullptr : &*found;
}

// "MovementAnimation, Quilby" gives "MovementAnimation"; the module name is not checked, so packages
// written by other clients of the service read too.
std::string_view ClassNameOf(std::string_view typeText) {
    std::string_view name = typeText.substr(0, typeText.find(','));
    while (!name.empty() && name.front() == ' ') name.remove_prefix(1);
    while (!name.empty() && name.back() == ' ') name.remove_suffix(1);
    return name;
}

}  // namespace

StoredJson WriteEffect(const Animation& animation) {
    const EffectClass* effect = FindClass(animation.TypeName());
    if (!effect) {
        throw StoredFormError("effect class " + std::string(animation.TypeName()) + " cannot be stored");
    }
    StoredJson entry = StoredJson::object();
    entry[kTypeMember] = std::string(effect->name) + ", " + std::string(kModuleName);
    effect->write(animation, entry);
    return entry;
}

std::unique_ptr<Animation> ReadEffect(const StoredJson& entry, const std::string& what) {
    const MemberReader reader(entry, what);
    std::optional<std::string> typeText;
    reader.Read(kTypeMember, typeText);
    if (!typeText) reader.Fail(kTypeMember, "is missing");
    const EffectClass* effect = FindClass(ClassNameOf(*typeText));
    if (!effect) reader.Fail(kTypeMember, "names no effect class: " + *typeText);
    std::unique_ptr<Animation> animation = effect->make();
    effect->read(reader, *animation);
    return animation;
}

}  // namespace quilby
