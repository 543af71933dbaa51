#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <memory>
#include <thread>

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
#include "support/HeadlessSettings.h"
#include "support/TempDir.h"

namespace {

// A headless run with a square that moves each frame, drawn always or only for its screenshots.
class EngineDrawTest : public ::testing::Test {
protected:
    std::unique_ptr<engine::Engine> Start(bool drawOnlySavedFrames, glm::ivec2 size = {108, 192}) {
        engine::EngineSettings settings = testsupport::HeadlessSettings(dataDir.Path(), size.x, size.y);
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
    auto* camera = engine->GetScene().Root()->Find<engine::Camera>("Main Camera");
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

// A texture of four coloured quarters: red and green over blue and white.
std::shared_ptr<engine::Texture> Quarters(int size) {
    const glm::u8vec4 colours[] = {
        {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}, {255, 255, 255, 255}};
    std::vector<std::uint8_t> rgba;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            const glm::u8vec4 colour = colours[(y < size / 2 ? 0 : 2) + (x < size / 2 ? 0 : 1)];
            rgba.insert(rgba.end(), {colour.r, colour.g, colour.b, colour.a});
        }
    }
    return engine::Texture::FromPixels(size, size, std::move(rgba));
}

// A picture of four coloured quarters turned about its centre: every quarter must show where the turn
// takes it. The software renderer went wrong twice. Turned by whole right angles a quad is upright on
// screen again, and was taken for a plain copy of the texture, unturned; the small quad lies right of the
// middle, where its corners come out exactly upright. And big triangles of big textures overflowed its
// texture lookup, which streaked them.
TEST_F(EngineDrawTest, TurnedPicturesShowEveryQuarterWhereTheTurnTakesIt) {
    auto engine = Start(false, {1080, 1920});
    engine::Node* canvas = engine->GetScene().Root()->Find("Canvas");
    square_->GetNode()->SetActive(false);
    auto* camera = engine->GetScene().Root()->Find("Main Camera")->GetComponent<engine::Camera>();
    camera->SetBackgroundColor({0, 0, 0, 1});
    struct Case {
        const char* what;
        glm::vec2 size;
        glm::vec2 centre;  // in screen pixels, a design unit to the pixel
        int textureSize;
        std::vector<float> turns;
    };
    const Case cases[] = {
        {"small", {400, 240}, {660, 960}, 64, {0, 89, 90, 91, 180, 269, 270, -90}},
        {"big", {1000, 800}, {540, 960}, 1024, {0, 30, 90, 135, 270}},
    };
    for (const auto& testCase : cases) {
        engine::Node* picture = engine::Node::Create(testCase.what, canvas);
        auto* rect = picture->AddComponent<engine::RectTransform>();
        rect->SetSizeDelta(testCase.size);
        rect->SetAnchoredPosition({testCase.centre.x - 540, 960 - testCase.centre.y});
        picture->AddComponent<engine::RawImage>()->SetTexture(Quarters(testCase.textureSize));
        const glm::vec2 quarter = testCase.size / 4.0f;
        const struct {
            glm::vec2 centre;  // from the picture's centre, y up
            glm::u8vec4 colour;
        } shown[] = {{{-quarter.x, quarter.y}, {255, 0, 0, 255}},
                     {{quarter.x, quarter.y}, {0, 255, 0, 255}},
                     {{-quarter.x, -quarter.y}, {0, 0, 255, 255}},
                     {{quarter.x, -quarter.y}, {255, 255, 255, 255}}};
        for (float degrees : testCase.turns) {
            SCOPED_TRACE(std::string(testCase.what) + " turned by " + std::to_string(degrees));
            rect->SetLocalEulerAngles({0, 0, degrees});
            engine->StepFrames(1);
            const auto screen = engine->GetRenderer()->ReadScreen();
            ASSERT_TRUE(screen);
            const float turn = glm::radians(degrees);
            int wrong = 0;
            for (const auto& part : shown) {
                // A grid of points well inside the quarter.
                for (float fx : {-0.6f, 0.0f, 0.6f}) {
                    for (float fy : {-0.6f, 0.0f, 0.6f}) {
                        const glm::vec2 at = part.centre + glm::vec2(fx, fy) * quarter;
                        const glm::vec2 turned{at.x * std::cos(turn) - at.y * std::sin(turn),
                                               at.x * std::sin(turn) + at.y * std::cos(turn)};
                        const int x = static_cast<int>(std::lround(testCase.centre.x + turned.x));
                        const int y = static_cast<int>(std::lround(testCase.centre.y - turned.y));
                        if (screen->Pixel(x, y) == part.colour) continue;
                        ++wrong;
                        ADD_FAILURE() << "the point " << at.x << ", " << at.y << " of the picture, seen at "
                                      << x << ", " << y;
                    }
                }
            }
            if (wrong > 0) break;
        }
        picture->SetActive(false);
    }
}

}  // namespace

namespace {

// A worker whose result, handed to the main thread, launches another: stopping the engine waits for both.
TEST(EngineStopTest, StoppingJoinsWorkersLaunchedByWhatEarlierWorkersPosted) {
    testsupport::TempDir dataDir;
    const engine::EngineSettings settings = testsupport::HeadlessSettings(dataDir.Path(), 108, 192);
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

// Long work is asked to leave before the engine waits for it, and the next engine starts unasked.
TEST(EngineStopTest, StoppingAsksLongWorkToLeaveBeforeJoiningIt) {
    testsupport::TempDir dataDir;
    const engine::EngineSettings settings = testsupport::HeadlessSettings(dataDir.Path(), 108, 192);
    std::atomic<bool> askedToLeave = false;
    {
        engine::Engine engine(settings);
        engine::Worker::Launch([&askedToLeave] {
            for (int wait = 0; wait < 10000 && !askedToLeave; ++wait) {
                askedToLeave = engine::Worker::StopRequested();
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    EXPECT_TRUE(askedToLeave);
    EXPECT_FALSE(engine::Worker::StopRequested());
}

}  // namespace
