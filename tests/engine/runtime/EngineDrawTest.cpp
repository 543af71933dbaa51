#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <filesystem>
#include <memory>

#include "engine/core/MainThread.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/core/Worker.h"
#include "engine/media/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSettings.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/RectTransform.h"
#include "support/TempDir.h"

namespace {

// A headless run with a square that moves each frame, drawn always or only for its screenshots.
class EngineDrawTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Engine> Start(bool drawOnlySavedFrames, glm::ivec2 size = {108, 192}) {
        engine::EngineSettings settings;
        settings.headless = true;
        settings.width = size.x;
        settings.height = size.y;
        settings.fixedStep = 1.0 / 60.0;
        settings.dataDir = dataDir.Path();
        settings.drawOnlySavedFrames = drawOnlySavedFrames;
        auto engine = std::make_unique<engine::Engine>(settings);
        engine::Node* root = engine->GetScene().Root();
        engine::Node::Create("Main Camera", root)->AddComponent<engine::Camera>();
        engine::Node* canvas = engine::Node::Create("Canvas", root);
        canvas->AddComponent<engine::Canvas>();
        canvas->AddComponent<engine::RectTransform>()->SetSizeDelta({1080, 1920});
        engine::Node* square = engine::Node::Create("Square", canvas);
        square_ = square->AddComponent<engine::RectTransform>();
        square_->SetSizeDelta({200, 200});
        square->AddComponent<engine::Image>()->SetColor({1, 0.5f, 0, 1});
        return engine;
    }

    void RunAndSave(engine::Engine& engine, const std::filesystem::path& screenshot) {
        for (int frame = 0; frame < 10; ++frame) {
            square_->SetAnchoredPosition({frame * 30.0f, -frame * 20.0f});
            if (frame == 7) engine.ScreenshotAfterDraw(screenshot);
            engine.StepFrames(1);
        }
    }

    testsupport::TempDir dataDir;
    engine::RectTransform* square_ = nullptr;
};

TEST_F(EngineDrawTest, AnUnwatchedRunDrawsOnlyTheFramesItSavesAndSavesTheSamePicture) {
    auto always = Start(false);
    RunAndSave(*always, dataDir / "always.png");
    auto alwaysLast = always->GetRenderer()->ReadScreen();
    always.reset();

    auto onDemand = Start(true);
    RunAndSave(*onDemand, dataDir / "saved.png");
    auto onDemandLast = onDemand->GetRenderer()->ReadScreen();
    onDemand.reset();

    auto first = engine::Texture::Load(dataDir / "always.png");
    auto second = engine::Texture::Load(dataDir / "saved.png");
    ASSERT_TRUE(first && second && alwaysLast && onDemandLast);
    EXPECT_EQ(first->Pixels(), second->Pixels());
    EXPECT_NE(alwaysLast->Pixels(), first->Pixels()) << "the square moved on after the screenshot";
    EXPECT_EQ(onDemandLast->Pixels(), second->Pixels()) << "nothing was drawn after the saved frame";
}

// A rounded panel stretched far beyond its shape texture, tinted half transparent, over a black screen,
// under an invisible hit area: its middle shows the tint blended once, the hit area nothing.
TEST_F(EngineDrawTest, StretchedPanelsBlendTheirTintAndInvisibleAreasDrawNothing) {
    auto engine = Start(false);
    engine::Node* canvas = engine->GetScene().Root()->Find("Canvas");
    square_->GetNode()->SetActive(false);
    auto* camera = engine->GetScene().Root()->Find("Main Camera")->GetComponent<engine::Camera>();
    camera->SetBackgroundColor({0, 0, 0, 1});
    engine::Node* panel = engine::Node::Create("Panel", canvas);
    panel->AddComponent<engine::RectTransform>()->SetSizeDelta({900, 1600});
    auto* image = panel->AddComponent<engine::Image>();
    image->SetRoundedRect(60);
    image->SetColor({0.4f, 0.8f, 1.0f, 0.5f});
    engine->StepFrames(1);
    auto before = engine->GetRenderer()->ReadScreen();

    engine::Node* hitArea = engine::Node::Create("HitArea", canvas);
    hitArea->AddComponent<engine::RectTransform>()->SetSizeDelta({1080, 1920});
    hitArea->AddComponent<engine::Image>()->SetColor({0, 0, 0, 0});
    engine->StepFrames(1);
    auto after = engine->GetRenderer()->ReadScreen();
    ASSERT_TRUE(before && after);
    EXPECT_EQ(before->Pixels(), after->Pixels());

    const glm::u8vec4 middle = after->Pixel(54, 96);
    EXPECT_NEAR(middle.r, 0.4 * 0.5 * 255, 2);
    EXPECT_NEAR(middle.g, 0.8 * 0.5 * 255, 2);
    EXPECT_NEAR(middle.b, 1.0 * 0.5 * 255, 2);
    EXPECT_EQ(after->Pixel(1, 1), glm::u8vec4(0, 0, 0, 255)) << "outside the panel";
}

