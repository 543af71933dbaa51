/*
 * Checks how a rotation tween chooses its way: FastBeyond360 turns through the whole difference,
 * while Fast takes the shortest turn on each axis separately. Each case is sampled at a quarter of
 * the time and at the end.
 */
#include <gtest/gtest.h>

#include <string>

#include <glm/vec3.hpp>

#include "TweenFixture.h"
#include "engine/tween/TweenManager.h"

using engine::RotateMode;

namespace {

struct TurnCase {
    RotateMode mode;
    glm::vec3 from;
    glm::vec3 to;
    glm::vec3 atQuarter;
    glm::vec3 atEnd;
};

class RotationTweenTest : public tweentest::TweenFixture {};

TEST_F(RotationTweenTest, ModesTurnTheFullDifferenceOrTheShortestWay) {
    const TurnCase cases[] = {
        // Two full turns against none at all.
        {RotateMode::FastBeyond360, {0, 0, 0}, {0, 0, 720}, {0, 0, 180}, {0, 0, 720}},
        {RotateMode::Fast, {0, 0, 0}, {0, 0, 720}, {0, 0, 0}, {0, 0, 0}},
        // Each axis on its own: 270 is a quarter turn back, -200 a little less than half a turn forward.
        {RotateMode::Fast, {0, 10, 0}, {270, 10, -200}, {-22.5f, 10, 40}, {-90, 10, 160}},
        {RotateMode::FastBeyond360, {0, 10, 0}, {270, 10, -200}, {67.5f, 10, -50}, {270, 10, -200}},
    };
    for (const TurnCase& c : cases) {
        SCOPED_TRACE("mode " + std::to_string(static_cast<int>(c.mode)) + " to z " + std::to_string(c.to.z));
        // The tween's functions refer to this pass's local euler, so the manager is reset before
        // another case starts.
        engine::TweenManager::Instance().Reset();
        glm::vec3 euler = c.from;
        auto tween =
            engine::Tweens::Rotate([&] { return euler; }, [&](glm::vec3 e) { euler = e; }, c.to, 1.f, c.mode);
        tween->SetEase(engine::Ease::Linear);
        // One frame is a quarter of the 1 s duration. For Fast, 270 becomes -90 and gives -22.5
        // here, while FastBeyond360 gives 67.5.
        Frames(1);
        EXPECT_FLOAT_EQ(euler.x, c.atQuarter.x);
        EXPECT_FLOAT_EQ(euler.y, c.atQuarter.y);
        EXPECT_FLOAT_EQ(euler.z, c.atQuarter.z);
        Frames(3);
        EXPECT_FLOAT_EQ(euler.x, c.atEnd.x);
        EXPECT_FLOAT_EQ(euler.y, c.atEnd.y);
        EXPECT_FLOAT_EQ(euler.z, c.atEnd.z);
    }
}

}  // namespace
