/*
 * Pins the JSON form of documents, layers and online info: the exact text written, what reading it
 * gives, which values stand in for missing members, and which texts are refused with which logged
 * error. The test document exists twice, as text in the constants and as objects from
 * MakeDocument, and a change to the stored form has to reach both. Reading also links effects to
 * their layers and layers to their document; the second link waits for the main thread when the
 * text was read on another one. The fixture fixes the time zone and the screen size because the
 * stored text depends on both.
 */
#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <thread>

#include "animations/AnimationJson.h"
#include "animations/FadeInAnimation.h"
#include "animations/FadeOutAnimation.h"
#include "animations/MovementAnimation.h"
#include "animations/OutlineAnimation.h"
#include "animations/PathAnimation.h"
#include "animations/RotationAnimation.h"
#include "animations/ScrollAnimation.h"
#include "animations/ShadowAnimation.h"
#include "animations/SizeAnimation.h"
#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "support/AnimationsEnvironment.h"

namespace {

using namespace quilby;

// The stored form of every effect class, in the order the test document holds them.
const std::string kLogoLayer =
    R"({"imageName":"logo.png","enabled":true,"freezeLastFrame":false,"refreshAfterEnd":true,"isIcon":false,)"
    R"("playbackSpeed":1.0,"isVideo":false,"isGif":false,"layer":2,"animationList":[)"
    R"({"$type":"MovementAnimation, Quilby","finalPosition":{"x":0.1,"y":5.0,"z":-1.0},"ease":"InOutSine",)"
    R"("startTime":0.1,"endTime":5.0,"loops":true,"loopDelay":0.5},)"
    R"({"$type":"RotationAnimation, Quilby","finalRotation":{"x":0.0,"y":0.0,"z":720.0},)"
    R"("rotationMode":"SHORTEST","ease":"OutBounce","startTime":1.0,"endTime":3.0,"loops":false,"loopDelay":0.0},)"
    R"({"$type":"SizeAnimation, Quilby","finalSize":{"x":2.0,"y":2.0,"z":1.0},"ease":"OutQuad",)"
    R"("startTime":0.0,"endTime":0.0,"loops":false,"loopDelay":0.0},)"
    R"({"$type":"PathAnimation, Quilby","positions":[{"x":0.0,"y":0.0},{"x":100.5,"y":-20.0}],)"
    R"("pathType":"CatmullRom","ease":"Linear","startTime":0.0,"endTime":2.0,"loops":false,"loopDelay":0.0},)"
    R"({"$type":"ScrollAnimation, Quilby","offsetX":1.0,"offsetY":-0.25,"speedPerSecond":0.1,)"
    R"("startTime":0.0,"endTime":-1.0,"loops":false,"loopDelay":0.0}],)"
    R"("startTime":0.1,"endTime":-1.0,"initialColor":{"r":1.0,"g":0.5,"b":0.25,"a":0.75},)"
    R"("initialLocalPosition":{"x":-120.0,"y":64.5,"z":0.0},"initialLocalScale":{"x":1.0,"y":1.0,"z":1.0},)"
    R"("initialLocalRotation":{"x":0.0,"y":0.0,"z":15.0}})";

// Its enabled, freezeLastFrame and refreshAfterEnd are the reverse of the logo's, so a switch that
// is ignored or mixed up on reading or writing changes the text. The first effect is stored
// entirely from its defaults.
const std::string kGifLayer =
    R"({"imageName":"spin.gif","enabled":false,"freezeLastFrame":true,"refreshAfterEnd":false,"isIcon":false,)"
    R"("playbackSpeed":0.5,"isVideo":false,"isGif":true,"layer":1,"animationList":[)"
    R"({"$type":"ShadowAnimation, Quilby","shadowColor":{"r":0.25,"g":0.25,"b":0.25,"a":0.75},)"
    R"("shadowDirection":{"x":0.0,"y":0.0},"shadowFillTime":0.0,"ease":"OutQuad",)"
    R"("startTime":0.0,"endTime":0.0,"loops":false,"loopDelay":0.0},)"
    R"({"$type":"OutlineAnimation, Quilby","outlineColor":{"r":0.0,"g":0.8,"b":1.0,"a":1.0},)"
    R"("outlineDirection":{"x":4.0,"y":-4.0},"outlineFillTime":0.3,"ease":"InOutElastic",)"
    R"("startTime":0.5,"endTime":-1.0,"loops":false,"loopDelay":0.0},)"
    R"({"$type":"FadeInAnimation, Quilby","ease":"OutQuad","startTime":0.0,"endTime":0.5,"loops":false,"loopDelay":0.0},)"
    R"({"$type":"FadeOutAnimation, Quilby","ease":"InQuad","startTime":4.5,"endTime":5.0,"loops":false,"loopDelay":0.0}],)"
    R"("startTime":0.0,"endTime":5.0,"initialColor":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},)"
    R"("initialLocalPosition":{"x":0.0,"y":0.0,"z":0.0},"initialLocalScale":{"x":1.0,"y":1.0,"z":1.0},)"
    R"("initialLocalRotation":{"x":0.0,"y":0.0,"z":0.0}})";

// A layer as the constructor makes it, showing the app icon.
const std::string kIconLayer =
    R"({"imageName":null,"enabled":true,"freezeLastFrame":false,"refreshAfterEnd":true,"isIcon":true,)"
    R"("playbackSpeed":1.0,"isVideo":false,"isGif":false,"layer":0,"animationList":[],)"
    R"("startTime":0.0,"endTime":-1.0,"initialColor":{"r":1.0,"g":1.0,"b":1.0,"a":1.0},)"
    R"("initialLocalPosition":{"x":0.0,"y":0.0,"z":0.0},"initialLocalScale":{"x":1.0,"y":1.0,"z":1.0},)"
    R"("initialLocalRotation":{"x":0.0,"y":0.0,"z":0.0}})";

// What SetupBackground makes on the fixture's 1080 × 1920 screen, apart from the color, which
// MakeDocument sets. The scale is the screen size, so another screen would give another text.
const std::string kBackground =
    R"({"imageName":"Background","enabled":true,"freezeLastFrame":false,"refreshAfterEnd":true,"isIcon":false,)"
    R"("playbackSpeed":1.0,"isVideo":false,"isGif":false,"layer":-100,"animationList":[],)"
    R"("startTime":0.0,"endTime":-1.0,"initialColor":{"r":0.1,"g":0.1,"b":0.2,"a":1.0},)"
    R"("initialLocalPosition":{"x":0.0,"y":0.0,"z":1000.0},"initialLocalScale":{"x":1080.0,"y":1920.0,"z":1.0},)"
    R"("initialLocalRotation":{"x":0.0,"y":0.0,"z":0.0}})";

// Must stay below the layer constants: strings of one source file are initialized in the order of
// their definitions, and this one joins the others. The order of members counts too, since the
// tests compare whole texts.
const std::string kDocument = R"({"type":"BANNER","name":"Mi Canal","images":[)" + kLogoLayer + "," +
                              kGifLayer + "," + kIconLayer + R"(],"background":)" + kBackground +
                              R"(,"id":1709644029123,"lastEdited":"2024-03-05T14:07:09.1234567+01:00",)"
                              R"("duration":5.0,"shouldLoopAudio":true})";

// Adds a default effect of class T and returns it under its own type. The cast is sound because
// the object was just made as a T. The layer holds its effects by pointer, so the reference stays
// good when more are added after it.
template <class T>
T& Add(AnimatedImage& image) {
    return static_cast<T&>(image.AddAnimation(std::make_unique<T>()));
}

// The order of the calls is the order of the effects in kLogoLayer. Values not set here must match
// the constant through the class defaults.
void AddLogoEffects(AnimatedImage& logo) {
    auto& move = Add<MovementAnimation>(logo);
    // 0.1f has to be written as 0.1, the short decimal that reads back as the same float, not as
    // the longer expansion it has as a double.
    move.finalPosition = {0.1f, 5, -1};
    move.ease = engine::Ease::InOutSine;
    move.startTime = 0.1f;
    move.endTime = 5;
    move.loops = true;
    move.loopDelay = 0.5f;
    auto& rotate = Add<RotationAnimation>(logo);
    rotate.finalRotation = {0, 0, 720};
    rotate.rotationMode = RotationMode::SHORTEST;
    rotate.ease = engine::Ease::OutBounce;
    rotate.startTime = 1;
    rotate.endTime = 3;
    // Only the size is set, so the stored ease OutQuad and the times of 0 come from the defaults.
    Add<SizeAnimation>(logo).finalSize = {2, 2, 1};
    auto& path = Add<PathAnimation>(logo);
    path.positions = {{0, 0}, {100.5f, -20}};
    path.pathType = engine::PathType::CatmullRom;
    path.ease = engine::Ease::Linear;
    path.endTime = 2;
    auto& scroll = Add<ScrollAnimation>(logo);
    scroll.offsetX = 1;
    scroll.offsetY = -0.25f;
    scroll.speedPerSecond = 0.1f;
    scroll.endTime = -1;
}

// Builds the effects of kGifLayer in their stored order; the shadow is left as it is made.
void AddGifEffects(AnimatedImage& gif) {
    Add<ShadowAnimation>(gif);
    auto& outline = Add<OutlineAnimation>(gif);
    // These three are stored under longer names: outlineColor, outlineDirection and
    // outlineFillTime.
    outline.color = {0, 0.8f, 1, 1};
    outline.direction = {4, -4};
    outline.fillTime = 0.3f;
    outline.ease = engine::Ease::InOutElastic;
    outline.startTime = 0.5f;
    outline.endTime = -1;
    Add<FadeInAnimation>(gif).endTime = 0.5f;
    auto& fadeOut = Add<FadeOutAnimation>(gif);
    fadeOut.ease = engine::Ease::InQuad;
    fadeOut.startTime = 4.5f;
    fadeOut.endTime = 5;
}

// Builds the objects that kDocument describes. It has to run while the fixture's screen size is in
// force, because the background takes its scale from it.
std::unique_ptr<ChannelAnimation> MakeDocument() {
    auto document = std::make_unique<ChannelAnimation>(CHANNELTYPE::BANNER);
    document->name = "Mi Canal";
    // Past the range of 32 bits, so an id that is narrowed anywhere on the way changes the text.
    document->id = 1709644029123;
    // The seven decimals of the second must survive, and the offset of +01:00 agrees with the
    // fixture's time zone.
    document->lastEdited = *ParseDateTime("2024-03-05T14:07:09.1234567+01:00");
    document->shouldLoopAudio = true;
    document->SetupBackground();
    // Set after SetupBackground, which makes the background this line writes to.
    document->background->initialColor = {0.1f, 0.1f, 0.2f, 1};

    auto& logo = document->AddImage(std::make_unique<AnimatedImage>());
    logo.imageName = "logo.png";
    logo.layer = 2;
    logo.startTime = 0.1f;
    logo.initialColor = {1, 0.5f, 0.25f, 0.75f};
    logo.initialLocalPosition = {-120, 64.5f, 0};
    logo.initialLocalRotation = {0, 0, 15};
    AddLogoEffects(logo);

    auto& gif = document->AddImage(std::make_unique<AnimatedImage>());
    gif.imageName = "spin.gif";
    gif.enabled = false;
    gif.freezeLastFrame = true;
    gif.refreshAfterEnd = false;
    gif.playbackSpeed = 0.5f;
    gif.isGif = true;
    gif.layer = 1;
    gif.endTime = 5;
    AddGifEffects(gif);

    // Everything but isIcon stays as constructed. The missing image name is written as null, as in
    // kIconLayer.
    document->AddImage(std::make_unique<AnimatedImage>()).isIcon = true;
    return document;
}

// Local time one hour east of UTC, on a 1080 × 1920 screen.
class AnimationJsonTest : public ::testing::Test {
protected:
    // In POSIX zone texts the sign is what must be added to local time to get UTC, so -1 means
    // UTC+1. No summer-time rule is given, so the offset is the same on every date.
    testsupport::ScopedTimeZone zone_{"QLB-1"};
    testsupport::ScopedScreenSize screen_{1080, 1920};
};

TEST_F(AnimationJsonTest, WritesTheDocumentToTheLetter) {
    // The result is optional, so a write that fails does not equal the text either.
    EXPECT_EQ(SerializeChannelAnimation(*MakeDocument()), kDocument);
}

TEST_F(AnimationJsonTest, ReadsTheDocumentBackEqual) {
    const auto document = DeserializeChannelAnimation(kDocument);
    ASSERT_TRUE(document);
    // Writing again shows that no stored member was lost. The checks below look at the objects
    // themselves, since a reader and a writer that were wrong in the same way would still give
    // back the same text.
    EXPECT_EQ(SerializeChannelAnimation(*document), kDocument);

    EXPECT_EQ(document->type, CHANNELTYPE::BANNER);
    EXPECT_EQ(document->lastEdited, MakeDocument()->lastEdited);
    ASSERT_EQ(document->images.size(), 3u);
    const AnimatedImage& logo = *document->images[0];
    ASSERT_EQ(logo.animationList.size(), 5u);
    const auto* move = dynamic_cast<const MovementAnimation*>(logo.animationList[0].get());
    ASSERT_TRUE(move);
    // Compared without tolerance: the decimal 0.1 has to read as exactly 0.1f.
    EXPECT_EQ(move->finalPosition, glm::vec3(0.1f, 5, -1));
    EXPECT_EQ(move->ease, engine::Ease::InOutSine);
    EXPECT_TRUE(dynamic_cast<const ScrollAnimation*>(logo.animationList[4].get()));
    const auto& gifEffects = document->images[1]->animationList;
    ASSERT_EQ(gifEffects.size(), 4u);
    EXPECT_TRUE(dynamic_cast<const FadeInAnimation*>(gifEffects[2].get()));
    EXPECT_TRUE(dynamic_cast<const FadeOutAnimation*>(gifEffects[3].get()));
    // A stored null means no name, which is not the same as an empty one.
    EXPECT_FALSE(document->images[2]->imageName.has_value());
}

TEST_F(AnimationJsonTest, ReadingSetsEveryBackReference) {
    const auto document = DeserializeChannelAnimation(kDocument);
    ASSERT_TRUE(document);
    // The background is held apart from the images, so it needs its own check.
    EXPECT_EQ(document->background->channelAnimation, document.get());
    for (const auto& image : document->images) {
        EXPECT_EQ(image->channelAnimation, document.get());
        for (const auto& effect : image->animationList) EXPECT_EQ(effect->animInfo, image.get());
    }
}

TEST_F(AnimationJsonTest, StoredBackgroundScaleGivesWayToThisScreensStage) {
    // A height of 2400 as stored on a taller screen. The reader has to drop it for the 1080 × 1920
    // of the screen in use here.
    const std::string tallScreen =
        R"({"type":"BANNER","background":{"initialLocalScale":{"x":1080,"y":2400,"z":1}}})";
    const auto banner = DeserializeChannelAnimation(tallScreen);
    ASSERT_TRUE(banner);
    EXPECT_EQ(banner->background->initialLocalScale, glm::vec3(1080, 1920, 1));

    // An icon's stage is 1024 × 1024 whatever the screen, and it is set even though the text gives
    // no scale at all.
    const auto icon = DeserializeChannelAnimation(R"({"type":"ICON","background":{}})");
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->background->initialLocalScale, glm::vec3(1024, 1024, 1));
}

