#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/assets/Layouts.h"
#include "engine/core/Node.h"
#include "engine/ui/ColorArea.h"
#include "engine/ui/ColorHex.h"
#include "engine/ui/ColorPicker.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "support/UiFixture.h"

namespace {

using engine::Node;

// The shipped picker panel on a canvas of its own.
class ColorPickerTest : public testsupport::UiFixture {
protected:
    ColorPickerTest() {
        panel = engine::Layouts::Instantiate("layouts/colorpicker.json", "ColorPicker", MakeCanvas());
        picker = panel->GetComponent<engine::ColorPicker>();
        hex = panel->Find<engine::InputField>("Bottom/Hex");
        picker->onColorChanged.AddListener([this](glm::vec4 colour) { reported.push_back(colour); });
        Step();
    }

    // A point of the area, (0, 0) its bottom-left and (1, 1) its top-right, in design units from the
    // top-left.
    glm::vec2 InArea(glm::vec2 fraction) {
        const auto corners = engine::RectTransform::Of(panel->Find("Area"))->WorldCorners();
        const glm::vec2 centre = CentreOf(panel->Find("Area"));
        const glm::vec2 size = glm::vec2(corners[2] - corners[0]);
        return centre + glm::vec2((fraction.x - 0.5f) * size.x, (0.5f - fraction.y) * size.y);
    }

    Node* panel = nullptr;
    engine::ColorPicker* picker = nullptr;
    engine::InputField* hex = nullptr;
    std::vector<glm::vec4> reported;
};

void ExpectSameBytes(glm::vec4 actual, glm::vec4 expected) {
    EXPECT_EQ(engine::ColorHex::Format(actual), engine::ColorHex::Format(expected));
    for (int channel = 0; channel < 4; ++channel) EXPECT_NEAR(actual[channel], expected[channel], 0.5f / 255);
}

void ExpectNear(glm::vec4 actual, glm::vec4 expected) {
    for (int channel = 0; channel < 4; ++channel) EXPECT_NEAR(actual[channel], expected[channel], 0.02f);
}

// Typed text becomes the picker's colour and reads back the same, in the picker's own form.
TEST_F(ColorPickerTest, AColourTypedAsHexRoundTripsThroughTheField) {
    struct Case {
        const char* typed;
        const char* shown;
    };
    const Case cases[] = {{"#3A7BD5", "#3A7BD5"},   {"#3A7BD5C0", "#3A7BD5C0"}, {"3a7bd5", "#3A7BD5"},
                          {"#000000", "#000000"},   {"#FFFFFF00", "#FFFFFF00"}, {"#808080", "#808080"},
                          {"#FF0000FF", "#FF0000"}, {"#01FE7F80", "#01FE7F80"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        reported.clear();
        hex->SetText(c.typed);
        Step();
        ASSERT_EQ(reported.size(), 1u);
        ExpectSameBytes(reported.back(), *engine::ColorHex::Parse(c.shown));
        ExpectSameBytes(picker->Color(), *engine::ColorHex::Parse(c.shown));
        hex->onEndEdit.Invoke(hex->GetText());
        EXPECT_EQ(hex->GetText(), c.shown);
        picker->SetColorWithoutNotify(picker->Color());
        EXPECT_EQ(hex->GetText(), c.shown) << "the colour shown reads back as the same text";
    }
}

// Half-typed or wrong text changes nothing, and leaving the field shows the colour again.
TEST_F(ColorPickerTest, TextThatIsNoColourIsIgnoredAndPutBackOnLeaving) {
    picker->SetColorWithoutNotify(*engine::ColorHex::Parse("#3A7BD5"));
    for (const char* typed : {"", "#", "#3A7BD", "#3A7BD5C", "#3A7BDZ", "3A7BD5C0FF"}) {
        hex->SetText(typed);
        Step();
        EXPECT_TRUE(reported.empty()) << typed;
    }
    hex->onEndEdit.Invoke(hex->GetText());
    EXPECT_EQ(hex->GetText(), "#3A7BD5");
}

// Picking on the area sets hue across and saturation up; the sliders set value and alpha; each pick is
// reported and shown in the hex field.
TEST_F(ColorPickerTest, TheAreaAndSlidersPickHueSaturationValueAndAlpha) {
    picker->SetColorWithoutNotify({1, 1, 1, 1});
    // Just inside the edges, where the pointer still hits the area.
    Tap(InArea({0.002f, 0.998f}));
    ASSERT_EQ(reported.size(), 1u);
    ExpectNear(picker->Color(), {1, 0, 0, 1});
    Tap(InArea({2.0f / 3, 0.998f}));
    ExpectNear(picker->Color(), {0, 0, 1, 1});
    Tap(InArea({2.0f / 3, 0.002f}));
    ExpectNear(picker->Color(), {1, 1, 1, 1});
    EXPECT_EQ(reported.size(), 3u);

    panel->Find<engine::Slider>("Value")->SetValue(0.5f);
    panel->Find<engine::Slider>("Alpha")->SetValue(0.25f);
    ExpectNear(picker->Color(), {0.5f, 0.5f, 0.5f, 0.25f});
    EXPECT_FLOAT_EQ(picker->Hsv().z, 0.5f);
    EXPECT_FLOAT_EQ(picker->Color().a, 0.25f);
    EXPECT_EQ(hex->GetText(), engine::ColorHex::Format(picker->Color()));
    ExpectSameBytes(reported.back(), picker->Color());
}

// A grey or black set from code keeps the hue (and for black the saturation) the handle was at.
TEST_F(ColorPickerTest, GreysKeepTheHueTheAreaWasAt) {
    picker->SetColorWithoutNotify({0, 0, 1, 1});
    picker->SetColorWithoutNotify({0, 0, 0, 1});
    EXPECT_NEAR(picker->Hsv().x, 2.0f / 3, 1e-4);
    EXPECT_NEAR(picker->Hsv().y, 1, 1e-4);
    picker->SetColorWithoutNotify({0.5f, 0.5f, 0.5f, 1});
    EXPECT_NEAR(picker->Hsv().x, 2.0f / 3, 1e-4);
    EXPECT_TRUE(reported.empty()) << "colours set from code are not reported";
}

}  // namespace
