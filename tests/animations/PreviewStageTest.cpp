/*
 * Shows documents on the preview stage of a fully built scene and checks where their layers are
 * drawn, what is heard and what is cleared as the stage slides in and out. Showing a document
 * holds the channel clock at 0 while the stage slides for kSlideSeconds; once it has arrived, the
 * clock runs and the layers and sound follow it. Hiding counts as closed at once, but the stage
 * stays active until it has slid away. The controllers are static and refer to documents the tests
 * own, so a document must be stopped before it is destroyed.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationController.h"
#include "animations/ChannelAnimation.h"
#include "animations/PreviewController.h"
#include "app/MainScene.h"
#include "channels/AppHandler.h"
#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "channels/ChannelController.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Node.h"
#include "engine/core/Time.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Texture.h"
#include "engine/playback/AudioSource.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"
#include "support/MediaWav.h"

namespace {

using namespace quilby;

// These paths begin at the root node of the preview layout, "Preview". The launcher's scene has
// "Main" there, so its test spells out paths of its own.
constexpr const char* kStage = "Preview/GameCanvas/PreviewStage/MainDecoy";
constexpr const char* kChannelDecoy =
    "Preview/GameCanvas/PreviewStage/MainDecoy/DecoyBanner/ChannelObjects/ChannelDecoy";
constexpr const char* kIconDecoy =
    "Preview/GameCanvas/PreviewStage/MainDecoy/DecoyIcon/Channel/ChannelObjects/IconDecoy";
constexpr float kSlide = PreviewController::kSlideSeconds;

// Asks for the flag and a built holder together, since the flag alone would not prove that there
// is anything to draw.
bool Shown(const AnimatedImage& layer) {
    return layer.isActive && !layer.holders.empty();
}

// The layer is drawn in exactly the one place given.
bool ShownIn(const AnimatedImage& layer, const engine::Node* place) {
    // More than one holder fails too, so a layer left behind in its former place is noticed. The
    // handle is checked before use because it can be empty. The place is two levels up: the
    // holder's parent is the container of the layer number.
    if (!Shown(layer) || layer.holders.size() != 1 || !layer.holders[0]) return false;
    const engine::Node* container = layer.holders[0]->Parent();
    return container && container->Parent() == place;
}

// The scene "quilby --preview" runs: the stage with playback and the sound, from the shipped layouts, on
// the headless engine. The documents belong to the test.
class PreviewStageTest : public testsupport::EngineFixture {
protected:
    // Small, so that drawing many seconds of frames in software stays quick.
    PreviewStageTest() : EngineFixture(270, 480) {
        EXPECT_TRUE(MainScene::Build(Scene(), MainScene::kPreviewLayout));
        Step();
    }
    ~PreviewStageTest() override {
        // Runs while the scene still exists: the documents are freed after this body, and the base
        // fixture is torn down after them.
        for (auto& document : documents_) document->Stop();
    }

    // The reference stays good when more documents are added, because the vector moves only the
    // pointers and not the documents.
    ChannelAnimation& MakeDocument(CHANNELTYPE type, float duration = 5) {
        auto document = std::make_unique<ChannelAnimation>(type);
        document->duration = duration;
        document->SetupBackground();
        documents_.push_back(std::move(document));
        return *documents_.back();
    }
    // An app icon layer gets no picture of its own; what it shows is chosen when it plays.
    static AnimatedImage& AddLayer(ChannelAnimation& document, float start, float end, bool appIcon = false) {
        auto layer = std::make_unique<AnimatedImage>();
        layer->isIcon = appIcon;
        if (!appIcon) {
            layer->imageName = "picture.png";
            layer->image = engine::Texture::Solid(40, 20, {0.2f, 0.6f, 0.9f, 1});
        }
        layer->startTime = start;
        layer->endTime = end;
        return document.AddImage(std::move(layer));
    }

    // Runs whole frames, so the clock may end up to one frame past the time asked for. The small
    // allowance keeps rounding in the summed frame times from adding a frame, and a time already
    // reached steps none.
    void StepTo(double time) {
        while (engine::Time::time() < time - 1e-9) Step();
    }
    // Shows the document as the settings' lists do, and gives the time its slide ends.
    static double Show(ChannelAnimation& document) {
        // The three flags leave both overlays off. No frame runs during the call, so the slide is
        // counted from the present time.
        PreviewController::ShowDecoy(&document, false, false, false);
        return engine::Time::time() + kSlide;
    }

    // 0 when the stage stands in place, and above 0 while it is still sliding in.
    static float StageY(engine::Node* stage) { return engine::RectTransform::Of(stage)->LocalPosition().y; }
    engine::AudioSource* Source(const char* name) {
        return NodeAt(std::string("Preview/Controllers/Audio/") + name)->GetComponent<engine::AudioSource>();
    }

private:
    std::vector<std::unique_ptr<ChannelAnimation>> documents_;
};

TEST_F(PreviewStageTest, AnIconLoopsOnTheChannelClockFromTheEndOfItsSlideWithThePlaceholderAppIcon) {
    ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON, 5);
    AnimatedImage& picture = AddLayer(icon, 1, 3);
    AnimatedImage& appIcon = AddLayer(icon, 0, -1, true);
    // The home grid's icon clock stands 2.5 s into its loop: on it, the picture would show at other times.
    StepTo(2.5);
    // Shown at 2.5 s on the icon clock. Were that clock used, the first sample would be read at
    // 3.4 s plus the slide instead of at 0.9 s.
    const double slideEnd = Show(icon);
    engine::Node* place = NodeAt(kIconDecoy);

    struct Moment {
        double afterSlide;
        bool shown;
    };
    // Each loop is 5 s with the picture on from 1 to 3 s, so 6.1 is 1.1 s into the second loop and
    // shown, while 8.1 is 3.1 s into it and hidden. The samples keep 0.1 s away from each edge,
    // more than the one frame by which StepTo can overshoot.
    for (const Moment moment : std::vector<Moment>{{0.9, false},
                                                   {1.1, true},
                                                   {2.9, true},
                                                   {3.1, false},
                                                   {5.9, false},
                                                   {6.1, true},
                                                   {7.9, true},
                                                   {8.1, false},
                                                   {11.1, true}}) {
        StepTo(slideEnd + moment.afterSlide);
        SCOPED_TRACE(moment.afterSlide);
        EXPECT_EQ(ShownIn(picture, place), moment.shown);
    }
    ASSERT_TRUE(ShownIn(appIcon, place));
    auto* raw = appIcon.holders[0]->GetComponent<engine::RawImage>();
    ASSERT_NE(AnimationController::IconDefaultTexture(), nullptr);
    // No app belongs to a document shown this way, so the app icon layer falls back to the default
    // texture, at the fixed icon size both ways.
    EXPECT_EQ(raw->GetTexture(), AnimationController::IconDefaultTexture());
    EXPECT_EQ(engine::RectTransform::Of(appIcon.holders[0].Get())->SizeDelta(),
              glm::vec2(AnimationController::kAppIconSize));
}

TEST_F(PreviewStageTest, AnIconPlayingOnItsTileIsBuiltAgainOnTheStageAndGoesBackWhenHidden) {
    engine::Node::Create("Channels", Scene().Root())->AddComponent<ChannelController>();
    ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON);
    AnimatedImage& layer = AddLayer(icon, 0, -1);
    // Not rebuilt by its loop coming round: only going on the stage builds it again.
    layer.refreshAfterEnd = false;
    Channel* channel = ChannelController::SetupChannel(
        std::make_unique<Channel>(std::make_shared<AppInfo>("App", "app.package", nullptr)));
    engine::Node* tile = engine::Layouts::Instantiate("layouts/home.json", "ChannelTile", NodeAt("Preview"));
    const engine::Node* onTile = tile->GetComponent<AppHandler>()->IconImageHolder();
    tile->GetComponent<AppHandler>()->Draw(*channel);
    channel->SetIconAnimation("icon_test.zip");
    // The resolver hands back the test's document whatever name it is asked for, so no archive
    // called icon_test.zip has to exist.
    channel->ResolveAnimations([&icon](const std::string&) { return &icon; });
    Step();
    ASSERT_TRUE(ShownIn(layer, onTile));

    StepTo(Show(icon) + 0.1);
    // ShownIn accepts a single holder only, so this also proves that the layer has left its tile.
    EXPECT_TRUE(ShownIn(layer, NodeAt(kIconDecoy)));
    PreviewController::HideDecoy(false);
    StepTo(engine::Time::time() + kSlide + 0.1);
    EXPECT_TRUE(ShownIn(layer, onTile));
}

// Both ways of hiding close the stage. From the editor the banner stays the current document with
// its layer still built; from elsewhere it is dropped and the layer goes with it.
TEST_F(PreviewStageTest, HidingFromTheEditorKeepsTheDocumentCurrentAndFromElsewhereRemovesItsLayers) {
    for (const bool isEditor : {true, false}) {
        SCOPED_TRACE(isEditor ? "from the editor" : "from elsewhere");
        ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
        AnimatedImage& layer = AddLayer(banner, 0, -1);
        StepTo(Show(banner) + 0.5);
        ASSERT_TRUE(ShownIn(layer, NodeAt(kChannelDecoy)));
        ASSERT_TRUE(PreviewController::IsOpen());

        PreviewController::HideDecoy(isEditor);
        EXPECT_FALSE(PreviewController::IsOpen()) << "closed as soon as it starts to slide away";
        // Half the slide now and half after the check, plus 0.05 s, so that the stage is seen once
        // on its way and once after it has gone.
        StepTo(engine::Time::time() + kSlide / 2);
        EXPECT_TRUE(NodeAt(kStage)->ActiveInHierarchy()) << "still sliding";
        StepTo(engine::Time::time() + kSlide / 2 + 0.05);

        EXPECT_FALSE(NodeAt(kStage)->ActiveInHierarchy());
        EXPECT_EQ(PreviewController::CurrentAnimation(), nullptr);
        EXPECT_EQ(AnimationController::CurrentChannelAnimation(), isEditor ? &banner : nullptr);
        EXPECT_EQ(Shown(layer), isEditor);
        // The editor pass leaves its banner current, so it is cleared here before the next pass
        // shows another.
        AnimationController::ChangeCurrentAnimation(nullptr);
    }
}

TEST_F(PreviewStageTest, TwoQuickShowsShowOnlyTheSecondWhichStartsAtZeroOnceItsSlideEnds) {
    ChannelAnimation& first = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& firstLayer = AddLayer(first, 0, -1);
    ChannelAnimation& second = MakeDocument(CHANNELTYPE::BANNER);
    AnimatedImage& fromStart = AddLayer(second, 0, -1);
    AnimatedImage& later = AddLayer(second, 0.5f, -1);
    engine::Node* stage = NodeAt(kStage);
    const double firstSlideEnd = Show(first);
    // Stops the first slide part way; the two assertions below make sure the stage has neither
    // arrived nor stayed at its starting point.
    Step(12);
    const float yWhenReplaced = StageY(stage);
    ASSERT_GT(yWhenReplaced, 0);
    ASSERT_LT(yWhenReplaced, engine::Screen::DesignHeight()) << "the first is sliding in";

    const double slideEnd = Show(second);
    Step();
    // A slide begun afresh would put the stage back at its starting height, above where the first
    // show had brought it.
    EXPECT_LT(StageY(stage), yWhenReplaced) << "the slide goes on from where the stage stood";
    EXPECT_FALSE(Shown(firstLayer));
    EXPECT_TRUE(ShownIn(fromStart, NodeAt(kChannelDecoy))) << "frozen at 0 while it slides";
    // The second show came 12 frames after the first, so its slide is still under way 0.1 s after
    // the first would have ended. A clock that has left 0 here would have been started by the
    // replaced slide.
    StepTo(firstSlideEnd + 0.1);
    EXPECT_EQ(AnimationController::ChannelTimer(), 0) << "the first's slide never ends";
    // The layer starts at 0.5 s, so being off at 0.45 and on at 0.55 shows that the clock counts
    // from the end of the second slide.
    StepTo(slideEnd + 0.45);
    EXPECT_FALSE(Shown(later));
    StepTo(slideEnd + 0.55);
    EXPECT_TRUE(ShownIn(later, NodeAt(kChannelDecoy)));
    EXPECT_FALSE(Shown(firstLayer));
    EXPECT_EQ(StageY(stage), 0);
    EXPECT_EQ(PreviewController::CurrentAnimation(), &second);
}

// A sound asked to play before it is decoded (a channel changed to at once) plays once it is in, but not
// for a document stopped meanwhile.
TEST_F(PreviewStageTest, ASoundAskedForBeforeItIsDecodedPlaysOnceItIsInWhileItsDocumentPlays) {
    auto bannerWithSound = [this](const std::string& name) -> ChannelAnimation& {
        const std::filesystem::path folder = dataDir.Path() / name;
        std::filesystem::create_directories(folder);
        // The temporary stream closes at the end of this statement, so the file is complete on
        // disk before FindAudio looks into the folder.
        std::ofstream(folder / "audio.wav", std::ios::binary) << testsupport::MediaWav::Tone(22050, 1, 22050);
        ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
        banner.FindAudio(folder);
        return banner;
    };
    ChannelAnimation& playing = bannerWithSound("playing");
    ChannelAnimation& left = bannerWithSound("left");
    engine::AudioSource* sound = Source("MainAudio");

    AnimationController::ChangeCurrentAnimation(&playing);
    AnimationController::RestartChannelAnimation(true);
    EXPECT_FALSE(sound->IsPlaying()) << "nothing to play yet";
    // Decoding finishes in some later frame. The loop stops at the first one that brings the clip
    // and gives up after five, so a failure ends in the assertion and not in an endless wait.
    for (int frame = 0; frame < 5 && !playing.audioClip; ++frame) Step();
    ASSERT_TRUE(playing.audioClip);
    // No second call was made: the restart asked for while there was no clip is what plays now.
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->Clip(), playing.audioClip);

    AnimationController::ChangeCurrentAnimation(&left);
    AnimationController::RestartChannelAnimation(true);
    // Asks for the sound before the document is left, so the clip still arrives afterwards.
    // Without a clip, the silence checked at the end would prove nothing.
    left.RequestMedia();
    AnimationController::ChangeCurrentAnimation(nullptr);
    for (int frame = 0; frame < 5 && !left.audioClip; ++frame) Step();
    ASSERT_TRUE(left.audioClip);
    EXPECT_FALSE(sound->IsPlaying()) << "its document stopped before the sound was in";
}

TEST_F(PreviewStageTest, ABannersSoundPlaysOnTheStageAndStopsWhenItHides) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    const int rate = 22050;
    // Four seconds of tone, far longer than the half second played before hiding, so the silence
    // afterwards comes from the hide and not from the clip running out.
    banner.audioClip = engine::AudioClip::Decode(testsupport::MediaWav::Tone(rate, 1, rate * 4),
                                                 engine::AudioClip::Format::Wav, "tone");
    ASSERT_NE(banner.audioClip, nullptr);
    engine::AudioSource* sound = Source("MainAudio");
    engine::AudioSource* music = Source("BackgroundAudio");

    const double slideEnd = Show(banner);
    // The background music is muted from the moment of showing, before the slide has ended, and
    // comes back as soon as the hide begins.
    EXPECT_TRUE(music->Mute());
    StepTo(slideEnd - 0.1);
    EXPECT_FALSE(sound->IsPlaying()) << "not while it slides in";
    StepTo(slideEnd + 0.5);
    EXPECT_TRUE(sound->IsPlaying());
    EXPECT_EQ(sound->Clip(), banner.audioClip);

    PreviewController::HideDecoy(false);
    EXPECT_FALSE(sound->IsPlaying()) << "stopped at once";
    EXPECT_FALSE(music->Mute());
    StepTo(engine::Time::time() + kSlide + 0.1);
    EXPECT_FALSE(sound->IsPlaying());
}

// The upload screen captures the pixels between the corner markers of the kind on the stage.
TEST_F(PreviewStageTest, TheCornersBoundWhatAThumbnailCapturesAndTheThumbnailGoesWithTheStage) {
    const float height = engine::Screen::DesignHeight();
    ChannelAnimation& icon = MakeDocument(CHANNELTYPE::ICON);
    StepTo(Show(icon) + 0.1);
    // Bottom is the lower left marker and top the upper right one, with y growing downwards. The
    // icon's tile is 476 by 340 and drawn at twice that, so its corners lie 476 to each side and
    // 340 above and below the centre: x runs from 64 to 1016. Both kinds are measured while an
    // icon is on show, as the corners depend on the type passed in.
    struct Corners {
        CHANNELTYPE type;
        glm::vec2 bottom;
        glm::vec2 top;
    };
    // In design units from the top-left: the whole stage for a banner, the doubled tile for an icon.
    for (const Corners& expected :
         {Corners{CHANNELTYPE::BANNER, {0, height}, {1080, 0}},
          Corners{CHANNELTYPE::ICON, {540 - 476, height / 2 + 340}, {540 + 476, height / 2 - 340}}}) {
        const glm::vec2 bottom = CentreOf(PreviewController::GetBottomCorner(expected.type));
        const glm::vec2 top = CentreOf(PreviewController::GetTopCorner(expected.type));
        EXPECT_NEAR(bottom.x, expected.bottom.x, 0.5f);
        EXPECT_NEAR(bottom.y, expected.bottom.y, 0.5f);
        EXPECT_NEAR(top.x, expected.top.x, 0.5f);
        EXPECT_NEAR(top.y, expected.top.y, 0.5f);
    }

    const auto picture = engine::Texture::Solid(300, 200, {1, 0, 0, 1});
    PreviewController::ShowThumbnail(picture);
    engine::Node* panel = NodeAt("Preview/GameCanvas/PreviewStage/MainDecoy/GlobalOverlay/ThumbnailPreview");
    ASSERT_TRUE(panel->ActiveInHierarchy());
    auto* image = panel->Find<engine::RawImage>("Image");
    EXPECT_EQ(image->GetTexture(), picture);
    // The image takes the size of the picture it is given, so a thumbnail is not stretched to a
    // fixed frame.
    EXPECT_EQ(engine::RectTransform::Of(image->GetNode())->SizeDelta(), glm::vec2(300, 200));
    EXPECT_EQ(PreviewController::CurrentThumbnail(), picture);

    PreviewController::HideDecoy(false);
    // The thumbnail is let go together with the stage, so the checks wait until the slide away is
    // over.
    StepTo(engine::Time::time() + kSlide + 0.05);
    EXPECT_FALSE(panel->ActiveInHierarchy());
    EXPECT_EQ(image->GetTexture(), nullptr);
    EXPECT_EQ(PreviewController::CurrentThumbnail(), nullptr);
}

TEST_F(PreviewStageTest, TheOverlaysFollowWhatTheCallerAsksFor) {
    ChannelAnimation& banner = MakeDocument(CHANNELTYPE::BANNER);
    engine::Node* overlay = NodeAt("Preview/GameCanvas/PreviewStage/MainDecoy/GlobalOverlay/Overlay");
    engine::Node* thumbnailButtons = overlay->Find("ThumbnailButtons");
    struct Case {
        bool editorOverlay;
        bool thumbnailButtons;
    };
    // The buttons are a child of the overlay, so asking for them alone must switch the overlay on
    // as well, or they would stay inactive in the hierarchy. Each call changes the state at once,
    // with no hide or frame in between.
    for (const Case ask : {Case{false, false}, Case{true, false}, Case{false, true}, Case{true, true}}) {
        PreviewController::ShowDecoy(&banner, ask.editorOverlay, ask.thumbnailButtons, false);
        EXPECT_EQ(overlay->ActiveInHierarchy(), ask.editorOverlay || ask.thumbnailButtons);
        EXPECT_EQ(thumbnailButtons->ActiveInHierarchy(), ask.thumbnailButtons);
    }
}

// The launcher's own scene, started as on the phone, has the stage over everything else.
class LauncherPreviewStageTest : public testsupport::EngineFixture {};

TEST_F(LauncherPreviewStageTest, TheLaunchersSceneDrawsADocumentOnItsStageOverTheWholeScreen) {
    ASSERT_TRUE(MainScene::Build(Scene()));
    Step();
    ChannelAnimation banner(CHANNELTYPE::BANNER);
    banner.SetupBackground();

    PreviewController::ShowDecoy(&banner, false, false, false);
    StepSeconds(PreviewController::kSlideSeconds + 0.1);
    // The document has no layer but the background made by SetupBackground, so that is the one
    // looked for.
    EXPECT_TRUE(
        ShownIn(*banner.background,
                NodeAt("Main/GameCanvas/PreviewStage/MainDecoy/DecoyBanner/ChannelObjects/ChannelDecoy")));
    const glm::vec2 centre = CentreOf("Main/GameCanvas/PreviewStage/MainDecoy");
    EXPECT_NEAR(centre.x, 540, 0.5f);
    EXPECT_NEAR(centre.y, engine::Screen::DesignHeight() / 2, 0.5f);
    // The banner is a local and is destroyed before the fixture's scene, so it has to be stopped
    // while it still exists.
    banner.Stop();
}

}  // namespace
