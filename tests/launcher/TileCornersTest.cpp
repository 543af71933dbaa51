#include <gtest/gtest.h>

#include <cmath>

#include "engine/assets/Layouts.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "launcher/LauncherComponents.h"
#include "support/EngineFixture.h"

namespace {

const glm::u8vec4 kBackdrop{255, 0, 255, 255};
const glm::u8vec4 kIcon{255, 0, 0, 255};
const glm::u8vec4 kSparkle{255, 255, 255, 255};

// The shipped channel tile over a magenta screen (a backdrop no tile colour matches), its icon a red
// square that fills it and a white sparkle over its top-right corner, at a phone's size and at a small
// window's, where the tile's edges fall between pixels.
class TileCornersTest : public testsupport::EngineFixture, public ::testing::WithParamInterface<glm::ivec2> {
protected:
    TileCornersTest() : EngineFixture(GetParam().x, GetParam().y) {
        quilby::RegisterLauncherComponents();
        MakeCamera()->GetComponent<engine::Camera>()->SetBackgroundColor(glm::vec4(kBackdrop) / 255.0f);
        tile = engine::Layouts::Instantiate("layouts/home.json", "ChannelTile", MakeCanvas());
        if (!tile) return;
        engine::RectTransform::Of(tile)->SetAnchoredPosition({-250.3f, 310.7f});
        engine::Node* icon = tile->Find("Mask/Icon");
        if (!icon) return;
        engine::Node* square = MakeRect(icon, "Square", {476, 340});
        square->AddComponent<engine::Image>()->SetColor(glm::vec4(kIcon) / 255.0f);
        engine::Node* sparkle = MakeRect(icon, "Sparkle", {30, 30}, {476 / 2.0f - 8, 340 / 2.0f - 8});
        sparkle->AddComponent<engine::Image>()->SetColor(glm::vec4(kSparkle) / 255.0f);
    }

    // The screen pixel of a point of the tile, from its bottom-left corner in units.
    glm::ivec2 Pixel(glm::vec2 fromBottomLeft) const {
        const float scale = static_cast<float>(GetParam().x) / 1080.0f;
        const glm::vec2 units = glm::vec2(-250.3f, 310.7f) - glm::vec2(476, 340) * 0.5f + fromBottomLeft;
        return glm::ivec2(glm::floor(glm::vec2(GetParam()) * 0.5f + glm::vec2(units.x, -units.y) * scale));
    }

    engine::Node* tile = nullptr;
};

TEST_P(TileCornersTest, CornersShowTheBackdropAndTheSparkleIsCutByTheCurve) {
    ASSERT_TRUE(tile && tile->Find("Mask/Icon/Square"));
    Step();
    const auto screen = Engine().GetRenderer()->ReadScreen();
    ASSERT_TRUE(screen);
    const float pixel = 1080.0f / static_cast<float>(GetParam().x);
    const struct {
        const char* what;
        glm::vec2 at;
        glm::u8vec4 colour;
    } points[] = {
        {"bottom-left corner", glm::vec2(2 * pixel), kBackdrop},
        {"bottom-right corner", {476 - 2 * pixel, 2 * pixel}, kBackdrop},
        {"top-left corner", {2 * pixel, 340 - 2 * pixel}, kBackdrop},
        {"the sparkle past the curve", glm::vec2(476, 340) - 2 * pixel, kBackdrop},
        {"the sparkle inside the curve", {476 - 20, 340 - 20}, kSparkle},
        {"the middle", {238, 170}, kIcon},
        // The first pixels whose centres are outside; below the tile falls its shadow.
        {"left of the left edge", {-pixel / 2, 170}, kBackdrop},
        {"right of the right edge", {476 + pixel / 2, 170}, kBackdrop},
        {"above the top edge", {238, 340 + pixel / 2}, kBackdrop},
    };
    for (const auto& point : points) {
        const glm::ivec2 at = Pixel(point.at);
        EXPECT_EQ(screen->Pixel(at.x, at.y), point.colour) << point.what << " at " << at.x << ", " << at.y;
    }
}

INSTANTIATE_TEST_SUITE_P(Screens, TileCornersTest,
                         ::testing::Values(glm::ivec2(1080, 1920), glm::ivec2(450, 800)),
                         [](const ::testing::TestParamInfo<glm::ivec2>& screen) {
                             return std::to_string(screen.param.x) + "x" + std::to_string(screen.param.y);
                         });

}  // namespace