TEST_F(AnimationJsonTest, ReadOffTheMainThreadFixesUpAtItsNextFrame) {
    std::unique_ptr<ChannelAnimation> document;
    std::thread worker([&] { document = DeserializeChannelAnimation(kDocument); });
    // The join makes the worker's result visible here and shows that the read is over, so what is
    // still unset below is waiting for the main thread.
    worker.join();
    ASSERT_TRUE(document);
    EXPECT_EQ(document->images[0]->channelAnimation, nullptr);
    // Effects are linked to their layer during the read itself, on any thread; only the links to
    // the document wait.
    EXPECT_EQ(document->images[0]->animationList[0]->animInfo, document->images[0].get());

    // Stands in for the next frame by running the work that the read left for the main thread.
    engine::MainThread::RunPending();
    EXPECT_EQ(document->images[0]->channelAnimation, document.get());
    EXPECT_EQ(document->background->channelAnimation, document.get());
}

TEST_F(AnimationJsonTest, DocumentGoneBeforeItsFixUpIsLeftAlone) {
    std::unique_ptr<ChannelAnimation> document;
    std::thread worker([&] { document = DeserializeChannelAnimation(kDocument); });
    worker.join();
    ASSERT_TRUE(document);
    // Taken out so that it outlives the document. Its back pointer then shows whether the late
    // fix-up still touched it.
    const auto image = std::move(document->images[0]);
    // Watches the document's lifetime without prolonging it. If the queued fix-up owned the
    // document, this would not expire on the reset below.
    const auto alive = document->GetLifetime().Watch();
    document.reset();
    EXPECT_TRUE(alive.expired()) << "the pending fix-up keeps the document";

    // The fix-up is still queued and runs now, after its document is gone; it has to notice that
    // and do nothing.
    engine::MainThread::RunPending();
    EXPECT_EQ(image->channelAnimation, nullptr) << "an image that outlived its document points back at it";
}

