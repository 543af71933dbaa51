/*
 * Checks that component types can be made from the names they are registered under. One test
 * registers the engine's types and makes a component from each name the registry reports; the
 * other adds a type of its own and looks up names that are and aren't known. Each test does its
 * own registering, so neither depends on the other having run first.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/assets/ComponentRegistry.h"
#include "engine/runtime/EngineComponents.h"

using engine::ComponentRegistry;

namespace {

class Marker : public engine::ComponentOf<Marker> {
public:
    static constexpr const char* kTypeName = "TestMarker";
};

TEST(ComponentRegistryTest, EveryRegisteredTypeMakesAComponentOfThatName) {
    engine::RegisterEngineComponents();
    auto names = ComponentRegistry::Names();
    // This list is a lower bound: a missing name fails, while further registered names are allowed
    // and are still checked by the loop below.
    for (const char* engineType : {"RectTransform",
                                   "Canvas",
                                   "CanvasGroup",
                                   "RectMask",
                                   "RoundedMask",
                                   "Camera",
                                   "Image",
                                   "RawImage",
                                   "Text",
                                   "Shadow",
                                   "Outline",
                                   "LayoutElement",
                                   "VerticalLayoutGroup",
                                   "HorizontalLayoutGroup",
                                   "GridLayoutGroup",
                                   "ContentSizeFitter",
                                   "Button",
                                   "Toggle",
                                   "Slider",
                                   "ScrollRect",
                                   "Dropdown",
                                   "InputField",
                                   "AudioSource",
                                   "VideoPlayer"})
        EXPECT_NE(std::find(names.begin(), names.end(), engineType), names.end()) << engineType;
    // The fatal assertion ends the test on a null component before TypeName() would be called on
    // it.
    for (const std::string& name : names) {
        auto component = ComponentRegistry::Create(name);
        ASSERT_TRUE(component) << name;
        EXPECT_EQ(component->TypeName(), name);
    }
}

TEST(ComponentRegistryTest, TheAppRegistersItsOwnTypesAndUnknownNamesMakeNothing) {
    ComponentRegistry::Register<Marker>();
    EXPECT_TRUE(ComponentRegistry::Has("TestMarker"));
    EXPECT_TRUE(dynamic_cast<Marker*>(ComponentRegistry::Create("TestMarker").get()));
    engine::RegisterEngineComponents();
    EXPECT_TRUE(ComponentRegistry::Has("TestMarker"))
        << "registering the engine's types again keeps the app's";
    // Names are matched by exact case, so this one, which differs from "TestMarker" only in its
    // capitals, gives null.
    EXPECT_FALSE(ComponentRegistry::Create("testmarker"));
}

}  // namespace
