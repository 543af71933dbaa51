/*
 * Runs the colour picker inside the real gallery scene, through its static controller and through
 * a swatch on the page. The fixture builds the gallery, then keeps pointers to the picker and its
 * hex field, which the tests use to enter colours. One test follows the listener as the picker is
 * opened, reopened and closed; the other follows a colour from the document to the picker and
 * back.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "app/Gallery.h"
#include "app/GallerySample.h"
#include "editor/ColorPickerController.h"
#include "engine/core/Node.h"
#include "engine/ui/ColorHex.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "support/EngineFixture.h"

namespace {

using engine::Node;

constexpr const char* kColumn = "Gallery/Canvas/Page/Viewport/Content/Panels/Body/Column";
constexpr const char* kPicker = "Gallery/Canvas/Page/Viewport/Content/Panels/Body/Column/Color Picker";

// The gallery's panels: a sample layer's options, with the picker its colour swatch opens.
class ColorPickerControllerTest : public testsupport::EngineFixture {
protected:
    // The scene is built and stepped once before the nodes are looked up. Both pointers are
    // borrowed from the scene and stay null until this has run.
    ColorPickerControllerTest() : EngineFixture(540, 960) {
        quilby::Gallery::Build(Scene());
        Step();
        picker = NodeAt(kPicker)->GetComponent<engine::ColorPicker>();
        hex = NodeAt(kPicker)->Find<engine::InputField>("Bottom/Hex");
    }

    // Returns the first layer of the sample's own document, so changes made through the reference
    // are what the page shows and edits.
    quilby::AnimatedImage& SampleLayer() {
        return *NodeAt("Gallery")->GetComponent<quilby::GallerySample>()->document->images.front();
    }
    // Scrolls the gallery's page so the node's centre is at the screen's.
    void ScrollTo(std::string_view path) {
        Step();
        auto* content = engine::RectTransform::Of(NodeAt("Gallery/Canvas/Page/Viewport/Content"));
        // With a design height of 960, a node centred at 700 gives 700 - 480 = 220, and the
        // content is shifted by that amount. The step before brings the layout up to date for
        // measuring, and the one after applies the shift before a tap.
        const float below = CentreOf(path).y - engine::Screen::DesignHeight() / 2;
        content->SetAnchoredPosition(content->AnchoredPosition() + glm::vec2(0, below));
        Step();
    }
    // Sets the whole text at once, so one call leads to a single colour report and not one for
    // each character.
    void Type(const char* text) {
        hex->SetText(text);
        Step();
    }

    engine::ColorPicker* picker = nullptr;
    engine::InputField* hex = nullptr;
};

// Dereferences the parse result without a check, so it may only be given text that is a valid
// colour.
glm::vec4 Hex(const char* text) {
    return *engine::ColorHex::Parse(text);
}

// Each opening hands the picker to its new listener: the old one hears nothing more, and neither hears
// the colour it was opened with.
TEST_F(ColorPickerControllerTest, ShowingThePickerReplacesItsListenerAndDoesNotReportTheInitialColour) {
    using quilby::ColorPickerController;
    std::vector<glm::vec4> first, second;
    // The callbacks hold references to the local vectors, so no listener may outlive the test;
    // closing the picker below removes the last one.
    ColorPickerController::ShowColorPicker(Hex("#112233"), [&](glm::vec4 c) { first.push_back(c); });
    Step();
    EXPECT_TRUE(NodeAt(kPicker)->ActiveSelf());
    EXPECT_EQ(hex->GetText(), "#112233");
    EXPECT_TRUE(first.empty());
    Type("#445566");
    ASSERT_EQ(first.size(), 1u);
    EXPECT_EQ(engine::ColorHex::Format(first.back()), "#445566");

    ColorPickerController::ShowColorPicker(Hex("#778899"), [&](glm::vec4 c) { second.push_back(c); });
    Step();
    EXPECT_EQ(hex->GetText(), "#778899");
    EXPECT_TRUE(second.empty());
    Type("#AABBCC");
    EXPECT_EQ(first.size(), 1u) << "the replaced listener hears nothing more";
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(engine::ColorHex::Format(second.back()), "#AABBCC");
    // One listener after two openings shows that the second replaced the first and was not added
    // to it.
    EXPECT_EQ(picker->onColorChanged.ListenerCount(), 1);

    ScrollTo(std::string(kPicker) + "/Bottom/Close");
    TapNode(std::string(kPicker) + "/Bottom/Close");
    EXPECT_FALSE(NodeAt(kPicker)->ActiveSelf());
    // Changes the colour directly, which would still reach a listener left behind by the close
    // button.
    picker->SetColor(Hex("#000000"));
    EXPECT_EQ(second.size(), 1u) << "a hidden picker has no listener";
    EXPECT_EQ(picker->onColorChanged.ListenerCount(), 0);
}

// Tapping a colour option's swatch opens the picker on its colour; picking writes to the layer at once
// and repaints the swatch and its text.
TEST_F(ColorPickerControllerTest, TappingAColourSwatchOpensThePickerThatWritesToTheDocument) {
    const std::string row = std::string(kColumn) + "/Layer/Colour";
    // Hides the picker first, so that finding it active later can only be the effect of the tap.
    quilby::ColorPickerController::HideColorPicker();
    // The colour is set after the page was built, so the picker must take it from the document
    // when it opens.
    SampleLayer().initialColor = Hex("#20C060");
    ScrollTo(row + "/ColorHolder/Color");
    TapNode(row + "/ColorHolder/Color");
    EXPECT_TRUE(NodeAt(kPicker)->ActiveSelf());
    EXPECT_EQ(hex->GetText(), "#20C060") << "the picker opens on the document's colour";
    EXPECT_EQ(engine::ColorHex::Format(SampleLayer().initialColor), "#20C060");

    // Eight digits include alpha as the last pair, and the checks below show that it reaches the
    // layer, the swatch and the label. No confirmation is needed in between.
    Type("#D04080C0");
    EXPECT_EQ(engine::ColorHex::Format(SampleLayer().initialColor), "#D04080C0");
    EXPECT_EQ(
        engine::ColorHex::Format(NodeAt(row + "/ColorHolder/Color")->GetComponent<engine::Image>()->Color()),
        "#D04080C0");
    EXPECT_EQ(NodeAt(row + "/Hex")->GetComponent<engine::Text>()->GetText(), "#D04080C0");
}

}  // namespace
