/*
 * Drives the popup controller's static calls against a real layer built from layouts/popup.json,
 * and checks card size, slide, dimming, button callbacks, translation and input blocking. The base
 * fixture registers the components, builds the overlay canvas and the layer, then steps once;
 * derived fixtures change the screen size, add a language or put a button underneath. Tests share
 * the controller through its static instance, so the layer must exist before a popup can show.
 * Time moves only through steps, which lets a test stop a slide at an exact frame. Popups that may
 * be destroyed are held in a Ref, which turns false once the node is gone.
 */
#include "launcher/PopupController.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Layouts.h"
#include "engine/core/FileContents.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "launcher/CameraController.h"
#include "launcher/TextController.h"
#include "launcher/TranslatedText.h"
#include "support/EngineFixture.h"

namespace {

using engine::Node;
using quilby::PopupController;

// Long enough to wrap far past the tallest popup.
std::string LongText() {
    std::string text;
    for (int line = 0; line < 60; ++line) text += "Every channel keeps its own sound and banner. ";
    return text;
}

// Drawn at half the pixels (the design space stays 1080 x 1920): the dimmed full-screen layer is costly to
// draw in software.
class PopupControllerTest : public testsupport::EngineFixture {
protected:
    // Derived fixtures pass their own screen size, or their own assets, which have to reach the
    // engine before the layout is loaded below.
    explicit PopupControllerTest(int width = 540, int height = 960,
                                 std::optional<testsupport::OwnAssets> own = std::nullopt)
        : EngineFixture(width, height, std::move(own)) {
        // Both component types are registered before the layout is instantiated, so that it can
        // create them.
        engine::ComponentRegistry::Register<PopupController>();
        engine::ComponentRegistry::Register<quilby::TranslatedText>();
        MakeCamera();
        // Order 10 puts the popup layer above canvases of a lower order, such as the one at 0 in
        // PopupBlockerTest.
        overlay_ = MakeCanvas("Overlay", 10);
        layer_ = engine::Layouts::Instantiate("layouts/popup.json", "PopupLayer", overlay_);
        // The first step lets the new layer start up, so every test begins with the controller
        // reachable and its view hidden.
        Step();
    }

    // Goes through the static instance, so it needs a live controller; the test that destroys the
    // layer must not call it.
    static Node* View() { return PopupController::_instance->GetNode()->Find("popupView"); }
    static float Alpha() { return View()->Find<engine::Image>("popupBackground")->Alpha(); }
    static float LocalY(const Node* node) { return engine::RectTransform::Of(node)->LocalPosition().y; }
    static glm::vec2 Size(const Node* popup, const char* path) {
        return engine::RectTransform::Of(popup->Find(path))->Size();
    }

    void TapPart(const Node* popup, const char* path) { TapNode(popup->Find(path)); }

    // Shown and slid in, so its buttons are where they will stay.
    Node* SettledPopup(Node* popup) {
        // Half a second outlasts the slide, which takes 24 steps in the timing test below.
        StepSeconds(0.5);
        return popup;
    }

    Node* overlay_ = nullptr;
    // Kept so that a test can destroy the controller along with its layer.
    Node* layer_ = nullptr;
};

TEST_F(PopupControllerTest, LayerStartsHiddenAndTheControllerIsReachable) {
    ASSERT_NE(PopupController::_instance, nullptr);
    EXPECT_FALSE(View()->ActiveSelf());
    EXPECT_FALSE(PopupController::IsPopupOpen());
    EXPECT_EQ(PopupController::_instance->CurrentPopup(), nullptr);
}

// The text keeps its height up to what the buttons leave; the card grows with it up to 1850 units.
TEST_F(PopupControllerTest, TextIsCutToTheRoomTheButtonsLeave) {
    struct Case {
        const char* name;
        std::function<Node*()> show;
        // The height expected on top of the text: 300 with buttons, 150 without, or the value
        // given in the options.
        float extraSize;
        bool okButton;
    };
    const std::vector<Case> cases = {
        {"short, OK button", [] { return PopupController::ShowPopup("Saved!", {.onOk = [] {}}); }, 300, true},
        {"long, OK button", [] { return PopupController::ShowPopup(LongText(), {.onOk = [] {}}); }, 300,
         true},
        {"long, no button", [] { return PopupController::ShowPopup(LongText(), {.okButton = false}); }, 150,
         false},
        {"long, small extra size",
         [] { return PopupController::ShowPopup(LongText(), {.okButton = false, .extraSize = 40}); }, 40,
         false},
    };
    // Each popup is shown while the one before is still up, so this also covers replacing an open
    // popup without closing it first.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* popup = c.show();
        ASSERT_NE(popup, nullptr);
        auto* text = popup->Find<engine::Text>("Middle/Elements/Text");
        const float preferred = text->PreferredHeight(855);
        // The text gives way, not the buttons: with 300 units of extra size it stops at 1550, with
        // 150 at 1700 and with 40 at 1810.
        const float textHeight = std::min(preferred, 1850 - c.extraSize);
        const float cardHeight = std::min(preferred + c.extraSize, 1850.0f);
        EXPECT_FLOAT_EQ(Size(popup, "Middle/Elements/Text").y, textHeight);
        EXPECT_FLOAT_EQ(Size(popup, "Middle/Elements/Text").x, 855);
        EXPECT_EQ(Size(popup, "Middle"), glm::vec2(935, cardHeight));
        EXPECT_EQ(Size(popup, "Middle/Elements"), glm::vec2(855, cardHeight));
        EXPECT_LE(cardHeight, 1850);
        EXPECT_EQ(popup->Find("Middle/Elements/Button_OK")->ActiveSelf(), c.okButton);
        // The case name decides this check, so a new case whose name starts with "long" must have
        // enough text to reach the cap.
        if (std::string_view(c.name).starts_with("long")) {
            EXPECT_EQ(cardHeight, 1850) << "should be cut";
        }
    }
}

