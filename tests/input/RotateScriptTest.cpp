/*
 * Turns an element at -90 degrees a second for half a second from a start angle of 10 and expects
 * -35, so the script has to add to the angle it finds.
 */
#include <gtest/gtest.h>

#include "engine/ui/RectTransform.h"
#include "input/RotateScript.h"
#include "support/EngineFixture.h"

namespace {

class RotateScriptTest : public testsupport::EngineFixture {
protected:
    RotateScriptTest() : EngineFixture(270, 480) {}
};

TEST_F(RotateScriptTest, TheElementTurnsByItsSpeedTimesTheTimeThatPassed) {
    engine::Node* node = MakeRect(MakeCanvas(), "Spinner", {50, 50});
    engine::RectTransform::Of(node)->SetLocalEulerAngles({0, 0, 10});
    node->AddComponent<quilby::RotateScript>()->speed = -90;
    StepSeconds(0.5);
    EXPECT_NEAR(engine::RectTransform::Of(node)->LocalEulerAngles().z, 10 - 45, 0.01);
}

}  // namespace
