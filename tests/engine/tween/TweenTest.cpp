/*
 * Steps tweens by hand through the shared manager and checks values, callbacks and lifetime at
 * exact moments. Many tests move a float whose getter and setter count their calls, so they can
 * tell whether the property was touched at all, not only where it ended. A frame is a quarter of a
 * second unless a test passes its own length, which keeps the sums exact in floating point. The
 * last group drops that counting property and looks at the manager itself: tweens made during an
 * update, mass kills and removal in mixed order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "TweenFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenManager.h"

using engine::Ease;
using engine::LoopType;
namespace Tweens = engine::Tweens;

namespace {

// A float property that counts how often it is read and written.
struct Probe {
    float value = 0;
    int reads = 0;
    int writes = 0;

    std::function<float()> Getter() {
        return [this] {
            ++reads;
            return value;
        };
    }
    std::function<void(float)> Setter() {
        return [this](float v) {
            ++writes;
            value = v;
        };
    }
};

class TweenTest : public tweentest::TweenFixture {
protected:
    // Linear easing makes expected values plain proportions of elapsed time. The result is used at
    // once, so the arguments must be ones To accepts.
    std::shared_ptr<engine::Tweener<float>> LinearTo(float end, float duration) {
        auto tween = Tweens::To(probe.Getter(), probe.Setter(), end, duration);
        tween->SetEase(Ease::Linear);
        return tween;
    }
    // The tween closures point at this member, which is destroyed before the base destructor calls
    // Reset, so Reset must drop tweens without calling their getter or setter.
    Probe probe;
};

TEST_F(TweenTest, MovesToTheEndWithTheDefaultEaseAndEnds) {
    auto tween = Tweens::To(probe.Getter(), probe.Setter(), 8.f, 2.f);
    int completions = 0;
    tween->OnComplete([&] { ++completions; });
    EXPECT_EQ(tween->GetEase(), Ease::OutQuad);
    Frames(4);  // 1 s of 2
    EXPECT_FLOAT_EQ(probe.value, 6.f) << "OutQuad is 3/4 of the way at half time";
    EXPECT_TRUE(tween->IsPlaying());
    Frames(4);
    EXPECT_FLOAT_EQ(probe.value, 8.f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween->IsActive());
    Frames(2);
    EXPECT_EQ(ActiveCount(), 0);
    EXPECT_EQ(completions, 1);
}

TEST_F(TweenTest, ReadsTheStartValueWhenTheDelayEnds) {
    probe.value = 1;
    auto tween = LinearTo(5.f, 1.f);
    tween->SetDelay(0.5f);
    Frames(1);
    EXPECT_EQ(probe.reads, 0);
    EXPECT_EQ(probe.writes, 0) << "nothing is written while waiting";
    probe.value = 3;  // moved by someone else during the delay
    Frames(2);        // 0.5 s delay, then 0.25 s of motion
    EXPECT_EQ(probe.reads, 1);
    // A quarter of the way from 3 to 5 is 3.5. Had the start been read at creation, it would be 1
    // + 0.25 * 4 = 2.
    EXPECT_FLOAT_EQ(probe.value, 3.5f);
    EXPECT_FLOAT_EQ(tween->Elapsed(), 0.25f);
}

// The value and active state expected after the given time. A count of -1 loops without end;
// seconds must be a multiple of the 0.25 s frame, because the frame count is cut to an integer.
struct LoopCase {
    int loops;
    LoopType type;
    float seconds;
    float expected;
    bool active;
};

// Restart begins each cycle at 0, Yoyo runs every second cycle backwards, and Incremental starts
// each cycle where the last one ended. At 1.25 s Yoyo is at 4 - 1 = 3; at 2.25 s Incremental is at
// 2 * 4 + 1 = 9.
TEST_F(TweenTest, LoopsRestartTurnBackOrCarryOn) {
    // From 0 to 4 over 1 s, linear.
    const LoopCase cases[] = {
        {2, LoopType::Restart, 1.25f, 1, true},   {2, LoopType::Restart, 2, 4, false},
        {2, LoopType::Yoyo, 1.25f, 3, true},      {2, LoopType::Yoyo, 2, 0, false},
        {3, LoopType::Yoyo, 3, 4, false},         {3, LoopType::Incremental, 2.25f, 9, true},
        {3, LoopType::Incremental, 3, 12, false}, {-1, LoopType::Yoyo, 10.25f, 1, true},
        {-1, LoopType::Restart, 10.5f, 2, true},
    };
    for (const LoopCase& c : cases) {
        SCOPED_TRACE(std::to_string(c.loops) + " loops of type " + std::to_string(static_cast<int>(c.type)) +
                     " after " + std::to_string(c.seconds) + " s");
        // A tween still running from the row before would otherwise keep writing to the same
        // probe.
        engine::TweenManager::Instance().Reset();
        probe.value = 0;
        auto tween = LinearTo(4.f, 1.f);
        tween->SetLoops(c.loops, c.type);
        Frames(static_cast<int>(c.seconds / 0.25f));
        EXPECT_FLOAT_EQ(probe.value, c.expected);
        EXPECT_EQ(tween->IsActive(), c.active);
    }
}

TEST_F(TweenTest, ALongFrameCrossesSeveralCyclesAtOnce) {
    auto tween = LinearTo(4.f, 1.f);
    tween->SetLoops(-1, LoopType::Yoyo);
    Frames(1, 3.25f);  // cycles 0, 1 and 2 done; cycle 3 runs backwards
    EXPECT_EQ(tween->CompletedLoops(), 3);
    EXPECT_FLOAT_EQ(probe.value, 3.f);

    auto finite = Tweens::To([] { return 0.f; }, [](float) {}, 1.f, 1.f);
    int completions = 0;
    finite->SetLoops(3).OnComplete([&] { ++completions; });
    // One step of 100 s overshoots this 3 s tween, yet the loop count must stop at 3 and
    // OnComplete must run once, not once per cycle.
    Frames(1, 100.f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(finite->CompletedLoops(), 3);
}

TEST_F(TweenTest, CompleteJumpsToTheEndAndRunsOnCompleteOnce) {
    auto tween = LinearTo(10.f, 2.f);
    int completions = 0;
    int kills = 0;
    tween->SetLoops(2, LoopType::Incremental).OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
    Frames(1);
    tween->Complete();
    // The first Complete already ends the tween and leads to its one OnKill. The second Complete,
    // the Kill with completion and the later frames must add nothing to either count.
    tween->Complete();
    tween->Kill(true);
    Frames(3);
    EXPECT_FLOAT_EQ(probe.value, 20.f);
    EXPECT_EQ(completions, 1);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(tween->IsActive());
}

TEST_F(TweenTest, CompletingBeforeTheFirstStepStillReadsTheStart) {
    probe.value = 2;
    auto tween = LinearTo(6.f, 1.f);
    tween->SetDelay(5).SetLoops(2, LoopType::Yoyo);
    // The tween is still waiting and has not read its start, so Complete has to read it first. The
    // expected 2 differs from the probe's default of 0.
    tween->Complete();
    EXPECT_EQ(probe.reads, 1);
    EXPECT_FLOAT_EQ(probe.value, 2.f) << "two yoyo cycles end where they began";
}

TEST_F(TweenTest, KillLeavesTheValueWhereItStood) {
    auto tween = LinearTo(4.f, 1.f);
    int completions = 0;
    int kills = 0;
    tween->OnComplete([&] { ++completions; }).OnKill([&] { ++kills; });
    Frames(2);
    tween->Kill();
    const int writes = probe.writes;
    Frames(4);
    EXPECT_FLOAT_EQ(probe.value, 2.f);
    EXPECT_EQ(probe.writes, writes);
    EXPECT_EQ(completions, 0);
    EXPECT_EQ(kills, 1);
    EXPECT_FALSE(tween->IsActive());
}

TEST_F(TweenTest, PauseAndPlayContinueFromWhereTheyStood) {
    auto tween = LinearTo(4.f, 1.f);
    tween->SetDelay(0.5f);
    Frames(1);  // half the delay
    tween->Pause();
    // Two seconds would run out both the remaining delay and the whole tween if paused time
    // counted.
    Frames(8);
    EXPECT_FALSE(tween->IsPlaying());
    EXPECT_TRUE(tween->IsActive());
    EXPECT_EQ(probe.writes, 0);
    tween->Play();
    Frames(2);  // the rest of the delay, then 0.25 s
    EXPECT_FLOAT_EQ(probe.value, 1.f);
    tween->Pause();
    Frames(8);
    EXPECT_FLOAT_EQ(probe.value, 1.f);
    tween->Play();
    Frames(1);
    EXPECT_FLOAT_EQ(probe.value, 2.f);
}

TEST_F(TweenTest, RestartGoesBackToTheStartValueAndPlaysAgain) {
    probe.value = 1;
    auto tween = LinearTo(5.f, 1.f);
    int completions = 0;
    tween->SetAutoKill(false).SetDelay(0.25f).OnComplete([&] { ++completions; });
    Frames(5);
    EXPECT_TRUE(tween->IsComplete());
    EXPECT_TRUE(tween->IsActive()) << "without autoKill a complete tween stays";
    tween->Restart();
    // Restart puts the start value back at once, before another frame runs.
    EXPECT_FLOAT_EQ(probe.value, 1.f);
    Frames(3);  // the delay again, then 0.5 s
    EXPECT_FLOAT_EQ(probe.value, 3.f);
    EXPECT_EQ(probe.reads, 1) << "the start value is kept from the first start";
    Frames(2);
    EXPECT_EQ(completions, 2);
}

TEST_F(TweenTest, AnEndedTargetStopsTheTweenWithoutAnotherWrite) {
    auto target = std::make_unique<engine::Lifetime>();
    auto tween = LinearTo(4.f, 1.f);
    int kills = 0;
    tween->SetTarget(*target).OnKill([&] { ++kills; });
    Frames(1);
    const int writes = probe.writes;
    target->End();
    // By the end of this update the tween must be inactive and have run OnKill, with the setter
    // left alone.
    Frames(1);
    EXPECT_EQ(probe.writes, writes);
    EXPECT_FALSE(tween->IsActive());
    EXPECT_EQ(kills, 1);

    // Completing or killing with completion after the target is gone writes nothing either.
    engine::Lifetime gone;
    auto late = LinearTo(4.f, 1.f);
    late->SetTarget(gone);
    gone.End();
    // Kill with true normally moves the value to its end first; an ended target overrules that, so
    // neither getter nor setter runs.
    late->Kill(true);
    EXPECT_EQ(probe.writes, writes);
    EXPECT_EQ(probe.reads, 1) << "the second tween never read its start";
}

TEST_F(TweenTest, ColoursTweenEveryChannel) {
    glm::vec4 colour{1, 0, 0, 0};
    auto tween =
        Tweens::To([&] { return colour; }, [&](glm::vec4 c) { colour = c; }, glm::vec4{0, 1, 0.5f, 1}, 1.f);
    tween->SetEase(Ease::Linear);
    Frames(1);
    EXPECT_FLOAT_EQ(colour.x, 0.75f);
    EXPECT_FLOAT_EQ(colour.y, 0.25f);
    EXPECT_FLOAT_EQ(colour.z, 0.125f);
    EXPECT_FLOAT_EQ(colour.w, 0.25f);
}

TEST_F(TweenTest, AZeroDurationTweenEndsOnItsFirstStep) {
    probe.value = 1;
    auto tween = LinearTo(3.f, 0.f);
    int completions = 0;
    // Endless cycles of zero length would never use up a frame, so the duration overrules the loop
    // count and the tween completes once.
    tween->SetLoops(-1).OnComplete([&] { ++completions; });
    Frames(1);
    EXPECT_FLOAT_EQ(probe.value, 3.f);
    EXPECT_EQ(completions, 1);
    EXPECT_FALSE(tween->IsActive());
}

TEST_F(TweenTest, BadArgumentsAreRefusedAndLogged) {
    engine::LogCapture log;
    EXPECT_EQ(Tweens::To(probe.Getter(), probe.Setter(), 1.f, -1.f), nullptr);
    EXPECT_EQ(Tweens::To(probe.Getter(), probe.Setter(), 1.f, std::nanf("")), nullptr);
    EXPECT_EQ(Tweens::To(nullptr, probe.Setter(), 1.f, 1.f), nullptr);
    EXPECT_EQ(log.Count("Tweens::To"), 3);

    auto tween = LinearTo(4.f, 1.f);
    tween->SetLoops(0).SetDelay(-1);
    EXPECT_EQ(tween->Loops(), 1);
    EXPECT_FLOAT_EQ(tween->Delay(), 0.f);
    Frames(1);
    tween->SetDelay(1);
    EXPECT_FLOAT_EQ(tween->Delay(), 0.f) << "a running tween keeps its delay";
    // Three refused To calls, then one line each for zero loops, a negative delay and a delay set
    // after the start.
    EXPECT_EQ(log.Lines().size(), 6u);
}

class TweenManagerTest : public tweentest::TweenFixture {};

TEST_F(TweenManagerTest, TweensMadeDuringAnUpdateStepFromTheNext) {
    float first = 0;
    float second = 0;
    std::shared_ptr<engine::Tweener<float>> made;
    // The returned pointer is dropped after this statement, so the manager has to keep the tween
    // alive. Its duration is exactly one frame, which makes OnComplete run inside the coming
    // update.
    Tweens::To([&] { return first; }, [&](float v) { first = v; }, 1.f, 0.25f)
        ->SetEase(Ease::Linear)
        .OnComplete([&] {
            made = Tweens::To([&] { return second; }, [&](float v) { second = v; }, 1.f, 1.f);
            made->SetEase(Ease::Linear);
        });
    Frames(1);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(second, 0.f);
    EXPECT_FLOAT_EQ(made->Elapsed(), 0.f);
    EXPECT_EQ(ActiveCount(), 1);
    Frames(1);
    EXPECT_FLOAT_EQ(second, 0.25f);
}

TEST_F(TweenManagerTest, KillAllRunsOnKillAndResetRunsNothing) {
    int kills = 0;
    auto count = [&] { ++kills; };
    auto makeTween = [&] { return Tweens::To([] { return 0.f; }, [](float) {}, 1.f, 1.f); };
    makeTween()->OnKill(count);
    makeTween()->OnKill(count);
    Frames(1);
    auto waiting = makeTween();  // made after the last update, not yet stepped
    waiting->OnKill(count);
    EXPECT_EQ(ActiveCount(), 3);
    engine::TweenManager::Instance().KillAll();
    EXPECT_EQ(kills, 3);
    EXPECT_EQ(ActiveCount(), 0);

    auto dropped = makeTween();
    // The counter hangs on both callbacks, so the total would pass 3 if Reset ran either one.
    dropped->OnKill(count).OnComplete(count);
    engine::TweenManager::Instance().Reset();
    EXPECT_EQ(kills, 3);
    EXPECT_FALSE(dropped->IsActive());
}

TEST_F(TweenManagerTest, ManyTweensEndingInAnyOrderLeaveTheRestRunning) {
    std::vector<float> values(100, 0.f);
    std::vector<std::shared_ptr<engine::Tweener<float>>> tweens;
    for (size_t i = 0; i < values.size(); ++i) {
        // The closures keep this address, so the vector is sized up front and must not grow while
        // the tweens run.
        float* slot = &values[i];
        tweens.push_back(Tweens::To([slot] { return *slot; }, [slot](float v) { *slot = v; }, 1.f, 1.f));
        tweens.back()->SetEase(Ease::Linear);
    }
    for (size_t i = 0; i < tweens.size(); i += 3) tweens[i]->Kill();
    Frames(2);
    for (size_t i = 0; i < tweens.size(); i += 2) tweens[i]->Complete();
    Frames(1);
    for (size_t i = 0; i < values.size(); ++i) {
        // Multiples of 3 were killed before moving, and completing some of them later changes
        // nothing. The other even ones jumped to 1, and the rest ran three frames. That leaves 100
        // - 34 - 33 = 33 active.
        const float expected = i % 3 == 0 ? 0.f : i % 2 == 0 ? 1.f : 0.75f;
        EXPECT_FLOAT_EQ(values[i], expected) << "tween " << i;
    }
    EXPECT_EQ(ActiveCount(), 33);
}

}  // namespace