TEST_F(PopupControllerTest, SlidesUpOverTheDimmedScreenAndLeavesThroughTheTop) {
    const float height = quilby::CameraController::GetFixedHeight();
    engine::LogCapture log;
    Node* popup = PopupController::ShowPopup("popup.test");
    ASSERT_NE(popup, nullptr);
    EXPECT_TRUE(log.Contains("Showing popup! popup.test"));
    EXPECT_TRUE(View()->ActiveSelf());
    EXPECT_TRUE(PopupController::IsPopupOpen());
    // The popup starts one full screen height below its resting place, before any step has run.
    EXPECT_FLOAT_EQ(LocalY(popup), -height);

    // Halfway, the default ease (OutQuad) has gone three quarters of the way.
    Step(12);
    EXPECT_NEAR(LocalY(popup), -height * 0.25f, 1);
    EXPECT_NEAR(Alpha(), PopupController::kDimmedAlpha * 0.75f, 1e-3);
    Step(12);
    EXPECT_NEAR(LocalY(popup), 0, 1e-3);
    EXPECT_NEAR(Alpha(), 200.0f / 255.0f, 1e-5);

    PopupController::ClosePopup();
    EXPECT_TRUE(log.Contains("Closing popup!!"));
    // Halfway out, InQuad has gone a quarter of the way.
    Step(12);
    EXPECT_NEAR(LocalY(popup), height * 0.25f, 1);
    EXPECT_NEAR(Alpha(), PopupController::kDimmedAlpha * 0.75f, 1e-3);
    EXPECT_TRUE(PopupController::IsPopupOpen());

    // Taken while the node is still alive, because the raw pointer must not be used after the next
    // steps.
    engine::Ref<Node> closed(popup);
    // One step more than the 12 that are left, so the end of the slide and the removal of the node
    // have both happened.
    Step(13);
    EXPECT_FALSE(closed);
    EXPECT_FALSE(PopupController::IsPopupOpen());
    EXPECT_FALSE(View()->ActiveSelf());
    EXPECT_NEAR(Alpha(), 0, 1e-5);
}

// 1080 x 2400 in design units.
class TallScreenPopupTest : public PopupControllerTest {
protected:
    TallScreenPopupTest() : PopupControllerTest(540, 1200) {}
};

// 1080 x 1440 in design units, a 3:4 screen.
class ShortScreenPopupTest : public PopupControllerTest {
protected:
    // Pixels are half the design units, so 720 pixels give 1440 units.
    ShortScreenPopupTest() : PopupControllerTest(540, 720) {}
};

TEST_F(ShortScreenPopupTest, ALongPopupIsCutToTheScreenSoItsButtonsStayOnIt) {
    Node* popup = PopupController::ShowPopup(LongText());
    ASSERT_NE(popup, nullptr);
    // The limit here comes from the screen and not from the 1850 cap: the card keeps 70 units
    // free, which makes it 1370 high.
    EXPECT_FLOAT_EQ(Size(popup, "Middle").y, 1440 - 70);
    StepSeconds(0.5);
    const auto corners = engine::RectTransform::Of(popup->Find("Middle/Elements/Button_OK"))->WorldCorners();
    for (const auto& corner : corners)
        EXPECT_LT(std::abs(corner.y), 720) << "the OK button is off the screen";
}