TEST_F(AnimationJsonTest, EnumerationsReadByNameInAnyCaseOrByInteger) {
    // Each field holds the raw JSON of a value, with its quotes if it has any, so a row can give a
    // text or a bare number.
    struct Case {
        const char* type;
        const char* rotationMode;
        const char* ease;
        const char* pathType;
    };
    // Every row means the same four members. The numbers are their integer values, 1, 1, 4 and 2,
    // and the last row shows that a number inside quotes is accepted as well.
    const Case cases[] = {
        {R"("BANNER")", R"("SHORTEST")", R"("InOutSine")", R"("CubicBezier")"},
        {R"("banner")", R"("shortest")", R"("inoutsine")", R"("cubicbezier")"},
        {R"("Banner")", R"("Shortest")", R"("INOUTSINE")", R"("CUBICBEZIER")"},
        {"1", "1", "4", "2"},
        {R"("1")", R"("1")", R"("4")", R"("2")"},
    };
    for (const Case& c : cases) {
        // The fourth row, for example, gives "type":1 with a rotation of "rotationMode":1 and
        // "ease":4, followed by a path of "pathType":2.
        const std::string text =
            std::string(R"({"type":)") + c.type +
            R"(,"images":[{"animationList":[{"$type":"RotationAnimation, Quilby","rotationMode":)" +
            c.rotationMode + R"(,"ease":)" + c.ease + R"(},{"$type":"PathAnimation, Quilby","pathType":)" +
            c.pathType + "}]}]}";
        const auto document = DeserializeChannelAnimation(text);
        ASSERT_TRUE(document) << text;
        EXPECT_EQ(document->type, CHANNELTYPE::BANNER) << text;
        const auto& effects = document->images[0]->animationList;
        // A cast to a reference throws if the effect has another class, which fails the test
        // instead of reading through a null pointer.
        const auto& rotate = dynamic_cast<const RotationAnimation&>(*effects[0]);
        EXPECT_EQ(rotate.rotationMode, RotationMode::SHORTEST) << text;
        EXPECT_EQ(rotate.ease, engine::Ease::InOutSine) << text;
        EXPECT_EQ(dynamic_cast<const PathAnimation&>(*effects[1]).pathType, engine::PathType::CubicBezier)
            << text;
    }
}

