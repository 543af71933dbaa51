/*
 * Plays icon and banner documents frame by frame and checks which layers are on screen, where they
 * sit and what the clocks read. A test makes a document, adds layers with a start and an end
 * second (-1 leaves the end open), gives an icon a tile or opens a banner, then steps to chosen
 * times. Icons follow a global clock that loops over the document's duration, banners a channel
 * clock that does not loop. The controller is reached through static calls, so its clocks and
 * current document are shared state that a test must restart or clear when it plays more than one
 * document.
 */
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "animations/AnimationController.h"
#include "animations/AnimationHolder.h"
#include "animations/FadeInAnimation.h"
#include "animations/MovementAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/Time.h"
#include "engine/media/Texture.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "support/PlaybackStage.h"

namespace {

using quilby::AnimatedImage;
using quilby::AnimationController;
using quilby::ChannelAnimation;
using quilby::CHANNELTYPE;

class PlaybackTest : public testsupport::PlaybackStage {};

// The loop is 5 s and the layer's window is 1 to 3 s in each. So 6.2 is 1.2 s into the second loop
// and shown, 8.2 is 3.2 s into it and hidden, and 13.5 is 3.5 s into the third and hidden. The
// times rise because one clock is played on through them all.
TEST_F(PlaybackTest, IconLayerShowsInItsWindowOfEveryLoop) {
    ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON, 5);
    AnimatedImage& layer = AddLayer(icon, 1, 3);
    AddTile(icon, 0);
    const struct {
        float at;
        bool shown;
    } samples[] = {{0.5f, false}, {1.5f, true},  {2.9f, true},  {3.5f, false}, {6.2f, true},
                   {7.9f, true},  {8.2f, false}, {11.5f, true}, {13.5f, false}};
    for (const auto& sample : samples) {
        PlayIconsTo(sample.at);
        EXPECT_EQ(layer.isActive, sample.shown) << sample.at;
        EXPECT_EQ(layer.holders.size(), sample.shown ? 1u : 0u) << sample.at;
    }
}

TEST_F(PlaybackTest, WholeLoopLayerIsRebuiltEachLoopOnlyWhenItRefreshes) {
    for (const bool refresh : {true, false}) {
        ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON, 5);
        AnimatedImage& layer = AddLayer(icon, 0, -1);
        layer.refreshAfterEnd = refresh;
        AddTile(icon, refresh ? 0 : 1);
        // The first pass leaves the icon clock at about 5.1 s, already past 4.9, so the second
        // pass has to start it from zero again.
        AnimationController::RestartIconAnimations();
        PlayIconsTo(4.9f);
        // Kept only to compare addresses. With refreshAfterEnd on, this node has been replaced by
        // the time of the comparison, so it must not be dereferenced there.
        const engine::Node* before = HolderNode(layer);
        ASSERT_NE(before, nullptr);
        PlayIconsTo(5.1f);
        ASSERT_EQ(layer.holders.size(), 1u);
        EXPECT_EQ(HolderNode(layer) != before, refresh) << "refreshAfterEnd " << refresh;
        // Keeps this pass's document from playing on beside the one the next pass makes.
        icon.Stop();
    }
}

// The same open-ended layer shows from 0 s on when the loop is 5 s long. With a duration of 0
// there is no loop to be inside of, so it stays off at every time sampled.
TEST_F(PlaybackTest, IconWithoutLoopLengthShowsNothing) {
    ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON, 0);
    AnimatedImage& layer = AddLayer(icon, 0, -1);
    AddTile(icon, 0);
    for (float at : {0.5f, 2.0f, 4.0f}) {
        PlayIconsTo(at);
        EXPECT_FALSE(layer.isActive) << at;
    }
}

TEST_F(PlaybackTest, FrozenIconClockTakesIconsOffUntilRestarted) {
    ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON, 5);
    AnimatedImage& layer = AddLayer(icon, 0, -1);
    AddTile(icon, 0);
    PlayIconsTo(1);
    ASSERT_TRUE(layer.isActive);

    AnimationController::FreezeGlobalTimer();
    Step(30);
    EXPECT_FALSE(layer.isActive);
    EXPECT_FALSE(AnimationController::IsGlobalTimerRunning());
    // A frozen icon clock reads -1, which lies before even a layer that starts at 0. That differs
    // from the channel clock, which freezes at 0 and keeps such a layer on show.
    EXPECT_EQ(AnimationController::GlobalTimer(), -1);

    AnimationController::RestartIconAnimations();
    Step();
    EXPECT_TRUE(layer.isActive);
    // The clock starts over instead of going on from the second at which it was frozen.
    EXPECT_LT(AnimationController::GlobalTimer(), 0.1f);
}

