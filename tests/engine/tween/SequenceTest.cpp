/*
 * Checks sequences, which place tweens, pauses and callbacks on one timeline and play them as a
 * single tween. Slot makes linear tweens that write to entries of slots, callbacks add to events,
 * and the tests step time in quarter seconds and compare both with a timeline worked out by hand.
 * They cover layout, loops, easing, rewinding, completion and killing, a target that ends early,
 * and content that must be refused.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "TweenFixture.h"
#include "engine/core/Log.h"
#include "engine/core/Ref.h"
#include "engine/tween/TweenManager.h"

using engine::Ease;
using engine::LoopType;
namespace Tweens = engine::Tweens;

namespace {

class SequenceTest : public tweentest::TweenFixture {
protected:
    // A linear tween of one of the slots, which start unwritten (-1).
    std::shared_ptr<engine::Tweener<float>> Slot(size_t index, float end, float duration) {
        // The getter reads an unwritten -1 as 0, so the tween starts at 0 while the slot still
        // shows whether anything wrote to it. The pointer goes into the vector, so slots must not
        // be resized while a tween lives.
        float* slot = &slots[index];
        auto tween = Tweens::To([slot] { return *slot < 0 ? 0.f : *slot; }, [slot](float v) { *slot = v; },
                                end, duration);
        tween->SetEase(Ease::Linear);
        return tween;
    }
    // Only the leading slots listed are compared; the rest may hold anything.
    void ExpectSlots(std::vector<float> expected) {
        for (size_t i = 0; i < expected.size(); ++i) EXPECT_FLOAT_EQ(slots[i], expected[i]) << "slot " << i;
    }
    std::vector<float> slots = std::vector<float>(4, -1.f);
    std::vector<std::string> events;
};

TEST_F(SequenceTest, AppendJoinAndIntervalsLayOutTheTimeline) {
    int joinedUpdates = 0;
    auto joined = Slot(1, 1, 0.5f);
    joined->OnUpdate([&] { ++joinedUpdates; });
    auto sequence = Tweens::NewSequence();
    // Slot 0 runs from 0 to 1 s and the joined slot 1 from 0 to 0.5 s. The interval lasts until
    // 1.5 s and slot 2 until 2.5 s.
    sequence->Append(Slot(0, 1, 1))
        .Join(joined)
        .AppendInterval(0.5f)
        .Append(Slot(2, 1, 1))
        .AppendCallback([&] { events.push_back("end"); });
    EXPECT_FLOAT_EQ(sequence->Duration(), 2.5f);
    EXPECT_EQ(ActiveCount(), 1) << "the nested tweens are not stepped on their own";

    Frames(1);
    ExpectSlots({0.25f, 0.5f, -1});
    Frames(3);  // 1 s
    ExpectSlots({1, 1, -1});
    Frames(2);  // 1.5 s: the last tween begins after the interval
    ExpectSlots({1, 1, 0});
    Frames(2);
    ExpectSlots({1, 1, 0.5f});
    EXPECT_TRUE(events.empty());
    Frames(2);
    ExpectSlots({1, 1, 1});
    EXPECT_EQ(events, std::vector<std::string>{"end"});
    EXPECT_FALSE(sequence->IsActive());
    EXPECT_EQ(joinedUpdates, 2) << "a nested tween is not shown again once it stands still";
}

TEST_F(SequenceTest, InsertAndPrependPlaceContentInTime) {
    auto sequence = Tweens::NewSequence();
    // Prepending 0.5 s shifts what is already placed: the tween goes from 1 s to 1.5 s and the
    // callback to 0.75 s. The joined tween lasts from 1.5 s to 2.5 s, which sets the duration.
    sequence->Insert(1, Slot(0, 1, 0.5f))
        .InsertCallback(0.25f, [&] { events.push_back("cb"); })
        .PrependInterval(0.5f)
        .Join(Slot(1, 1, 1));  // with the inserted tween, now at 1.5 s
    EXPECT_FLOAT_EQ(sequence->Duration(), 2.5f);
    Frames(2);
    EXPECT_TRUE(events.empty()) << "the callback moved from 0.25 s to 0.75 s";
    Frames(1);
    EXPECT_EQ(events, std::vector<std::string>{"cb"});
    Frames(3);  // 1.5 s
    ExpectSlots({0, 0});
    Frames(2);
    ExpectSlots({1, 0.5f});
}

TEST_F(SequenceTest, TweensStartFromTheValueTheTimelineReachedAndRestartFromTheFirstStart) {
    // Two tweens of one value: 0 to 1, then on to 3; the second reads 1 when it begins.
    auto sequence = Tweens::NewSequence();
    sequence->Append(Slot(0, 1, 1))
        .Append(Slot(0, 3, 1))
        .InsertCallback(1, [&] { events.push_back("mid"); })
        .AppendCallback([&] { events.push_back("lap"); });
    sequence->SetLoops(2, LoopType::Restart);
    Frames(6);
    // At 1.5 s the second tween is half way from 1 to 3, so the value is 2.
    EXPECT_FLOAT_EQ(slots[0], 2.f);
    Frames(3);  // into the second cycle
    EXPECT_FLOAT_EQ(slots[0], 0.25f);
    EXPECT_EQ(events, (std::vector<std::string>{"mid", "lap"}));
    Frames(5);
    EXPECT_FLOAT_EQ(slots[0], 2.f);
    Frames(2);
    EXPECT_FLOAT_EQ(slots[0], 3.f);
    EXPECT_EQ(events, (std::vector<std::string>{"mid", "lap", "mid", "lap"}));
}

TEST_F(SequenceTest, RestartRewindsEveryTweenToItsFirstStart) {
    auto sequence = Tweens::NewSequence();
    // Without auto-kill the finished sequence stays alive, so it can be restarted below.
    sequence->Append(Slot(0, 1, 1)).Append(Slot(0, 3, 1)).SetAutoKill(false);
    Frames(8);
    EXPECT_TRUE(sequence->IsComplete());
    sequence->Restart();
    // Both tweens write slot 0, one starting at 0 and the other at 1, so the first tween's start
    // has to be written last.
    EXPECT_FLOAT_EQ(slots[0], 0.f) << "the earliest start wins when going back";
    Frames(6);
    EXPECT_FLOAT_EQ(slots[0], 2.f);
}

TEST_F(SequenceTest, AYoyoSequencePlaysItsTimelineBackwards) {
    auto sequence = Tweens::NewSequence();
    sequence->Append(Slot(0, 1, 1)).Append(Slot(1, 1, 1)).InsertCallback(1.5f, [&] {
        events.push_back("mid");
    });
    sequence->SetLoops(2, LoopType::Yoyo);
    Frames(8);
    ExpectSlots({1, 1});
    Frames(3);  // 0.75 s back
    // The timeline is 2 s long, so 0.75 s back is its 1.25 s mark, where slot 1 is a quarter of
    // the way up.
    ExpectSlots({1, 0.25f});
    EXPECT_EQ(events, (std::vector<std::string>{"mid", "mid"})) << "crossed forth and back";
    Frames(5);
    ExpectSlots({0, 0});
    EXPECT_FALSE(sequence->IsActive());
}

TEST_F(SequenceTest, TheSequenceEaseShapesTheWholeTimeline) {
    auto sequence = Tweens::NewSequence();
    sequence->Append(Slot(0, 1, 1)).Append(Slot(1, 1, 1));
    EXPECT_EQ(sequence->GetEase(), Ease::Linear);
    sequence->SetEase(Ease::InQuad);
    Frames(4);  // half the time is a quarter of the timeline
    // InQuad gives 0.5 * 0.5 = 0.25 of 2 s, so the timeline stands at 0.5 s and the second tween
    // has not begun.
    ExpectSlots({0.5f, -1});
}

TEST_F(SequenceTest, CompleteAndKillReachEveryNestedTween) {
    int nestedCompletions = 0;
    auto first = Slot(0, 1, 1);
    first->OnComplete([&] { ++nestedCompletions; });
    auto sequence = Tweens::NewSequence();
    sequence->Append(first).Append(Slot(1, 2, 1)).AppendCallback([&] { events.push_back("end"); });
    Frames(1);
    sequence->Complete();
    ExpectSlots({1, 2});
    EXPECT_EQ(nestedCompletions, 1);
    EXPECT_EQ(events, std::vector<std::string>{"end"});
    EXPECT_FALSE(first->IsActive());

    int nestedKills = 0;
    auto inner = Slot(2, 1, 1);
    inner->OnKill([&] { ++nestedKills; });
    auto killed = Tweens::NewSequence();
    killed->Append(inner);
    Frames(2);
    killed->Kill();
    // These frames would take slot 2 to its end if the kill had not reached the nested tween.
    Frames(2);
    EXPECT_FLOAT_EQ(slots[2], 0.5f);
    EXPECT_EQ(nestedKills, 1);
    EXPECT_FALSE(inner->IsActive());
}

TEST_F(SequenceTest, ANestedTweenWhoseTargetEndsStopsAloneWithoutWriting) {
    engine::Lifetime target;
    auto sequence = Tweens::NewSequence();
    auto doomed = Slot(0, 1, 1);
    doomed->SetTarget(target);
    sequence->Append(doomed).Join(Slot(1, 1, 1));
    Frames(1);
    target.End();
    Frames(1);
    // The ended target leaves slot 0 at the 0.25 of the first frame, while its neighbour moves on
    // to 0.5.
    ExpectSlots({0.25f, 0.5f});
    EXPECT_FALSE(doomed->IsActive());
    EXPECT_TRUE(sequence->IsActive());
}

TEST_F(SequenceTest, ContentThatCannotFitIsRefused) {
    engine::LogCapture log;
    auto running = Slot(0, 1, 1);
    auto other = Tweens::NewSequence();
    auto taken = Slot(2, 1, 1);
    other->Append(taken);
    // This step starts running and other, which is why the first can no longer be nested and the
    // second takes no more content.
    Frames(1);
    auto endless = Slot(1, 1, 1);
    endless->SetLoops(-1);

    auto sequence = Tweens::NewSequence();
    // The six refusals are a tween already running, one that loops forever, one held by another
    // sequence, a null, the sequence itself and a negative interval. None of them may lengthen the
    // timeline, so the duration stays 0.
    sequence->Append(running).Append(endless).Append(taken).Append(nullptr).Append(sequence).AppendInterval(
        -1);
    EXPECT_FLOAT_EQ(sequence->Duration(), 0.f);
    EXPECT_EQ(log.Count("refused"), 6);

    taken->Pause();
    EXPECT_TRUE(log.Contains("Pause is ignored on a tween inside a sequence"));
    other->Append(Slot(3, 1, 1));
    EXPECT_TRUE(log.Contains("Append refused"));
}

}  // namespace