TEST_F(TallScreenPopupTest, SlidesByTheWholeTallScreen) {
    ASSERT_FLOAT_EQ(quilby::CameraController::GetFixedHeight(), 2400);
    Node* popup = PopupController::ShowPopup("popup.tall");
    EXPECT_FLOAT_EQ(LocalY(popup), -2400);
    StepSeconds(0.5);
    EXPECT_NEAR(LocalY(popup), 0, 1e-3);
    PopupController::ClosePopup();
    Step(12);
    // A quarter of 2400, so leaving also covers the real screen height and not a fixed 1920.
    EXPECT_NEAR(LocalY(popup), 600, 1);
}

TEST_F(PopupControllerTest, PopupShownWhileAnotherClosesStaysUp) {
    engine::Ref<Node> first(SettledPopup(PopupController::ShowPopup("first")));
    PopupController::ClosePopup();
    // Ten steps into the closing slide, so its end is still to come when the second popup is
    // shown.
    Step(10);
    Node* second = PopupController::ShowPopup("second");
    EXPECT_FALSE(first->ActiveSelf()) << "the closing popup goes at once";
    // Runs well past the moment the first slide would have ended. That end must not hide the view,
    // clear the current popup or fade the dimming that now belong to the second one.
    StepSeconds(1);
    EXPECT_FALSE(first);
    ASSERT_EQ(PopupController::_instance->CurrentPopup(), second);
    EXPECT_TRUE(View()->ActiveSelf());
    EXPECT_NEAR(LocalY(second), 0, 1e-3);
    EXPECT_NEAR(Alpha(), PopupController::kDimmedAlpha, 1e-5);
}

TEST_F(PopupControllerTest, OkClosesThePopupOnlyWhenAsked) {
    engine::Ref<Node> kept(SettledPopup(PopupController::ShowPopup("kept", {.closeOnOk = false})));
    TapPart(kept.Get(), "Middle/Elements/Button_OK");
    StepSeconds(1);
    EXPECT_TRUE(kept);
    EXPECT_TRUE(PopupController::IsPopupOpen());

    // The popup that stayed up is replaced here, so the check at the end is about this one alone.
    engine::Ref<Node> closing(SettledPopup(PopupController::ShowPopup("closing")));
    TapPart(closing.Get(), "Middle/Elements/Button_OK");
    StepSeconds(1);
    EXPECT_FALSE(closing);
    EXPECT_FALSE(PopupController::IsPopupOpen());
}

TEST_F(PopupControllerTest, OkRunsItsCallbackBeforeClosing) {
    engine::LogCapture log;
    int calls = 0;
    // Starts as true so that the check below also fails if the callback is not run at all.
    bool closedBeforeCallback = true;
    engine::Ref<Node> popup(SettledPopup(PopupController::ShowPopup("popup.confirm", {.onOk = [&] {
                                                                        ++calls;
                                                                        closedBeforeCallback =
                                                                            log.Contains("Closing popup!!");
                                                                    }})));
    TapPart(popup.Get(), "Middle/Elements/Button_OK");
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(closedBeforeCallback);
    // One tap closes once; a second log line would mean that the close had run twice.
    EXPECT_EQ(log.Count("Closing popup!!"), 1);
    StepSeconds(0.5);
    EXPECT_FALSE(popup);
    EXPECT_FALSE(PopupController::IsPopupOpen());
}

TEST_F(PopupControllerTest, PopupShownByTheOkCallbackStays) {
    Node* next = nullptr;
    // The callback runs before OK closes its popup, so by the time of the close the current popup
    // is already the new one. The close must apply to the popup that was tapped and leave the new
    // one alone.
    engine::Ref<Node> popup(SettledPopup(PopupController::ShowPopup(
        "popup.first", {.onOk = [&] { next = PopupController::ShowPopup("popup.next"); }})));
    TapPart(popup.Get(), "Middle/Elements/Button_OK");
    StepSeconds(1);
    EXPECT_FALSE(popup);
    ASSERT_NE(next, nullptr);
    EXPECT_EQ(PopupController::_instance->CurrentPopup(), next);
    EXPECT_TRUE(View()->ActiveSelf());
    EXPECT_NEAR(LocalY(next), 0, 1e-3);
}

