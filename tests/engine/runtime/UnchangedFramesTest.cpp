/*
 * Checks that the renderer draws a frame only when something visible has changed, and otherwise
 * leaves the last picture on the output. A Stage builds a small scene with its own engine, and the
 * tests step it, watch the counters of drawn and unchanged frames, and compare the output with a
 * fresh drawing of the same scene. The large table makes one change per new Stage, so no case
 * depends on another. The last two tests cover a screenshot of an unchanged frame and a canvas
 * added after the first one.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Node.h"
#include "engine/core/Scene.h"
#include "engine/media/Texture.h"
#include "engine/render/Camera.h"
#include "engine/render/Renderer.h"
#include "engine/runtime/Engine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "engine/ui/Shadow.h"
#include "engine/ui/Text.h"
#include "support/HeadlessSettings.h"
#include "support/TempDir.h"

namespace {

using engine::Node;
using engine::RectTransform;

// A 4 x 4 RGBA picture.
constexpr std::size_t kPictureBytes = 64;

// The rect is set up in the same way for each caller, with only size and position differing, so
// the positions given under one parent can be compared directly.
Node* Rect(Node* parent, const char* name, glm::vec2 size, glm::vec2 position) {
    Node* node = Node::Create(name, parent);
    node->AddComponent<RectTransform>()->Place({0.5f, 0.5f}, size, position);
    return node;
}

// The side is fixed at 300 units, which decides what overlaps: at x -100 and 100, two squares
// share the strip from -50 to 50. The image is returned so that a caller can go on to give it a
// texture.
engine::Image* Square(Node* parent, const char* name, glm::vec2 position, glm::vec4 colour) {
    auto* image = Rect(parent, name, {300, 300}, position)->AddComponent<engine::Image>();
    image->SetColor(colour);
    return image;
}

// A camera, a world canvas with a square, and an overlay canvas with two overlapping squares, a picture,
// a label and a faded group; every frame compared with a frame drawn afresh.
class Stage {
public:
    Stage() {
        // The window has 108 by 192 pixels for a design space of 1080 by 1920, so ten units make
        // one pixel, and a change must be several units large to show.
        engine_ = std::make_unique<engine::Engine>(testsupport::HeadlessSettings(dataDir_.Path(), 108, 192));
        Node* root = engine_->GetScene().Root();
        Node::Create("Main Camera", root)
            ->AddComponent<engine::Camera>()
            ->SetBackgroundColor({0, 0, 0.2f, 1});
        Node* world = Node::Create("World", root);
        world->AddComponent<engine::Canvas>()->SetMode(engine::Canvas::Mode::World);
        // This canvas is given its size by hand, while the overlay canvas below is left to be
        // fitted by the engine.
        world->AddComponent<RectTransform>()->SetSizeDelta({1080, 1920});
        Square(world, "Far", {-300, 600}, {0, 1, 0, 1});
        Node* overlay = Node::Create("Overlay", root);
        overlay->AddComponent<engine::Canvas>();
        overlay->AddComponent<RectTransform>();
        // Back and Front overlap in the middle, and Front is created second. Reordering them
        // changes which colour fills the shared strip, which is how that case becomes visible.
        Square(overlay, "Back", {-100, 0}, {1, 0, 0, 1});
        Square(overlay, "Front", {100, 0}, {0, 0, 1, 1});
        std::vector<std::uint8_t> pixels(kPictureBytes, 255);
        picture_ = engine::Texture::FromPixels(4, 4, pixels);
        // The stage keeps its own pointer to the texture that the image shows, so a case can
        // rewrite the pixels without touching a node or component.
        Square(overlay, "Picture", {0, -600}, {1, 1, 1, 1})->SetTexture(picture_);
        auto* label = Rect(overlay, "Label", {900, 200}, {0, 600})->AddComponent<engine::Text>();
        label->SetText("One");
        label->SetFontSize(120);
        Node* group = Rect(overlay, "Group", {1080, 1920}, {0, 0});
        // Starting at half alpha leaves room for the case that sets it to 1 to change the picture.
        group->AddComponent<engine::CanvasGroup>()->SetAlpha(0.5f);
        Square(group, "Faded", {300, 300}, {1, 1, 0, 1});
    }

    engine::Engine& Engine() { return *engine_; }
    Node* Find(const char* path) const { return engine_->GetScene().Root()->Find(path); }
    engine::Renderer& Renderer() { return *engine_->GetRenderer(); }
    std::shared_ptr<engine::Texture> Screen() { return Renderer().ReadScreen(); }

    // The output now against a frame drawn afresh from the same scene.
    void ExpectShowsTheScene(const std::string& what) {
        // The output must be read before DrawScene, which replaces it. Afterwards the output holds
        // the fresh picture, so this check cannot be repeated to examine the same shown frame
        // again.
        const auto shown = Screen();
        Engine().DrawScene();
        const auto fresh = Screen();
        ASSERT_TRUE(shown && fresh);
        EXPECT_EQ(shown->Pixels(), fresh->Pixels()) << what << ": the output is not this frame";
    }

    // Members are built in this order and destroyed in reverse, so the directory exists before the
    // engine receives its path and is still there while the engine shuts down.
    testsupport::TempDir dataDir_;
    std::unique_ptr<engine::Engine> engine_;
    std::shared_ptr<engine::Texture> picture_;
};

TEST(UnchangedFramesTest, AFrameIsDrawnAgainWhenAnythingItShowsChangesAndOnlyThen) {
    struct Case {
        const char* what;
        std::function<void(Stage&)> change;
    };
    // The changes take the Stage as an argument because the table is filled before any Stage
    // exists. A new entry must alter pixels in the very next frame, or the comparison with the
    // earlier screen fails.
    const std::vector<Case> cases = {
        {"a node moved",
         [](Stage& t) {
             RectTransform::Of(t.Find("Overlay/Front"))->SetAnchoredPosition({0, 100});
         }},
        {"a colour",
         [](Stage& t) {
             t.Find("Overlay/Back")->GetComponent<engine::Image>()->SetColor({1, 1, 1, 1});
         }},
        {"a picture's pixels",
         [](Stage& t) { t.picture_->SetPixels(std::vector<std::uint8_t>(kPictureBytes, 90)); }},
        {"another picture",
         [](Stage& t) {
             t.Find("Overlay/Picture")
                 ->GetComponent<engine::Image>()
                 ->SetTexture(engine::Texture::Solid(4, 4, {1, 0, 1, 1}));
         }},
        {"a text", [](Stage& t) { t.Find("Overlay/Label")->GetComponent<engine::Text>()->SetText("Two"); }},
        {"a node deactivated", [](Stage& t) { t.Find("Overlay/Front")->SetActive(false); }},
        {"a graphic disabled",
         [](Stage& t) { t.Find("Overlay/Front")->GetComponent<engine::Image>()->SetEnabled(false); }},
        {"a node destroyed", [](Stage& t) { engine::Destroy(t.Find("Overlay/Front")); }},
        {"siblings reordered", [](Stage& t) { t.Find("Overlay/Front")->SetAsFirstSibling(); }},
        {"a node moved to another canvas",
         [](Stage& t) { t.Find("Overlay/Front")->SetParent(t.Find("World")); }},
        {"a node added",
         [](Stage& t) {
             Square(t.Find("Overlay"), "New", {0, 300}, {1, 0, 1, 1});
         }},
        {"a canvas added",
         [](Stage& t) {
             Node* canvas = Node::Create("Second", t.Find(""));
             canvas->AddComponent<engine::Canvas>()->SetSortingOrder(5);
             canvas->AddComponent<RectTransform>();
             Square(canvas, "Top", {0, 0}, {1, 1, 1, 1});
         }},
        {"a sorting order",
         [](Stage& t) { t.Find("World")->GetComponent<engine::Canvas>()->SetSortingOrder(3); }},
        {"a mesh effect added",
         [](Stage& t) {
             // The offset of 60 units is six pixels here, enough to show beyond the square's edge.
             t.Find("Overlay/Front")->AddComponent<engine::Shadow>()->SetEffectDistance({60, -60});
         }},
        {"a group's alpha",
         [](Stage& t) { t.Find("Overlay/Group")->GetComponent<engine::CanvasGroup>()->SetAlpha(1); }},
        {"the camera moved",
         [](Stage&) {
             // Moving the camera is meant to show through the World canvas, whose mode makes it
             // part of the scene that the camera views.
             engine::Camera::Main()->SetPosition({200, 0, -10});
         }},
        {"the background",
         [](Stage&) {
             engine::Camera::Main()->SetBackgroundColor({0.3f, 0, 0, 1});
         }},
        {"another camera",
         [](Stage& t) {
             // The new camera has a green background in place of the dark blue one, so the switch
             // shows wherever nothing covers the background.
             engine::Destroy(t.Find("Main Camera"));
             Node::Create("Other Camera", t.Find(""))
                 ->AddComponent<engine::Camera>()
                 ->SetBackgroundColor({0, 0.4f, 0, 1});
         }},
        {"a tween",
         [](Stage& t) {
             // The tween is only started here. The step that follows must already move the square,
             // because the loop expects a drawn frame and different pixels after a single step.
             engine::RectTweens::AnchorMove(RectTransform::Of(t.Find("Overlay/Back")), {0, -300}, 0.05f);
         }},
    };
    for (const Case& c : cases) {
        Stage t;
        // The first frame is drawn and the second finds nothing new, which leaves the drawn count
        // at 1 and gives a settled picture to compare with.
        t.Engine().StepFrames(2);
        const auto before = t.Screen();
        const long long drawn = t.Renderer().FramesDrawn(), unchanged = t.Renderer().FramesUnchanged();
        EXPECT_EQ(drawn, 1) << c.what << ": the second frame showed what the first did";
        c.change(t);
        t.Engine().Step();
        EXPECT_EQ(t.Renderer().FramesDrawn(), drawn + 1) << c.what;
        // A higher count alone would also come from a needless redraw, so the pixels have to
        // differ as well.
        EXPECT_NE(t.Screen()->Pixels(), before->Pixels()) << c.what << " is not seen";
        t.ExpectShowsTheScene(c.what);
        // Ten frames give the 0.05 s tween time to end. The step after them must then raise the
        // unchanged count by exactly one, which shows that drawing has stopped again.
        t.Engine().StepFrames(10);
        const long long settled = t.Renderer().FramesUnchanged();
        t.Engine().Step();
        EXPECT_EQ(t.Renderer().FramesUnchanged(), settled + 1) << c.what << ": still drawn once it settled";
        EXPECT_GT(settled, unchanged) << c.what;
        t.ExpectShowsTheScene(c.what);
    }
}

// A screenshot of a frame that changed nothing is that frame, and the last frame of a window that was
// not drawn again is still on its output.
TEST(UnchangedFramesTest, AScreenshotOfAnUnchangedFrameIsTheLastPictureDrawn) {
    Stage stage;
    stage.Engine().StepFrames(3);
    const auto last = stage.Screen();
    const std::filesystem::path path = stage.dataDir_ / "shot.png";
    // The request comes before the step whose frame it saves. That step draws although nothing
    // changed, so the total is 2: the first frame and this one. PNG is lossless, so the pixels can
    // be compared exactly.
    stage.Engine().ScreenshotAfterDraw(path);
    stage.Engine().Step();
    const auto saved = engine::Texture::Load(path);
    ASSERT_TRUE(saved && last);
    EXPECT_EQ(saved->Pixels(), last->Pixels());
    EXPECT_EQ(stage.Renderer().FramesDrawn(), 2) << "the screenshot's frame is drawn afresh";
}

// A canvas made after the first frame is fitted to the design space like those before it.
TEST(UnchangedFramesTest, AnOverlayCanvasAddedLaterIsFittedToTheScreen) {
    Stage stage;
    // Without this step the new canvas would be present in the first frame and would not test a
    // late arrival.
    stage.Engine().Step();
    Node* canvas = Node::Create("Later", stage.Find(""));
    canvas->AddComponent<engine::Canvas>();
    auto* rect = canvas->AddComponent<RectTransform>();
    stage.Engine().Step();
    // The expected size is in design units, not in the window's 108 by 192 pixels, and the test
    // itself never sets one.
    EXPECT_EQ(rect->Size(), glm::vec2(1080, 1920));
}

}  // namespace
