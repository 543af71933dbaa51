/*
 * Checks that a frame redrawn only where it changed has the same pixels as a frame drawn whole.
 * The fixture puts pictures, a rounded mask and two small squares on one canvas and steps it until
 * it is on screen. A test then alters a little of that scene, and ExpectTheWholeFrame steps once,
 * reads the output, redraws the scene whole and compares the two. The changes in the table build
 * on one another, so their order matters.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include <SDL.h>

#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/render/Renderer.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RoundedMask.h"
#include "support/EngineFixture.h"

namespace {

using engine::Node;
using engine::RectTransform;

// A picture of many colours, some of them see-through, so that any other sampling of it shows.
std::shared_ptr<engine::Texture> Stripes(int width, int height) {
    // Four bytes per pixel go in row by row, so a 7 by 5 picture has 140. Alpha alternates between
    // 120 and 255 like a chessboard, and no value passes 255, so the cast loses nothing.
    std::vector<std::uint8_t> pixels;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int value :
                 {x * 255 / width, y * 255 / height, (x * 7 + y * 13) % 256, 120 + (x + y) % 2 * 135})
                pixels.push_back(static_cast<std::uint8_t>(value));
    return engine::Texture::FromPixels(width, height, std::move(pixels));
}

// Things SDL may draw differently when its clip cuts them (scaled pictures, turned ones, a rounded
// mask's corners) under small squares that move over their edges, each frame held to a frame drawn whole.
class PartlyDrawnFramesTest : public testsupport::EngineFixture {
protected:
    PartlyDrawnFramesTest() : EngineFixture(216, 384) {
        MakeCamera();
        Node* canvas = MakeCanvas();
        Picture(MakeRect(canvas, "Scaled", {610, 470}, {-120, 500}), Stripes(7, 5));
        auto pixelated = Stripes(6, 4);
        pixelated->SetFilter(engine::Texture::Filter::Point);
        Picture(MakeRect(canvas, "Pixelated", {330, 250}, {330, 330}), pixelated);
        Node* turned = MakeRect(canvas, "Turned", {500, 300}, {100, -100});
        RectTransform::Of(turned)->SetLocalEulerAngles({0, 0, 17});
        Picture(turned, Stripes(9, 6));
        Node* mask = MakeRect(canvas, "Mask", {400, 300}, {100, -650});
        mask->AddComponent<engine::RoundedMask>()->SetCornerRadius(90);
        // Both sides are 20 units longer than the mask's, so the picture cannot fit inside and the
        // mask has to cut it.
        Picture(MakeRect(mask, "Inside", {420, 320}), Stripes(5, 4));
        // Measured from its centre it spans -200 to -140 across and 90 to 150 up, right in the
        // mask's top left corner, where the radius of 90 cuts it.
        MakeRect(mask, "Lodger", {60, 60}, {-170, 120})
            ->AddComponent<engine::Image>()
            ->SetColor({1, 1, 0, 1});
        for (const char* name : {"Mover", "Far"})
            MakeRect(canvas, name, {40, 40}, {-420, 800})
                ->AddComponent<engine::Image>()
                ->SetColor({0, 1, 1, 0.7f});
        // The scene has to be on the output before a test changes it, since a partial frame relies
        // on the pixels already there outside its boxes.
        Step(2);
    }

    static void Picture(Node* node, std::shared_ptr<engine::Texture> texture) {
        node->AddComponent<engine::Image>()->SetTexture(std::move(texture));
    }
    void Move(const char* path, glm::vec2 position) {
        RectTransform::Of(NodeAt(std::string("Canvas/") + path))->SetAnchoredPosition(position);
    }
    engine::Renderer& Renderer() { return *Engine().GetRenderer(); }

    // This frame, drawn in part, against the same frame drawn whole.
    void ExpectTheWholeFrame(const std::string& what) {
        const long long inPart = Renderer().FramesDrawnInPart();
        Step();
        EXPECT_EQ(Renderer().FramesDrawnInPart(), inPart + 1) << what << ": not drawn in part";
        long long damaged = 0;
        // Overlapping boxes are counted twice, so the sum can overstate the area but not
        // understate it. It must stay below 41472 pixels, half the screen.
        for (const SDL_Rect& box : Renderer().DamageLastFrame())
            damaged += static_cast<long long>(box.w) * box.h;
        EXPECT_LT(damaged, 216 * 384 / 2) << what;
        // This has to be read before DrawScene, which replaces the output. No step lies between
        // the two reads, so both show the same moment.
        const auto inParts = Renderer().ReadScreen();
        Engine().DrawScene();
        const auto whole = Renderer().ReadScreen();
        ASSERT_TRUE(inParts && whole);
        EXPECT_TRUE(inParts->Pixels() == whole->Pixels()) << what << ": other pixels than the whole frame's";
    }
};

TEST_F(PartlyDrawnFramesTest, AFrameDrawnOnlyWhereItChangedIsTheWholeFrame) {
    struct Change {
        const char* what;
        std::function<void()> make;
    };
    const std::vector<Change> changes = {
        {"a square over a scaled picture's edge",
         [&] {
             // The scaled picture's left edge is at -120 - 610 / 2 = -425, and the square now
             // spans -440 to -400, so the damaged box cuts through that edge.
             Move("Mover", {-420, 620});
         }},
        {"along the edge",
         [&] {
             Move("Mover", {-410.3f, 600.6f});
         }},
        {"over a picture scaled without filtering",
         [&] {
             Move("Mover", {160, 300});
         }},
        {"over a turned picture's corner",
         [&] {
             Move("Mover", {-130, -10});
         }},
        {"inside it",
         [&] {
             Move("Mover", {60, -90});
         }},
        {"over the rounded mask's corner",
         [&] {
             Move("Mover", {-90, -520});
         }},
        {"two squares far apart",
         [&] {
             // Two separate boxes are needed here: on a 1080 by 1920 canvas, one box round the old
             // and new places of both squares would cover well over half and fail the area check.
             Move("Mover", {-300, 300});
             Move("Far", {400, -900});
         }},
        {"a square inside the mask",
         [&] {
             Move("Mask/Lodger", {-150, 110});
         }},
        {"a colour",
         [&] {
             NodeAt("Canvas/Far")->GetComponent<engine::Image>()->SetColor({1, 0, 0, 0.4f});
         }},
        {"a square gone", [&] { NodeAt("Canvas/Mover")->SetActive(false); }},
        {"and back", [&] { NodeAt("Canvas/Mover")->SetActive(true); }},
        {"the mask moved",
         [&] {
             Move("Mask", {60, -600});
         }},
        {"the mask gone with its layer", [&] { engine::Destroy(NodeAt("Canvas/Mask")); }},
    };
    for (const Change& change : changes) {
        change.make();
        ExpectTheWholeFrame(change.what);
    }
}

// A frame whose change shows nowhere is not drawn; one that changes most of the screen is drawn whole.
TEST_F(PartlyDrawnFramesTest, AnUnseenChangeDrawsNothingAndABigOneTheWholeFrame) {
    const long long drawn = Renderer().FramesDrawn();
    Move("Far", {2000, 0});
    Step();
    // The square is out of view both before and after this move, unlike the first one, which had
    // to clear its old place.
    Move("Far", {2200, 0});
    Step();
    EXPECT_EQ(Renderer().FramesDrawn(), drawn + 1) << "only the frame that took the square away is drawn";
    const long long inPart = Renderer().FramesDrawnInPart();
    // Around its centre at (-120, 500) the picture now covers about 65% of a 1080 by 1920 canvas,
    // too much for a partial frame.
    RectTransform::Of(NodeAt("Canvas/Scaled"))->SetSizeDelta({1080, 1900});
    Step();
    EXPECT_EQ(Renderer().FramesDrawnInPart(), inPart);
    EXPECT_TRUE(Renderer().DamageLastFrame().empty());
}

}  // namespace