TEST_F(PopupControllerTest, OkCallbackWithoutCloseLeavesThePopupUp) {
    int calls = 0;
    engine::Ref<Node> popup(SettledPopup(
        PopupController::ShowPopup("popup.stay", {.onOk = [&] { ++calls; }, .closeOnOk = false})));
    TapPart(popup.Get(), "Middle/Elements/Button_OK");
    // A second tap must work as well: the button is not used up by the first when the popup stays.
    TapPart(popup.Get(), "Middle/Elements/Button_OK");
    StepSeconds(1);
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(popup);
    EXPECT_TRUE(PopupController::IsPopupOpen());
}

TEST_F(PopupControllerTest, YesAndNoRunTheirOwnCallbacksAndLeaveThePopupUp) {
    int yes = 0;
    int no = 0;
    // Giving onYes and onNo swaps the OK button for the pair. Neither button closes the popup by
    // itself; a callback that wants that calls ClosePopup, as the next test does.
    Node* popup = SettledPopup(
        PopupController::ShowPopup("popup.delete", {.onYes = [&] { ++yes; }, .onNo = [&] { ++no; }}));
    ASSERT_NE(popup, nullptr);
    EXPECT_FALSE(popup->Find("Middle/Elements/Button_OK")->ActiveSelf());
    EXPECT_TRUE(popup->Find("Middle/Elements/ButtonsYesNo")->ActiveSelf());
    // The pair of buttons takes the same 300 units as a single OK button, and this short text
    // stays below the cap.
    EXPECT_EQ(Size(popup, "Middle").y,
              popup->Find<engine::Text>("Middle/Elements/Text")->PreferredHeight(855) + 300);

    TapPart(popup, "Middle/Elements/ButtonsYesNo/Button_Yes");
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 0);
    TapPart(popup, "Middle/Elements/ButtonsYesNo/Button_No");
    EXPECT_EQ(yes, 1);
    EXPECT_EQ(no, 1);
    StepSeconds(1);
    EXPECT_EQ(PopupController::_instance->CurrentPopup(), popup);
}

TEST_F(PopupControllerTest, NoCallbackCanCloseThePopup) {
    engine::Ref<Node> popup(SettledPopup(PopupController::ShowPopup(
        "popup.leave", {.onYes = [] {}, .onNo = [] { PopupController::ClosePopup(); }})));
    TapPart(popup.Get(), "Middle/Elements/ButtonsYesNo/Button_No");
    StepSeconds(0.5);
    EXPECT_FALSE(popup);
    EXPECT_FALSE(PopupController::IsPopupOpen());
}

// With languages of its own: the popup layout is copied in beside them.
class TranslatedPopupTest : public PopupControllerTest {
protected:
    TranslatedPopupTest() : PopupControllerTest(540, 960, testsupport::OwnAssets{{"layouts/popup.json"}}) {
        // The language files and the chosen language are in place before the TextController is
        // added, so that it finds them when it starts.
        assets->Write("lang/languages.json", R"([{"language": "English", "textAsset": "lang/en.json"}])");
        assets->Write("lang/en.json", R"({"popup.moved": "Moved {0} to page {1}.", "general.ok": "Fine",
                                         "general.yes": "Sure", "general.no": "Nope"})");
        engine::Prefs::SetString(quilby::TextController::kLanguageKey, quilby::TextController::kEnglish);
        engine::ComponentRegistry::Register<quilby::TextController>();
        Node::Create("Localisation", Scene().Root())->AddComponent<quilby::TextController>();
        Step();
    }
};

TEST_F(TranslatedPopupTest, TextAndButtonLabelsAreTranslated) {
    // Yes and No sit one level deeper than OK, so the caller passes the path below Elements, for
    // example "ButtonsYesNo/Button_Yes".
    auto label = [](const Node* popup, const char* button) {
        return popup->Find<engine::Text>(std::string("Middle/Elements/") + button + "/Label")->GetText();
    };
    // Replacements fill the placeholders by position: "Mail" goes to {0} and "3" to {1}.
    Node* popup = PopupController::ShowPopup("popup.moved", {.replacements = {"Mail", "3"}});
    ASSERT_NE(popup, nullptr);
    // The step lets the components on the new popup run before the labels are read.
    Step();
    EXPECT_EQ(popup->Find<engine::Text>("Middle/Elements/Text")->GetText(), "Moved Mail to page 3.");
    EXPECT_EQ(label(popup, "Button_OK"), "Fine");

    popup = PopupController::ShowPopup("popup.moved",
                                       {.replacements = {"Photos", "2"}, .onYes = [] {}, .onNo = [] {}});
    ASSERT_NE(popup, nullptr);
    Step();
    EXPECT_EQ(popup->Find<engine::Text>("Middle/Elements/Text")->GetText(), "Moved Photos to page 2.");
    EXPECT_EQ(label(popup, "ButtonsYesNo/Button_Yes"), "Sure");
    EXPECT_EQ(label(popup, "ButtonsYesNo/Button_No"), "Nope");
}

