/*
 * Checks the cleaning of names, the hover test on a button, the reading of on/off settings and the
 * turning of 2D points into 3D ones. Only the settings test needs the engine fixture, because it
 * goes through Prefs; the hover test builds a small node tree of its own.
 */
#include "animations/StaticUtils.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "animations/MyVector2Extension.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

using quilby::StaticUtils;

TEST(StaticUtilsTest, SanitizeStringTurnsFileAndUrlCharactersIntoZ) {
    EXPECT_EQ(StaticUtils::SanitizeString("My Banner 2.zip"), "My Banner 2.zip");
    EXPECT_EQ(StaticUtils::SanitizeString("a/b&c+d$e,f;g:h=i?j@k"), "azbzczdzezfzgzhzizjzk");
    // The length is passed because a string made from the literal alone would end at the nul. With
    // 7 characters the nul is inside and is replaced like the others.
    EXPECT_EQ(StaticUtils::SanitizeString(std::string("nul\0end", 7)), "nulzend");
    EXPECT_EQ(StaticUtils::SanitizeString(""), "");
}

// A 200 x 100 button at (50, 20) whose pivot sits at its bottom-left, turned and grown: none of that moves
// or widens the box, which stays centred on the position with the button's own size.
TEST(StaticUtilsTest, IsBeingHoveredUsesTheBoxOfTheOwnSizeAroundTheWorldPosition) {
    auto root = engine::Node::CreateDetached("Root");
    root->AddComponent<engine::RectTransform>()->SetSizeDelta({1080, 1920});
    engine::Node* node = engine::Node::Create("Button", root.get());
    auto* button = node->AddComponent<engine::RectTransform>();
    button->Place({0.5f, 0.5f}, {200, 100}, {50, 20}, {0, 0});
    button->SetLocalEulerAngles({0, 0, 30});
    button->SetLocalScale({2, 2, 1});
    struct Case {
        glm::vec2 pos;
        bool hovered;
    };
    // Half of 200 by 100 around (50, 20) spans x from -50 to 150 and y from -30 to 70, edges
    // included. A box drawn from the bottom-left pivot would span x from 50 to 250 and miss the
    // corner at (-50, -30).
    const std::vector<Case> cases = {
        {{50, 20}, true},      {{150, 70}, true},    {{-50, -30}, true},  // the centre and both corners
        {{150.5f, 20}, false}, {{50, 70.5f}, false}, {{-51, 20}, false},  // just outside each way
    };
    for (const Case& c : cases)
        EXPECT_EQ(StaticUtils::IsBeingHovered(button, c.pos), c.hovered) << c.pos.x << ", " << c.pos.y;
    EXPECT_FALSE(StaticUtils::IsBeingHovered(nullptr, {0, 0}));
}

class StaticUtilsPrefsTest : public testsupport::EngineFixture {};

// An unset key takes the default, which is judged by the same rule. A stored 2 gives false
// although the default is 1, so the stored value wins and only exactly 1 counts as on.
TEST_F(StaticUtilsPrefsTest, GetSettingBooleanIsTrueOnlyForOne) {
    EXPECT_TRUE(StaticUtils::GetSettingBoolean("Unset", 1));
    EXPECT_FALSE(StaticUtils::GetSettingBoolean("Unset", 0));
    for (const auto& [stored, expected] :
         std::vector<std::pair<int, bool>>{{1, true}, {0, false}, {2, false}}) {
        engine::Prefs::SetInt("Setting", stored);
        EXPECT_EQ(StaticUtils::GetSettingBoolean("Setting", 1), expected) << stored;
    }
}

TEST(MyVector2ExtensionTest, ToVector3ArrayKeepsTheOrderWithZZero) {
    const std::vector<glm::vec2> points = {{1, 2}, {-3, 4.5f}, {0, -7}};
    EXPECT_EQ(quilby::MyVector2Extension::ToVector3Array(points),
              (std::vector<glm::vec3>{{1, 2, 0}, {-3, 4.5f, 0}, {0, -7, 0}}));
    EXPECT_TRUE(quilby::MyVector2Extension::ToVector3Array({}).empty());
}

}  // namespace
