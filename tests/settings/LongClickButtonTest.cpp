#include <gtest/gtest.h>

#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/DefaultControls.h"
#include "settings/LongClickButton.h"
#include "support/UiFixture.h"

namespace {

class LongClickButtonTest : public testsupport::UiFixture {
protected:
    LongClickButtonTest() {
        button = engine::DefaultControls::CreateButton(MakeCanvas(), "Hold");
        button->onClick.AddListener([this] { ++clicks; });
        hold = button->GetNode()->AddComponent<quilby::LongClickButton>();
        hold->onLongClick.AddListener([this] { ++longClicks; });
        hold->onRelease.AddListener([this] { ++releases; });
        Step();
    }

    engine::Button* button = nullptr;
    quilby::LongClickButton* hold = nullptr;
    int clicks = 0;
    int longClicks = 0;
    int releases = 0;
};

TEST_F(LongClickButtonTest, AHoldFiresOnceAndItsReleaseWhileATapStaysATap) {
    PressMouse(Centre());
    StepSeconds(0.3);
    EXPECT_TRUE(hold->PointerDown());
    EXPECT_EQ(longClicks, 0);
    StepSeconds(0.5);
    EXPECT_EQ(longClicks, 1);
    EXPECT_TRUE(hold->ExecutedCommand());
    EXPECT_EQ(releases, 0) << "still held";
    ReleaseMouse(Centre());
    Step();
    EXPECT_EQ(releases, 1);
    EXPECT_EQ(clicks, 0);
    EXPECT_FALSE(hold->ExecutedCommand()) << "the release resets it";

    TapNode(button->GetNode());
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(longClicks, 1);
    EXPECT_EQ(releases, 1) << "a tap is no long click's release";
}

}  // namespace