// A button in a canvas below the popup layer, where the popup's own buttons never are.
class PopupBlockerTest : public PopupControllerTest {
protected:
    PopupBlockerTest() {
        // The base constructor has already built the overlay, so it is the order 0, not the time
        // of creation, that puts this canvas underneath.
        Node* below = MakeCanvas("Below", 0);
        Node* node = MakeRect(below, "Underneath", {200, 200}, {0, 700});
        node->AddComponent<engine::Image>();
        node->AddComponent<engine::Button>()->onClick.AddListener([this] { ++clicks_; });
        Step();
    }
    int clicks_ = 0;
};

TEST_F(PopupBlockerTest, BlockerTakesAllInputUntilClosed) {
    TapNode("Below/Underneath");
    ASSERT_EQ(clicks_, 1);

    PopupController::ShowBlocker();
    // A blocker stops input without counting as an open popup, so IsPopupOpen cannot tell whether
    // taps get through.
    EXPECT_FALSE(PopupController::IsPopupOpen());
    Step();
    TapNode("Below/Underneath");
    EXPECT_EQ(clicks_, 1);

    PopupController::CloseBlocker();
    EXPECT_FALSE(View()->ActiveSelf()) << "a blocker goes at once";
    Step();
    TapNode("Below/Underneath");
    EXPECT_EQ(clicks_, 2);
}

TEST_F(PopupBlockerTest, DestroyingThePopupLetsTapsThroughAtOnce) {
    SettledPopup(PopupController::ShowPopup("popup.modal"));
    PopupController::DestroyCurrentPopup();
    // A single step is enough here, whereas ClosePopup keeps the layer up until its slide is over.
    Step();
    TapNode("Below/Underneath");
    EXPECT_EQ(clicks_, 1);
}

TEST_F(PopupBlockerTest, PopupTakesAllInputWhileUp) {
    SettledPopup(PopupController::ShowPopup("popup.modal"));
    TapNode("Below/Underneath");
    EXPECT_EQ(clicks_, 0);
    PopupController::ClosePopup();
    StepSeconds(0.5);
    TapNode("Below/Underneath");
    EXPECT_EQ(clicks_, 1);
}

TEST_F(PopupControllerTest, DestroyCurrentPopupRemovesItAtOnce) {
    engine::Ref<Node> popup(PopupController::ShowPopup("popup.gone"));
    PopupController::DestroyCurrentPopup();
    EXPECT_FALSE(PopupController::IsPopupOpen());
    // The node is switched off within the call but is freed by the next step, so it can still be
    // read here.
    EXPECT_FALSE(popup->ActiveSelf());
    Step();
    EXPECT_FALSE(popup);
}

TEST_F(PopupControllerTest, SecondControllerDestroysItself) {
    PopupController* first = PopupController::_instance;
    engine::LogCapture log;
    // A second layer under the same overlay brings a second controller, which has to give way
    // without touching the static instance of the first.
    engine::Layouts::Instantiate("layouts/popup.json", "PopupLayer", overlay_);
    Step();
    EXPECT_EQ(PopupController::_instance, first);
    EXPECT_TRUE(log.Contains("A second PopupController was destroyed"));
    // Showing a popup afterwards proves that the second controller did not take the working layer
    // down with it.
    EXPECT_NE(PopupController::ShowPopup("popup.still"), nullptr);
}

TEST_F(PopupControllerTest, WithoutAControllerNothingShowsAndAWarningIsLogged) {
    engine::Destroy(layer_);
    Step();
    ASSERT_EQ(PopupController::_instance, nullptr);
    // Capture starts after the layer is gone, so the count below covers just the calls made from
    // here on.
    engine::LogCapture log;
    EXPECT_EQ(PopupController::ShowPopup("popup.none"), nullptr);
    PopupController::ClosePopup();
    PopupController::ShowBlocker();
    EXPECT_FALSE(PopupController::IsPopupOpen());
    // ShowPopup, ClosePopup and ShowBlocker log one warning each. IsPopupOpen answers false
    // without a warning, so it can be asked at any time.
    EXPECT_EQ(log.Count("there is no PopupController"), 3);
}

}  // namespace
