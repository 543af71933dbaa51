/*
 * Checks tweens that carry a point along a path of straight lines, cubic Bezier curves or a
 * Catmull-Rom curve. PathThrough builds a tween that reads and writes the fixture's position, and
 * the tests advance time with Frames, a quarter of a second per frame unless told otherwise, then
 * compare the position. They cover even speed, the moment the start is read, refused input, empty
 * paths and loops that continue from the end.
 */
#include <gtest/gtest.h>

#include <vector>

#include <glm/geometric.hpp>
#include <glm/vec3.hpp>

#include "TweenFixture.h"
#include "engine/core/Log.h"
#include "engine/tween/TweenManager.h"

using engine::PathType;
using glm::vec3;

namespace {

void ExpectNear(vec3 actual, vec3 expected, float tolerance = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

class PathTweenTest : public tweentest::TweenFixture {
protected:
    // The result is null when the path is refused, so the ease is set only on a real tween. A
    // linear ease makes the fraction of time equal the fraction of length, on which the expected
    // positions rest.
    std::shared_ptr<engine::PathTween> PathThrough(std::vector<vec3> waypoints, PathType type,
                                                   float duration = 1) {
        auto tween = engine::Tweens::Path([this] { return position; }, [this](vec3 p) { position = p; },
                                          std::move(waypoints), duration, type);
        if (tween) tween->SetEase(engine::Ease::Linear);
        return tween;
    }
    vec3 position{0, 0, 0};
};

TEST_F(PathTweenTest, LinearPathsMoveAtConstantSpeedAcrossSegments) {
    auto tween = PathThrough({{10, 0, 0}, {10, 30, 0}}, PathType::Linear, 4);
    Frames(8);  // half the time: 20 of the 40 units
    // The first 10 of those 20 units use up the leg along x, and the other 10 lead up the second
    // leg to (10, 10).
    ExpectNear(position, {10, 10, 0});
    Frames(8);
    ExpectNear(position, {10, 30, 0});
    EXPECT_FALSE(tween->IsActive());
}

TEST_F(PathTweenTest, ThePathStartsWherePointIsWhenTheTweenStarts) {
    auto tween = PathThrough({{0, 10, 0}}, PathType::Linear);
    tween->SetDelay(0.5f);
    Frames(1);
    // One of the two delay frames has passed, so this move must still count as the start. Half way
    // from (4, 0) to (0, 10) is then (2, 5).
    position = {4, 0, 0};
    Frames(3);  // the rest of the delay, then half way
    ExpectNear(position, {2, 5, 0});
    ExpectNear(tween->Path()->Start(), {4, 0, 0});
}

TEST_F(PathTweenTest, ACubicBezierTripleIsOneCurveFromTheCurrentPoint) {
    // Waypoint (10, 0), IN control (0, 10) near the start, OUT control (10, 10) near the waypoint:
    // a symmetric arch whose middle, by time and by length, is the curve's middle (5, 7.5).
    auto tween = PathThrough({{10, 0, 0}, {0, 10, 0}, {10, 10, 0}}, PathType::CubicBezier);
    ASSERT_NE(tween, nullptr);
    Frames(2);
    ASSERT_TRUE(tween->Path().has_value());
    EXPECT_EQ(tween->Path()->SegmentCount(), 1);
    // At the middle a cubic weighs its points 1, 3, 3, 1 over 8: x is (0 + 0 + 30 + 10) / 8 = 5
    // and y is (0 + 30 + 30 + 0) / 8 = 7.5.
    ExpectNear(position, {5, 7.5f, 0});
    Frames(2);
    ExpectNear(position, {10, 0, 0});
}

TEST_F(PathTweenTest, ACubicBezierPathOutOfTriplesIsRefused) {
    engine::LogCapture log;
    EXPECT_EQ(PathThrough({{1, 0, 0}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}}, PathType::CubicBezier), nullptr);
    EXPECT_EQ(log.Count("triples"), 1);
    EXPECT_EQ(ActiveCount(), 0);
    // The tween is made directly because PathThrough does not pass on the last argument, whose
    // value of 0 must be refused as well.
    EXPECT_EQ(engine::Tweens::Path([] { return vec3{}; }, [](vec3) {}, {{1, 0, 0}}, 1, PathType::Linear, 0),
              nullptr);
    EXPECT_EQ(log.Lines().size(), 2u);
}

TEST_F(PathTweenTest, CatmullRomPassesThroughEveryWaypoint) {
    const std::vector<vec3> waypoints = {{10, 10, 0}, {20, 0, 0}, {30, 10, 5}};
    auto tween = PathThrough(waypoints, PathType::CatmullRom);
    std::vector<float> closest(waypoints.size(), 1e9f);
    tween->OnUpdate([&] {
        for (size_t i = 0; i < waypoints.size(); ++i)
            closest[i] = std::min(closest[i], glm::distance(position, waypoints[i]));
    });
    // This runs 1.025 s, just past the end. Straight lines through the points measure about 43
    // units, so one frame covers a little over 0.1, and some frame must land within 0.2 of a
    // waypoint.
    Frames(410, 1.f / 400);
    for (size_t i = 0; i < waypoints.size(); ++i) EXPECT_LT(closest[i], 0.2f) << "waypoint " << i;
    ExpectNear(position, waypoints.back());
}

TEST_F(PathTweenTest, ASamplingTableKeepsTheSpeedEvenOnCurves) {
    // A half circle of radius 10 made of two quarter arcs; by length the quarter time is 45 degrees round.
    constexpr float k = 5.5228475f;  // 10 * 4/3 * (sqrt(2) - 1), the usual arc control distance
    auto tween =
        PathThrough({{10, 10, 0}, {0, k, 0}, {10 - k, 10, 0}, {20, 0, 0}, {10 + k, 10, 0}, {20, k, 0}},
                    PathType::CubicBezier);
    Frames(1);
    // The circle's centre is (10, 0), so 45 degrees round from the origin is 10 - 7.07 = 2.93
    // across and 7.07 up.
    ExpectNear(position, {10 - 7.0710678f, 7.0710678f, 0}, 0.05f);
    EXPECT_NEAR(tween->Path()->Length(), 31.4159f, 0.05f);
}

TEST_F(PathTweenTest, NoWaypointsMeansNoMotion) {
    position = {3, 4, 5};
    auto tween = PathThrough({}, PathType::CatmullRom);
    Frames(4);
    ExpectNear(position, {3, 4, 5});
    EXPECT_FALSE(tween->IsActive());
}

TEST_F(PathTweenTest, IncrementalLoopsCarryThePathOn) {
    auto tween = PathThrough({{5, 0, 0}, {5, 5, 0}}, PathType::Linear);
    tween->SetLoops(2, engine::LoopType::Incremental);
    Frames(6);  // half of the second pass, shifted by (5, 5)
    // The second pass starts where the first ended, at (5, 5). Half of the 10-unit path adds (5,
    // 0), giving (10, 5).
    ExpectNear(position, {10, 5, 0});
    Frames(2);
    ExpectNear(position, {10, 10, 0});
}

}  // namespace