TEST_F(AnimationJsonTest, UnknownMembersAreIgnored) {
    // Strangers stand at each level: in the document, the layer and the effect. The known members
    // placed after them must still be read.
    const std::string text =
        R"({"version":3,"type":"ICON","extra":{"deep":[1,2]},"images":[{"imageName":"a.png","shine":true,)"
        R"("animationList":[{"$type":"FadeInAnimation, Quilby","wobble":"yes","endTime":2.0}]}],"name":"Kept"})";
    const auto document = DeserializeChannelAnimation(text);
    ASSERT_TRUE(document);
    EXPECT_EQ(document->name, "Kept");
    EXPECT_EQ(document->images[0]->imageName, "a.png");
    EXPECT_EQ(document->images[0]->animationList[0]->endTime, 2.0f);
}

TEST_F(AnimationJsonTest, MissingMembersKeepTheirDefaults) {
    const auto document = DeserializeChannelAnimation(R"({"type":"BANNER","images":[{"isIcon":true}]})");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->type, CHANNELTYPE::BANNER);
    EXPECT_FALSE(document->name.has_value());
    // An id of -1 marks a document whose text gives none.
    EXPECT_EQ(document->id, -1);
    EXPECT_EQ(document->duration, 5.0f);
    EXPECT_FALSE(document->shouldLoopAudio);
    EXPECT_FALSE(document->background);
    // Comparing with kIconLayer checks all the other defaults of the layer at once.
    EXPECT_EQ(SerializeAnimatedImage(*document->images[0]), kIconLayer);

    // An empty object is a valid document, and its type falls back to ICON.
    EXPECT_EQ(DeserializeChannelAnimation("{}")->type, CHANNELTYPE::ICON);
}