// Forty hours in, a float clock would no longer move at 144 frames a second.
TEST_F(PlaybackTest, TheIconClockKeepsItsPaceAfterDaysOfFrames) {
    ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON, 5);
    AddLayer(icon, 0, -1);
    AddTile(icon, 0);
    Step();
    // At 144000 s neighbouring floats lie 1/64 s apart, and a frame of 1/144 s is less than half
    // of that, so a float sum would round back to where it was. As 144000 is a multiple of the 5 s
    // loop, the extra 0.25 puts the measured second early in a loop, well clear of its end.
    engine::Time::BeginFrame(40 * 3600.0 + 0.25);
    Scene().Update();
    const float start = icon.GetTimelineTime();
    for (int frame = 0; frame < 144; ++frame) {
        engine::Time::BeginFrame(1.0 / 144);
        Scene().Update();
    }
    EXPECT_NEAR(icon.GetTimelineTime() - start, 1.0f, 1e-3f);
}

TEST_F(PlaybackTest, BannerLayersFollowTheChannelClockWithoutLooping) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& always = AddLayer(banner, 0, -1);
    AnimatedImage& late = AddLayer(banner, 10, -1);
    OpenBanner(banner);
    PlayChannelTo(9.9f);
    EXPECT_TRUE(always.isActive);
    EXPECT_FALSE(late.isActive);
    PlayChannelTo(20);
    EXPECT_TRUE(always.isActive);
    EXPECT_TRUE(late.isActive);
    // A holder sits in the container of its layer number, and that container sits in the view,
    // hence two parents up.
    EXPECT_EQ(HolderNode(late)->Parent()->Parent(), channelView);

    // Clearing the current document takes its layers off within the call; no frame is stepped
    // before the checks.
    AnimationController::ChangeCurrentAnimation(nullptr);
    EXPECT_FALSE(always.isActive);
    EXPECT_TRUE(always.holders.empty());
}

TEST_F(PlaybackTest, FrozenChannelClockShowsTheStartStill) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& first = AddLayer(banner, 0, -1);
    auto& move = static_cast<quilby::MovementAnimation&>(
        first.AddAnimation(std::make_unique<quilby::MovementAnimation>()));
    move.startTime = 0;
    move.endTime = 1;
    move.finalPosition = {300, 0, 0};
    AnimationController::ChangeCurrentAnimation(&banner);
    // Frozen before any frame has run, so the clock never leaves 0 and the move stays at its first
    // position through all 60 frames.
    AnimationController::FreezeChannelTimer();
    Step(60);
    ASSERT_TRUE(first.isActive);
    EXPECT_EQ(AnimationController::ChannelTimer(), 0);
    EXPECT_EQ(engine::RectTransform::Of(HolderNode(first))->LocalPosition().x, 0);

    AnimationController::UnfreezeChannelTimer();
    PlayChannelTo(1.5f);
    // The move ended at 1 s, so at 1.5 s the layer rests on finalPosition.
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(HolderNode(first))->LocalPosition().x, 300);
}

TEST_F(PlaybackTest, LayerContainersAreOrderedByNumberWhateverOrderTheyAppear) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    // The last argument is the layer number. The layers appear at 0, 0.5, 1 and 1.5 s with the
    // numbers 2, -1, 0 and 2, so containers kept in order of appearance would read 2, -1, 0.
    AddLayer(banner, 0, -1, 2);
    AddLayer(banner, 0.5f, -1, -1);
    AddLayer(banner, 1, -1, 0);
    AddLayer(banner, 1.5f, -1, 2);
    OpenBanner(banner);
    PlayChannelTo(0.1f);
    EXPECT_EQ(ContainerNames(*channelView), (std::vector<std::string>{"2"}));
    PlayChannelTo(2);
    EXPECT_EQ(ContainerNames(*channelView), (std::vector<std::string>{"-1", "0", "2"}));
    // Two layers of one number share its container, in the order they were shown.
    const engine::Node* two = channelView->Find("2");
    ASSERT_EQ(two->ChildCount(), 2);
    // The images list keeps the order of adding, so entries 0 and 3 are the two layers numbered 2.
    EXPECT_EQ(two->Child(0), HolderNode(*banner.images[0]));
    EXPECT_EQ(two->Child(1), HolderNode(*banner.images[3]));
}

TEST_F(PlaybackTest, LayerStartsAtItsInitialPlacementAndPictureSize) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& layer = AddLayer(banner, 0, -1);
    layer.initialLocalPosition = {10, -20, 0};
    layer.initialLocalScale = {2, 3, 1};
    layer.initialLocalRotation = {0, 0, 45};
    layer.initialColor = {1, 0.5f, 0.25f, 0.8f};
    OpenBanner(banner);
    Step();
    const auto* rect = engine::RectTransform::Of(HolderNode(layer));
    EXPECT_EQ(rect->LocalPosition(), glm::vec3(10, -20, 0));
    EXPECT_EQ(rect->LocalScale(), glm::vec3(2, 3, 1));
    EXPECT_FLOAT_EQ(rect->LocalEulerAngles().z, 45);
    // The size is that of the picture alone; the initial scale of 2 by 3 is held separately and
    // does not enter it.
    EXPECT_EQ(rect->SizeDelta(), glm::vec2(40, 20));
    EXPECT_EQ(HolderImage(layer)->Color(), layer.initialColor);
    EXPECT_EQ(HolderImage(layer)->GetTexture(), layer.image);
}

