/*
 * Checks the option lists that effects hand out: which tags they carry and in what order, how the
 * typed getters and setters reach the effect's fields, and what they do once the effect is gone.
 * The first test goes through the whole catalogue, the other two take single effects. Later tests
 * pick options by position, so the order fixed in the first test is what their indices rest on.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimationLister.h"
#include "animations/MovementAnimation.h"
#include "animations/OptionOf.h"
#include "animations/ShadowAnimation.h"
#include "engine/core/Log.h"
#include "support/OptionTags.h"

namespace {

using quilby::Option;
using quilby::OptionOf;
using quilby::OptionType;
using testsupport::OptionTags;

TEST(EffectOptionsTest, EveryEffectListsTheWindowThenTheEaseThenItsOwnOptions) {
    engine::LogCapture quiet;
    const std::vector<std::string> window = {"editor.title.starttime", "editor.title.endtime.simple",
                                             "editor.title.shouldloop", "editor.title.loopdelay"};
    std::vector<std::string> eased = window;
    eased.push_back("editor.title.ease");
    // Takes head by value, so a call extends its own copy and the shared window and eased lists
    // stay unchanged.
    auto with = [](std::vector<std::string> head, std::vector<std::string> tail) {
        head.insert(head.end(), tail.begin(), tail.end());
        return head;
    };
    const std::map<std::string, std::vector<std::string>> expected = {
        {"MovementAnimation", with(eased, {"editor.title.finalpos"})},
        {"RotationAnimation", with(eased, {"editor.title.finalrot", "editor.title.rotmode"})},
        {"SizeAnimation", with(eased, {"editor.title.finalsize"})},
        {"PathAnimation", with(eased, {"editor.title.pathtype", "editor.title.waypoints"})},
        {"ScrollAnimation",
         with(window, {"editor.title.scrollx", "editor.title.scrolly", "editor.title.scrollspeed"})},
        {"ShadowAnimation", with(eased, {"editor.title.shadowcolor", "editor.title.shadowdirection",
                                         "editor.title.shadowfilltime"})},
        {"OutlineAnimation", with(eased, {"editor.title.outlinecolor", "editor.title.outlinedirection",
                                          "editor.title.outlinefilltime"})},
        {"FadeInAnimation", eased},
        {"FadeOutAnimation", eased},
    };
    // The loop goes over the catalogue, so a class that is expected but not listed would go
    // unnoticed without this count.
    ASSERT_EQ(quilby::AnimationLister::GetAllAnimations().size(), expected.size());
    for (const auto& kind : quilby::AnimationLister::GetAllAnimations()) {
        auto effect = kind.create();
        const auto found = expected.find(std::string(kind.classType));
        ASSERT_NE(found, expected.end()) << kind.classType;
        EXPECT_EQ(OptionTags(effect->GetOptions()), found->second) << kind.classType;
    }
}

TEST(EffectOptionsTest, OptionsReadAndWriteTheirFieldsWithTheirValueTypes) {
    engine::LogCapture quiet;
    quilby::MovementAnimation move;
    // The 9 in z is there to be lost: the option reads (3, 4), and writing (-1, 2) leaves (-1, 2,
    // 0).
    move.finalPosition = {3, 4, 9};
    auto options = move.GetOptions();
    const std::vector<OptionType> types = {OptionType::Float, OptionType::Float, OptionType::Bool,
                                           OptionType::Float, OptionType::Ease,  OptionType::Vector2};
    // Asserted because the indices up to 5 below need six options.
    ASSERT_EQ(options.size(), types.size());
    for (std::size_t i = 0; i < types.size(); ++i) EXPECT_EQ(options[i]->type, types[i]) << i;

    // Index 5 follows the four window options and the ease; the unchecked cast relies on the
    // Vector2 type compared above.
    auto& position = static_cast<OptionOf<glm::vec2>&>(*options[5]);
    EXPECT_EQ(position.getter(), glm::vec2(3, 4));
    position.setter({-1, 2});
    EXPECT_EQ(move.finalPosition, glm::vec3(-1, 2, 0)) << "a planar value is stored with z = 0";

    static_cast<OptionOf<engine::Ease>&>(*options[4]).setter(engine::Ease::InOutBack);
    EXPECT_EQ(move.ease, engine::Ease::InOutBack);
    static_cast<OptionOf<bool>&>(*options[2]).setter(true);
    EXPECT_TRUE(move.loops);

    quilby::ShadowAnimation shadow;
    auto shadowOptions = shadow.GetOptions();
    EXPECT_EQ(shadowOptions.back()->info, "editor.description.shadowfilltime");
    // An option without a description holds nullopt, not an empty string.
    EXPECT_EQ(shadowOptions.front()->info, std::nullopt);
    EXPECT_EQ(shadowOptions[5]->type, OptionType::Color);
}

TEST(EffectOptionsTest, OptionsThatOutliveTheirEffectReadDefaultsAndWriteNothing) {
    engine::LogCapture quiet;
    auto shadow = std::make_unique<quilby::ShadowAnimation>();
    shadow->fillTime = 2;
    auto options = shadow->GetOptions();
    // The list owns the option, so this reference outlives the effect.
    auto& fillTime = static_cast<OptionOf<float>&>(*options.back());
    EXPECT_FLOAT_EQ(fillTime.getter(), 2);

    shadow.reset();
    EXPECT_FLOAT_EQ(fillTime.getter(), 0);
    fillTime.setter(3);
    // Still 0, so the 3 was not kept in the option either.
    EXPECT_FLOAT_EQ(fillTime.getter(), 0);
}

}  // namespace