TEST_F(AnimationJsonTest, MissingEffectMembersKeepTheirDefaults) {
    const std::string text =
        R"({"animationList":[{"$type":"ShadowAnimation, Quilby"},{"$type":"OutlineAnimation, Quilby"},)"
        R"({"$type":"SizeAnimation, Quilby"},{"$type":"RotationAnimation, Quilby"},)"
        R"({"$type":"PathAnimation, Quilby"},{"$type":"ScrollAnimation, Quilby"}]})";
    const auto layer = DeserializeAnimatedImage(text);
    ASSERT_TRUE(layer);
    // Shadow and outline share the same default color, and rotation defaults to ALWAYS_RIGHT, not
    // SHORTEST. A default changed in a class changes how stored texts without that member are
    // read, so it has to show up here.
    const std::string defaults =
        R"([{"$type":"ShadowAnimation, Quilby","shadowColor":{"r":0.25,"g":0.25,"b":0.25,"a":0.75},)"
        R"("shadowDirection":{"x":0.0,"y":0.0},"shadowFillTime":0.0,"ease":"OutQuad",)"
        R"("startTime":0.0,"endTime":0.0,"loops":false,"loopDelay":0.0},)"
        R"({"$type":"OutlineAnimation, Quilby","outlineColor":{"r":0.25,"g":0.25,"b":0.25,"a":0.75},)"
        R"("outlineDirection":{"x":0.0,"y":0.0},"outlineFillTime":0.0,"ease":"OutQuad",)"
        R"("startTime":0.0,"endTime":0.0,"loops":false,"loopDelay":0.0},)"
        R"({"$type":"SizeAnimation, Quilby","finalSize":{"x":1.0,"y":1.0,"z":1.0},"ease":"OutQuad",)"
        R"("startTime":0.0,"endTime":0.0,"loops":false,"loopDelay":0.0},)"
        R"({"$type":"RotationAnimation, Quilby","finalRotation":{"x":0.0,"y":0.0,"z":0.0},)"
        R"("rotationMode":"ALWAYS_RIGHT","ease":"OutQuad","startTime":0.0,"endTime":0.0,"loops":false,"loopDelay":0.0},)"
        R"({"$type":"PathAnimation, Quilby","positions":[],"pathType":"Linear","ease":"OutQuad",)"
        R"("startTime":0.0,"endTime":0.0,"loops":false,"loopDelay":0.0},)"
        R"({"$type":"ScrollAnimation, Quilby","offsetX":0.0,"offsetY":0.0,"speedPerSecond":0.0,)"
        R"("startTime":0.0,"endTime":0.0,"loops":false,"loopDelay":0.0}])";
    const std::string written = *SerializeAnimatedImage(*layer);
    // Only the list of effects is looked for; the layer's own defaults are checked through
    // kIconLayer.
    EXPECT_NE(written.find(R"("animationList":)" + defaults), std::string::npos) << written;
}