TEST_F(PlaybackTest, FadeInOnTransparentLayerStartsHiddenAndReachesOpaque) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& layer = AddLayer(banner, 0.5f, -1);
    layer.initialColor.a = 0;
    auto& fade = layer.AddAnimation(std::make_unique<quilby::FadeInAnimation>());
    fade.startTime = 0.5f;
    fade.endTime = 1.5f;
    OpenBanner(banner);
    PlayChannelTo(0.52f);
    ASSERT_TRUE(layer.isActive);
    // Only about 0.02 s of the one-second fade has passed, so the opacity must still be close to
    // the layer's initial 0.
    EXPECT_LT(HolderImage(layer)->Color().a, 0.1f);
    PlayChannelTo(2);
    EXPECT_FLOAT_EQ(HolderImage(layer)->Color().a, 1);
}

TEST_F(PlaybackTest, EffectThatCannotStartIsLoggedAndTheRestPlayOn) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& layer = AddLayer(banner, 0, -1);
    AnimatedImage& other = AddLayer(banner, 0, -1, 1);
    // A fade-in that belongs to no layer has no opacity to fade to.
    auto orphan = std::make_unique<quilby::FadeInAnimation>();
    orphan->startTime = 0;
    orphan->endTime = 1;
    // Put straight into the list instead of through AddAnimation, which leaves the effect without
    // a layer. It also comes first, so the move after it runs only if a failed start does not end
    // the pass over the list.
    layer.animationList.push_back(std::move(orphan));
    auto& move = static_cast<quilby::MovementAnimation&>(
        layer.AddAnimation(std::make_unique<quilby::MovementAnimation>()));
    move.endTime = 1;
    move.finalPosition = {0, 250, 0};

    // Has to exist before the banner opens, or a message logged during the start would be missed.
    engine::LogCapture log;
    OpenBanner(banner);
    PlayChannelTo(1.5f);
    EXPECT_TRUE(log.Contains("FadeInAnimation could not start"));
    EXPECT_FLOAT_EQ(engine::RectTransform::Of(HolderNode(layer))->LocalPosition().y, 250);
    EXPECT_TRUE(other.isActive);
}

TEST_F(PlaybackTest, PauseHoldsTheTimelineAndItsTimerText) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AddLayer(banner, 0, -1);
    OpenBanner(banner);
    PlayChannelTo(1.234f);
    const std::string before = timer->GetText();
    const float time = banner.GetTimelineTime();
    AnimationController::Pause();
    Step(120);
    EXPECT_TRUE(AnimationController::IsPaused());
    EXPECT_EQ(timer->GetText(), before);
    EXPECT_EQ(banner.GetTimelineTime(), time);

    // The first frame after resuming moves on by that frame alone, not by the two seconds of the pause.
    AnimationController::Resume();
    Step();
    const float resumed = banner.GetTimelineTime();
    EXPECT_NEAR(resumed, time + 1.f / 60, 1e-4);
    EXPECT_EQ(timer->GetText(), AnimationController::FormatTimer(resumed));
    Step(60);
    EXPECT_NEAR(banner.GetTimelineTime(), resumed + 1, 1e-3);
}

// Digits are cut, not rounded: 1.239 gives 1.23. A float written as 0.29 really holds 0.28999999,
// whose own hundredths would read 0.28, so the cut has to work on the decimal value. Negative
// times are cut towards zero, and one that comes out as zero loses its minus sign, as -0.001 does.
TEST(AnimationControllerTimerText, ShowsTruncatedHundredths) {
    const struct {
        float seconds;
        const char* text;
    } cases[] = {{0, "0.00"},
                 {0.05f, "0.05"},
                 {1.239f, "1.23"},
                 {12.999f, "12.99"},
                 {61.5f, "61.50"},
                 // Cut at the hundredths the value is written with, not at those of the nearest binary float.
                 {0.29f, "0.29"},
                 {0.299f, "0.29"},
                 {0.7f, "0.70"},
                 {1.15f, "1.15"},
                 {-0.29f, "-0.29"},
                 {-0.001f, "0.00"}};
    for (const auto& c : cases) EXPECT_EQ(AnimationController::FormatTimer(c.seconds), c.text) << c.seconds;
}

// A gif with no path is never shown. One with a path that yields no frames is shown all the same,
// with no texture and a size of 1 by 1.
TEST_F(PlaybackTest, MissingTemplateContentAndPathsShowNothingOrTheTemplate) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& gifWithoutPath = AddLayer(banner, 0, -1);
    gifWithoutPath.isGif = true;
    gifWithoutPath.image = nullptr;
    AnimatedImage& gifWithoutFrames = AddLayer(banner, 0, -1);
    gifWithoutFrames.isGif = true;
    gifWithoutFrames.image = nullptr;
    gifWithoutFrames.videoPath = "/nowhere/broken.gif";
    OpenBanner(banner);
    Step(5);
    EXPECT_FALSE(gifWithoutPath.isActive);
    ASSERT_TRUE(gifWithoutFrames.isActive);
    EXPECT_EQ(HolderImage(gifWithoutFrames)->GetTexture(), nullptr);
    EXPECT_EQ(engine::RectTransform::Of(HolderNode(gifWithoutFrames))->SizeDelta(), glm::vec2(1, 1));
}

}  // namespace