// A picture of four coloured quarters on a quad wider than tall, turned about its centre: each quarter
// must show where the turn takes it. Turned by whole right angles the quad is upright on screen again,
// and the software renderer took such quads for plain copies of the texture, unturned. The quad lies
// right of the middle, where its corners come out exactly upright.
TEST_F(EngineDrawTest, TurnedPicturesShowEveryQuarterWhereTheTurnTakesIt) {
    auto engine = Start(false, {1080, 1920});
    engine::Node* canvas = engine->GetScene().Root()->Find("Canvas");
    square_->GetNode()->SetActive(false);
    auto* camera = engine->GetScene().Root()->Find("Main Camera")->GetComponent<engine::Camera>();
    camera->SetBackgroundColor({0, 0, 0, 1});
    const glm::u8vec4 red{255, 0, 0, 255}, green{0, 255, 0, 255}, blue{0, 0, 255, 255},
        white{255, 255, 255, 255};
    // Red and green over blue and white.
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < 64; ++y) {
        for (int x = 0; x < 64; ++x) {
            const glm::u8vec4 colour = y < 32 ? (x < 32 ? red : green) : (x < 32 ? blue : white);
            rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
        }
    }
    engine::Node* picture = engine::Node::Create("Picture", canvas);
    auto* rect = picture->AddComponent<engine::RectTransform>();
    rect->SetSizeDelta({400, 240});
    const glm::vec2 centre{660, 960};
    rect->SetAnchoredPosition({centre.x - 540, 0});
    picture->AddComponent<engine::RawImage>()->SetTexture(engine::Texture::FromPixels(64, 64, rgba));

    struct Quarter {
        glm::vec2 offset;  // from the quad's centre in design units, y up
        glm::u8vec4 colour;
    };
    const Quarter quarters[] = {
        {{-100, 60}, red}, {{100, 60}, green}, {{-100, -60}, blue}, {{100, -60}, white}};
    for (float degrees : {0.0f, 89.0f, 90.0f, 91.0f, 180.0f, 269.0f, 270.0f, -90.0f}) {
        SCOPED_TRACE(degrees);
        rect->SetLocalEulerAngles({0, 0, degrees});
        engine->StepFrames(1);
        const auto screen = engine->GetRenderer()->ReadScreen();
        ASSERT_TRUE(screen);
        const float turn = glm::radians(degrees);
        for (const auto& quarter : quarters) {
            const glm::vec2 turned{quarter.offset.x * std::cos(turn) - quarter.offset.y * std::sin(turn),
                                   quarter.offset.x * std::sin(turn) + quarter.offset.y * std::cos(turn)};
            // A design unit to the pixel, y down.
            const int x = static_cast<int>(std::lround(centre.x + turned.x));
            const int y = static_cast<int>(std::lround(centre.y - turned.y));
            EXPECT_EQ(screen->Pixel(x, y), quarter.colour)
                << "the quarter at " << quarter.offset.x << ", " << quarter.offset.y << ", seen at " << x
                << ", " << y;
        }
    }
}

}  // namespace

namespace {

// A worker whose result, handed to the main thread, launches another: stopping the engine waits for both.
TEST(EngineStopTest, StoppingJoinsWorkersLaunchedByWhatEarlierWorkersPosted) {
    testsupport::TempDir dataDir;
    engine::EngineSettings settings;
    settings.headless = true;
    settings.width = 108;
    settings.height = 192;
    settings.dataDir = dataDir.Path();
    std::atomic<bool> secondRan = false;
    {
        engine::Engine engine(settings);
        engine::Worker::Launch([&secondRan] {
            engine::MainThread::Post(
                [&secondRan] { engine::Worker::Launch([&secondRan] { secondRan = true; }); });
        });
    }
    EXPECT_TRUE(secondRan);
    EXPECT_TRUE(engine::Worker::AllJoined());
}

}  // namespace