TEST_F(AnimationJsonTest, EffectTypeIsReadByItsClassNameAlone) {
    // Whatever follows the comma is ignored, and the comma may be missing. In the first effect
    // endTime comes before $type, so the reader cannot count on the type being the first member.
    const auto layer = DeserializeAnimatedImage(
        R"({"animationList":[{"endTime":1.5,"$type":"MovementAnimation, SomeOtherModule"},{"$type":"FadeOutAnimation"}]})");
    ASSERT_TRUE(layer);
    EXPECT_TRUE(dynamic_cast<const MovementAnimation*>(layer->animationList[0].get()));
    EXPECT_EQ(layer->animationList[0]->endTime, 1.5f);
    EXPECT_TRUE(dynamic_cast<const FadeOutAnimation*>(layer->animationList[1].get()));
}

TEST_F(AnimationJsonTest, BadTextFailsTheLoadWithALoggedError) {
    // The second field is a part of the expected message. Where it has a path such as
    // images[0].playbackSpeed, the message must lead to the very member that is wrong.
    struct Case {
        const char* text;
        const char* logged;
    };
    // Some near misses matter here. Null is refused for a number although imageName may be null;
    // 3000000000 is an integer but above 2147483647, the largest of 32 bits; true does not count
    // as the integer 1; and Animation and TweenAnimation are known names that still cannot be
    // stored as effects.
    const Case cases[] = {
        {R"({"type":"ICON")", "parse"},
        {R"([1,2])", "animation is not an object"},
        {R"({"images":[{"animationList":[{"$type":"WobbleAnimation, Quilby"}]}]})", "WobbleAnimation"},
        {R"({"images":[{"animationList":[{"$type":"Animation, Quilby"}]}]})", "names no effect class"},
        {R"({"images":[{"animationList":[{"$type":"TweenAnimation, Quilby"}]}]})", "names no effect class"},
        {R"({"images":[{"animationList":[{"endTime":1.0}]}]})",
         "images[0].animationList[0].$type is missing"},
        {R"({"images":[{"animationList":[{"$type":5}]}]})", "$type is not a string"},
        {R"({"images":[{"animationList":[7]}]})", "animationList[0] is not an object"},
        {R"({"images":[{"playbackSpeed":"fast"}]})", "images[0].playbackSpeed is not a number"},
        {R"({"images":[{"playbackSpeed":null}]})", "playbackSpeed is not a number"},
        {R"({"images":[{"enabled":1}]})", "enabled is not a boolean"},
        {R"({"images":[{"layer":2.5}]})", "layer is not an integer"},
        {R"({"images":[{"layer":3000000000}]})", "layer is out of range"},
        {R"({"images":[{"imageName":7}]})", "imageName is not a string"},
        {R"({"images":[{"animationList":{}}]})", "animationList is not an array"},
        {R"({"images":[{"initialColor":[1,1,1,1]}]})", "initialColor is not an object"},
        {R"({"images":[{"initialLocalPosition":{"x":"left"}}]})", "initialLocalPosition.x is not a number"},
        {R"({"background":{"animationList":[{"$type":"PathAnimation","positions":[{"x":true}]}]}})",
         "positions[0].x is not a number"},
        {R"({"images":"none"})", "images is not an array"},
        {R"({"id":"12"})", "id is not an integer"},
        {R"({"lastEdited":"yesterday"})", "lastEdited is not an ISO 8601 date-time"},
        {R"({"lastEdited":20240305})", "lastEdited is not a date-time text"},
        {R"({"type":"BANNERS"})", "type names no member"},
        {R"({"type":2})", "type names no member"},
        {R"({"type":-1})", "type names no member"},
        {R"({"type":true})", "type is neither a member name nor an integer"},
        {R"({"images":[{"animationList":[{"$type":"MovementAnimation","ease":"Bouncy"}]}]})",
         "ease names no member"},
        {R"({"images":[{"animationList":[{"$type":"MovementAnimation","ease":38}]}]})",
         "ease names no member"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, so the count of lines below never includes an earlier case.
        engine::LogCapture log;
        EXPECT_FALSE(DeserializeChannelAnimation(c.text)) << c.text;
        const auto lines = log.Lines();
        // One line exactly: the load stops at the first error and reports it once. The assertion
        // also guards the use of lines[0] below.
        ASSERT_EQ(lines.size(), 1u) << c.text;
        EXPECT_EQ(lines[0].level, engine::LogLevel::Error) << c.text;
        EXPECT_NE(lines[0].text.find("Unable to read the animation: "), std::string::npos) << lines[0].text;
        EXPECT_NE(lines[0].text.find(c.logged), std::string::npos) << lines[0].text;
    }
}

// A decimal past the float range is read as the nearest float. Nothing non-finite is ever written: it
// would be stored as null, which does not read back.
TEST_F(AnimationJsonTest, NumbersPastTheFloatRangeReadAsTheNearestAndNoneIsWrittenNonFinite) {
    constexpr float kLargest = std::numeric_limits<float>::max();
    engine::LogCapture log;
    // 1e39 and -3.5e38 lie outside the float range of about ±3.4028235e38 and are clamped to its
    // ends. 1e-50 is too small for a float and becomes 0, and 3.4028235e38 is the largest float
    // itself.
    const auto read =
        DeserializeChannelAnimation(R"({"duration":1e39,"images":[{"startTime":-3.5e38,"playbackSpeed":0.1,)"
                                    R"("initialLocalPosition":{"x":1e-50,"y":3.4028235e38}}]})");
    ASSERT_TRUE(read);
    EXPECT_EQ(read->duration, kLargest);
    const AnimatedImage& layer = *read->images[0];
    EXPECT_EQ(layer.startTime, -kLargest);
    EXPECT_EQ(layer.playbackSpeed, 0.1f);
    EXPECT_EQ(layer.initialLocalPosition, glm::vec3(0, kLargest, 0));
    // Only duration and startTime are reported; rounding to 0 and hitting the limit exactly are
    // not.
    EXPECT_EQ(log.Count("is past the float range"), 2);

    auto document = MakeDocument();
    // Infinity is written as the largest float and NaN, set on the next line, as 0.
    document->duration = std::numeric_limits<float>::infinity();
    document->images[0]->initialLocalRotation.z = std::numeric_limits<float>::quiet_NaN();
    const auto text = SerializeChannelAnimation(*document);
    ASSERT_TRUE(text);
    // The search names the member because null by itself is legitimate in this text: the icon
    // layer has a null imageName.
    EXPECT_EQ(text->find("\"duration\":null"), std::string::npos) << *text;
    const auto back = DeserializeChannelAnimation(*text);
    // This covers the rotation as well: had it been written as null, the read would fail, since
    // null is not a number.
    ASSERT_TRUE(back);
    EXPECT_EQ(back->duration, kLargest);
    EXPECT_EQ(back->images[0]->initialLocalRotation.z, 0);
}

// Documents of many layers make every frame slow; they are refused at the bounds, kept up to them.
TEST_F(AnimationJsonTest, LayersAndEffectsAreBoundedPerDocumentAndPerLayer) {
    // Makes a JSON array of count equal items; "{}" taken twice gives [{},{}].
    const auto repeated = [](const std::string& item, int count) {
        std::string list;
        for (int i = 0; i < count; ++i) list += (i ? "," : "") + item;
        return "[" + list + "]";
    };
    const std::string effect = R"({"$type":"MovementAnimation"})";
    const auto layers = [&](int count) { return R"({"images":)" + repeated("{}", count) + "}"; };
    const auto effects = [&](int count) {
        return R"({"images":[{"animationList":)" + repeated(effect, count) + "}]}";
    };
    // The bounds themselves are still allowed: 256 layers in a document and, below, 64 effects in
    // a layer.
    const auto kept = DeserializeChannelAnimation(layers(256));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->images.size(), 256u);
    ASSERT_TRUE(DeserializeChannelAnimation(effects(64)));

    struct Case {
        std::string text;
        const char* logged;
    };
    // One item past each bound. The whole document is refused; the list is not cut to the length
    // allowed.
    for (const Case& c : {Case{layers(257), "images holds 257, more than the 256 allowed"},
                          Case{effects(65), "images[0].animationList holds 65, more than the 64 allowed"}}) {
        engine::LogCapture log;
        EXPECT_FALSE(DeserializeChannelAnimation(c.text)) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
}

TEST_F(AnimationJsonTest, ALayerAloneHasTheSameForm) {
    const auto document = MakeDocument();
    EXPECT_EQ(SerializeAnimatedImage(*document->images[0]), kLogoLayer);
    const auto layer = DeserializeAnimatedImage(kGifLayer);
    ASSERT_TRUE(layer);
    // A layer read alone has no document to point back to, but its effects are linked to it all
    // the same.
    EXPECT_EQ(layer->channelAnimation, nullptr);
    EXPECT_EQ(layer->animationList[1]->animInfo, layer.get());
    EXPECT_EQ(SerializeAnimatedImage(*layer), kGifLayer);

    engine::LogCapture log;
    EXPECT_FALSE(DeserializeAnimatedImage(R"({"isGif":"no"})"));
    // Without a document around it, the path in the message starts at "layer".
    EXPECT_TRUE(log.Contains("Unable to read the layer: layer.isGif is not a boolean"));
}

TEST_F(AnimationJsonTest, OnlineInfoIsReadFromItsOwnFile) {
    // The member downloads is unknown here and is skipped, as in documents.
    const auto info = DeserializeOnlineInfo(
        R"({"authorName":"Ana","authorId":"u-17","animationId":"a-302","bundle":4,"downloads":99})");
    EXPECT_EQ(info, (OnlineInfo{"Ana", "u-17", "a-302", 4}));
    // Every member may be missing: an empty object reads as a default OnlineInfo, not as a
    // failure.
    EXPECT_EQ(DeserializeOnlineInfo("{}"), OnlineInfo{});

    engine::LogCapture log;
    EXPECT_FALSE(DeserializeOnlineInfo(R"({"bundle":"four"})"));
    EXPECT_TRUE(log.Contains("Unable to read the online info: onlineinfo.bundle is not an integer"));
}

// An effect that a layer accepts like any other but whose class the writer does not know.
class UnstoredEffect : public EffectOf<UnstoredEffect, TweenAnimation> {
public:
    static constexpr const char* kTypeName = "UnstoredEffect";
};

TEST_F(AnimationJsonTest, AnEffectOfAnUnknownClassFailsTheWriteWithALoggedError) {
    auto document = MakeDocument();
    document->images[0]->AddAnimation(std::make_unique<UnstoredEffect>());
    engine::LogCapture log;
    // The write fails as a whole. Leaving out just the unknown effect would lose it from the
    // stored document without a word.
    EXPECT_FALSE(SerializeChannelAnimation(*document));
    EXPECT_TRUE(log.Contains("Unable to write the animation: effect class UnstoredEffect cannot be stored"));
}

}  // namespace
