/*
 * Drives the UI widgets with injected mouse, touch, key and SDL events and checks the state, look
 * and notifications they settle into. A base fixture makes the canvas, and derived fixtures build
 * one widget on it with DefaultControls; the dropdown and input field fixtures also attach
 * listeners that append every notification to a vector. Tests compare those vectors whole, so an
 * extra or missing notification fails just as a wrong value does. Raw input such as a mouse move
 * or a pushed event takes effect in the next Step, and effects that take time are given
 * StepSeconds before exact values are checked.
 */
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdio>
#include <string>
#include <vector>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/DefaultControls.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"
#include "engine/ui/Toggle.h"
#include "support/UiFixture.h"

using engine::DefaultControls;
using engine::EventSystem;
using engine::Node;
using engine::RectTransform;

namespace {

// Compares channel by channel with a small tolerance, since faded and multiplied colours carry
// float error. The checks are non-fatal, so one run reports all the channels that differ.
void ExpectColor(glm::vec4 actual, glm::vec4 expected) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(actual[i], expected[i], 1e-4f) << "channel " << i;
}

class WidgetsTest : public testsupport::UiFixture {
protected:
    // A default member initialiser, so the canvas already exists when the derived fixtures' own
    // initialisers build widgets on it.
    Node* canvas = MakeCanvas();
};

// --- Button and Toggle ---

TEST_F(WidgetsTest, AButtonFadesBetweenStateColoursAndClicksOnlyWhileInteractable) {
    auto* button = DefaultControls::CreateButton(canvas, "OK");
    auto* image = button->GetNode()->GetComponent<engine::Image>();
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    Step();
    ExpectColor(image->Color(), button->Colors().normal);

    // The hover fade is caught in mid-course after three frames and finished after six. The strict
    // comparisons on red need the highlighted colour to be darker in red than the normal one.
    MoveMouse(Centre());
    Step(3);
    glm::vec4 halfway = image->Color();
    EXPECT_LT(halfway.r, button->Colors().normal.r);
    EXPECT_GT(halfway.r, button->Colors().highlighted.r);
    Step(3);
    ExpectColor(image->Color(), button->Colors().highlighted);

    // Colours replaced at run time fade in like a change of state.
    engine::ColorBlock colors = button->Colors();
    colors.highlighted = {1, 0.5f, 0.5f, 1};
    // The mouse still rests on the button, so the replaced highlighted colour is the one that must
    // appear, without any new input.
    button->SetColors(colors);
    StepSeconds(0.2);
    ExpectColor(image->Color(), colors.highlighted);

    // Painted by someone else, the image keeps the state's tint over its new colour.
    image->SetColor({0, 0, 1, 1});
    Step();
    // The tint multiplies each channel: blue {0, 0, 1, 1} under {1, 0.5, 0.5, 1} shows as {0, 0,
    // 0.5, 1}.
    ExpectColor(image->Color(), glm::vec4(0, 0, 1, 1) * colors.highlighted);

    TapNode(button->GetNode());
    EXPECT_EQ(clicks, 1);
    // The second tap must leave the count at 1. The final colour shows that the disabled tint is
    // applied to the painted blue and not to the tint that was there before.
    button->SetInteractable(false);
    TapNode(button->GetNode());
    StepSeconds(0.2);
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->CurrentState(), engine::SelectionState::Disabled);
    ExpectColor(image->Color(), glm::vec4(0, 0, 1, 1) * colors.disabled);
}

TEST_F(WidgetsTest, AButtonSubmittedWithReturnClicksAndLooksPressedForAMoment) {
    auto* button = DefaultControls::CreateButton(canvas, "OK");
    int clicks = 0;
    button->onClick.AddListener([&] { ++clicks; });
    button->Select();
    // Only the key press is injected and no release follows, so the pressed look has to lapse by
    // itself within 0.2 seconds.
    engine::Input::InjectKey(SDLK_RETURN, true);
    Step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(button->CurrentState(), engine::SelectionState::Pressed);
    StepSeconds(0.2);
    EXPECT_EQ(button->CurrentState(), engine::SelectionState::Selected);
}

TEST_F(WidgetsTest, AToggleFlipsOnTapAndShowsItsCheckmarkOnlyWhileOn) {
    auto* toggle = DefaultControls::CreateToggle(canvas, "Sound");
    std::vector<bool> changes;
    toggle->onValueChanged.AddListener([&](bool on) { changes.push_back(on); });
    Step();
    EXPECT_EQ(toggle->Checkmark()->Alpha(), 0);

    TapNode(toggle->GetNode());
    // Gives the checkmark's fade time to finish, which is why the alpha can be compared with
    // exactly 0 or 1.
    StepSeconds(0.2);
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_EQ(toggle->Checkmark()->Alpha(), 1);

    // Called twice to show that the value is set and not flipped: a second call that toggled would
    // turn it on again. Neither call may add to the recorded changes.
    toggle->SetIsOnWithoutNotify(false);
    toggle->SetIsOnWithoutNotify(false);
    StepSeconds(0.2);
    EXPECT_EQ(changes, std::vector<bool>{true});
    EXPECT_FALSE(toggle->IsOn());
    EXPECT_EQ(toggle->Checkmark()->Alpha(), 0);

    // The listener runs inside SetIsOn, so the new entry is there without a Step.
    toggle->SetIsOn(true);
    EXPECT_EQ(changes, (std::vector<bool>{true, true}));
}

// --- ScrollRect ---

class ScrollTest : public WidgetsTest {
protected:
    // A 600 x 600 view on content three times as tall and as wide.
    engine::ScrollRect* scroll = DefaultControls::CreateScrollView(canvas, {600, 600});
    // Initialised from scroll, so it must stay declared after it.
    RectTransform* content = scroll->Content();

    ScrollTest() {
        // With anchors and pivot at the top left, position {0, 0} puts the content's top left
        // corner on the view's. Scrolling right makes x negative, scrolling down makes y positive,
        // and the size delta is the full size because the anchors coincide.
        content->SetAnchors({0, 1}, {0, 1});
        content->SetPivot({0, 1});
        content->SetSizeDelta({1800, 1800});
        scroll->SetHorizontal(true);
        Step();
    }
};

TEST_F(ScrollTest, NormalizedPositionAndContentPositionFollowEachOther) {
    struct Case {
        glm::vec2 normalized;
        glm::vec2 position;
    };
    // 0 is the left or bottom end, 1 the right or top end; 1200 units of the content are hidden.
    const Case cases[] = {{{0, 1}, {0, 0}}, {{1, 0}, {-1200, 1200}}, {{0.25f, 0.5f}, {-300, 600}}};
    // For {0.25, 0.5}, x is -0.25 * 1200 = -300 and y is (1 - 0.5) * 1200 = 600; the vertical
    // value counts from the bottom, hence the 1 - 0.5.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.normalized.x << "," << c.normalized.y);
        // Moves the content to a place no case expects, so a setter that did nothing could not
        // pass, not even in the {0, 0} case.
        content->SetAnchoredPosition({123, 456});
        scroll->SetNormalizedPosition(c.normalized);
        EXPECT_NEAR(content->AnchoredPosition().x, c.position.x, 0.01f);
        EXPECT_NEAR(content->AnchoredPosition().y, c.position.y, 0.01f);

        content->SetAnchoredPosition(c.position);
        EXPECT_NEAR(scroll->HorizontalNormalizedPosition(), c.normalized.x, 1e-4f);
        EXPECT_NEAR(scroll->VerticalNormalizedPosition(), c.normalized.y, 1e-4f);
    }

    // Content no larger than the view has nowhere to go.
    content->SetSizeDelta({300, 300});
    content->SetAnchoredPosition({0, 0});
    // Here the hidden extent is 300 - 600 = -300; used unguarded, it would push the content to
    // {300, -300}.
    scroll->SetNormalizedPosition({1, 0});
    EXPECT_EQ(content->AnchoredPosition(), glm::vec2(0, 0));
}

TEST_F(ScrollTest, InertiaCarriesTheContentAfterReleaseUntilItComesToRest) {
    // Holds normalized positions, not content positions, as the comparison with
    // VerticalNormalizedPosition below shows.
    std::vector<glm::vec2> reported;
    scroll->onValueChanged.AddListener([&](glm::vec2 position) { reported.push_back(position); });
    Drag(Centre(), FromCentre({0, 300}), 10);
    float released = content->AnchoredPosition().y;
    EXPECT_GT(scroll->Velocity().y, 0);
    EXPECT_FALSE(reported.empty());

    StepSeconds(0.3);
    float coasted = content->AnchoredPosition().y;
    EXPECT_GT(coasted, released + 50);

    // Long enough for the velocity to reach exactly zero instead of merely becoming small.
    StepSeconds(5);
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0));
    float rest = content->AnchoredPosition().y;
    EXPECT_GT(rest, coasted);
    // Once at rest, further frames must neither move the content nor notify listeners, so both the
    // position and the number of reports are compared.
    size_t reports = reported.size();
    Step(5);
    EXPECT_EQ(content->AnchoredPosition().y, rest);
    EXPECT_EQ(reported.size(), reports);
    EXPECT_NEAR(reported.back().y, scroll->VerticalNormalizedPosition(), 1e-5f);

    // A finger put down stops the coasting at once.
    content->SetAnchoredPosition({0, 0});
    // Sets the content coasting again so that the press that follows meets a moving view. The
    // button is then held, and the content must stay put without a drag.
    Drag(Centre(), FromCentre({0, 300}), 10);
    PressMouse(Centre());
    Step();
    EXPECT_EQ(scroll->Velocity(), glm::vec2(0));
    float held = content->AnchoredPosition().y;
    Step(10);
    EXPECT_EQ(content->AnchoredPosition().y, held);
}

TEST_F(ScrollTest, ContentDraggedPastAnEdgeSpringsBackOrStopsThere) {
    struct Case {
        const char* name;
        engine::ScrollRect::MovementType type;
    };
    for (const auto& c : {Case{"elastic", engine::ScrollRect::MovementType::Elastic},
                          Case{"clamped", engine::ScrollRect::MovementType::Clamped}}) {
        SCOPED_TRACE(c.name);
        scroll->SetMovement(c.type);
        // Puts the second case back at the top edge, whatever the first one left behind.
        content->SetAnchoredPosition({0, 0});
        // Dragging down at the top pulls the content past its top edge.
        PressMouse(Centre());
        Step();
        for (int i = 1; i <= 10; ++i) {
            // The mouse goes 20 units further down each frame, 200 in all. Elastic content must
            // follow by more than 20 but less than 190, while clamped content must not leave 0 at
            // all.
            MoveMouse(FromCentre({0, -20.0f * static_cast<float>(i)}));
            Step();
        }
        float pulled = content->AnchoredPosition().y;
        if (c.type == engine::ScrollRect::MovementType::Elastic) {
            EXPECT_LT(pulled, -20);
            EXPECT_GT(pulled, -190);  // the content lags behind the finger
        } else {
            EXPECT_EQ(pulled, 0);
        }
        // Released where the last move ended, so the release adds no movement of its own. One
        // second is enough for the elastic case to return to within half a unit with no velocity
        // left.
        ReleaseMouse(FromCentre({0, -200}));
        StepSeconds(1);
        EXPECT_NEAR(content->AnchoredPosition().y, 0, 0.5f);
        EXPECT_EQ(scroll->Velocity().y, 0);
    }
}

TEST_F(ScrollTest, TheMouseWheelScrollsByItsSensitivity) {
    // Halfway through the 1200 hidden units, so the edge cannot cut the scroll short.
    content->SetAnchoredPosition({0, 600});
    Step();
    SDL_Event wheel{};
    wheel.type = SDL_MOUSEWHEEL;
    // Both the whole and the precise amount are filled in, so the result does not depend on which
    // one is read. A negative y scrolls down, which raises the content's y.
    wheel.wheel.y = -1;
    wheel.wheel.preciseY = -1;
    MoveMouse(Centre());
    // SDL_PushEvent returns 1 only when the event was queued; 0 means it was filtered out and a
    // negative value is an error.
    ASSERT_EQ(SDL_PushEvent(&wheel), 1) << SDL_GetError();
    Step();
    EXPECT_NEAR(content->AnchoredPosition().y, 600 + scroll->ScrollSensitivity(), 0.01f);
}

// --- Slider ---

TEST_F(WidgetsTest, AWholeNumberSliderRoundsAndClampsAndMovesItsFillAndHandle) {
    auto* slider = DefaultControls::CreateSlider(canvas);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);
    std::vector<float> changes;
    slider->onValueChanged.AddListener([&](float value) { changes.push_back(value); });

    struct Case {
        float set;
        float value;
    };
    // Covers rounding down and up, then both ends of the range: -5 becomes 0 and 12 becomes 10.
    // The last case, 10.2, also ends at 10, which is already the value.
    const Case cases[] = {{3.4f, 3}, {3.6f, 4}, {-5, 0}, {12, 10}, {10.2f, 10}};
    for (const auto& c : cases) {
        slider->SetValue(c.set);
        EXPECT_EQ(slider->Value(), c.value) << c.set;
    }
    // The last value changed nothing, so it told nobody.
    EXPECT_EQ(changes, (std::vector<float>{3, 4, 0, 10}));

    slider->SetValueWithoutNotify(7);
    EXPECT_EQ(changes.size(), 4u);
    // 7 of 10 is 0.7 of the track. The fill's far anchor and the handle's anchor follow at once,
    // without a Step.
    EXPECT_NEAR(slider->FillRect()->AnchorMax().x, 0.7f, 1e-6f);
    EXPECT_NEAR(slider->HandleRect()->AnchorMin().x, 0.7f, 1e-6f);

    // The handle slides along a 544-unit track; a press on the track jumps there, a drag follows.
    Step();
    // The track runs from -272 to 272. 0.22 of it means 2.2, which rounds to 2, and the later 0.81
    // means 8.1, which rounds to 8.
    PressMouse(FromCentre({-272 + 0.22f * 544, 0}));
    Step();
    EXPECT_EQ(slider->Value(), 2);
    MoveMouse(FromCentre({-272 + 0.81f * 544, 5}));
    Step();
    EXPECT_EQ(slider->Value(), 8);
    // Far beyond the track's end at 272, so the value clamps to 10 while the drag goes on.
    MoveMouse(FromCentre({900, 0}));
    Step();
    ReleaseMouse(FromCentre({900, 0}));
    Step();
    EXPECT_EQ(slider->Value(), 10);
    // The 7 is missing because it was set without notifying, and the release at the same point
    // adds nothing after the 10.
    EXPECT_EQ(changes, (std::vector<float>{3, 4, 0, 10, 2, 8, 10}));
}

// --- Dropdown ---

class DropdownTest : public WidgetsTest {
protected:
    engine::Dropdown* dropdown = DefaultControls::CreateDropdown(canvas, {"English", "Deutsch", "Français"});
    std::vector<int> changes;

    DropdownTest() {
        dropdown->onValueChanged.AddListener([&](int value) { changes.push_back(value); });
        Step();
    }
    // Reads the text actually shown, so the tests can check it separately from Value().
    std::string Caption() const { return dropdown->CaptionText()->GetText(); }
    // The dropdown is 100 tall at the centre; its list starts 8 below it, with items 88 tall after 12 of
    // padding.
    static glm::vec2 Item(int index) {
        // Gives the centre of an item, 44 being half its height: item 0 is at y = -114 and item 2
        // at -114 - 176 = -290. Holds only while the dropdown is at the centre and its list opens
        // downwards.
        return FromCentre({0, -50 - 8 - 12 - 44 - 88.0f * static_cast<float>(index)});
    }
};

TEST_F(DropdownTest, ATapOpensTheListAboveEverythingAndChoosingAnOptionClosesIt) {
    EXPECT_EQ(Caption(), "English");
    // Something on another canvas with a higher order than the dropdown's own.
    Node* cover = MakeCanvas("Cover", 100);
    // Spans y from -400 to -100 and so covers item 2 at -290. The tap there reaches the option
    // only if the list lies above this canvas.
    MakeImage(cover, "Banner", {1080, 300}, {0, -250})->GetComponent<engine::Image>()->SetColor({1, 0, 0, 1});

    TapNode(dropdown->GetNode());
    ASSERT_TRUE(dropdown->IsExpanded());
    Node* list = dropdown->List();
    EXPECT_EQ(list->Parent()->GetComponent<engine::Canvas>()->SortingOrder(),
              engine::Dropdown::kListSortingOrder);
    EXPECT_NE(list->FindDeep("Item 1: Deutsch"), nullptr);
    StepSeconds(0.2);

    Tap(Item(2));
    EXPECT_EQ(changes, std::vector<int>{2});
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(Caption(), "Français");
    // Closing has two stages: IsExpanded turns false with the tap, while the list itself is gone
    // only some time later. The pointer held in list must not be used after that, so the reopened
    // list is fetched afresh.
    EXPECT_FALSE(dropdown->IsExpanded());
    StepSeconds(0.2);
    EXPECT_EQ(dropdown->List(), nullptr);
    // Checks the scene as well, so a list that was merely forgotten by the dropdown and left in
    // the tree would be noticed.
    EXPECT_EQ(Scene().Root()->Find("Dropdown List"), nullptr);

    // Reopened, the chosen option is the one marked.
    TapNode(dropdown->GetNode());
    StepSeconds(0.2);
    auto* marked = dropdown->List()->FindDeep("Item 2: Français")->GetComponent<engine::Toggle>();
    EXPECT_TRUE(marked->IsOn());
}

TEST_F(DropdownTest, ATapOutsideTheOpenListClosesItWithoutChoosing) {
    TapNode(dropdown->GetNode());
    StepSeconds(0.2);
    ASSERT_TRUE(dropdown->IsExpanded());
    // Well above the dropdown, whose top is at 50, and on the other side from the list.
    Tap(FromCentre({0, 600}));
    EXPECT_FALSE(dropdown->IsExpanded());
    StepSeconds(0.2);
    EXPECT_EQ(dropdown->List(), nullptr);
    EXPECT_TRUE(changes.empty());

    dropdown->SetValueWithoutNotify(1);
    EXPECT_EQ(Caption(), "Deutsch");
    EXPECT_TRUE(changes.empty());
    // An index past the end is clamped to the last option, 2, and listeners get the clamped value.
    // Starting from 1 makes this a real change.
    dropdown->SetValue(7);
    EXPECT_EQ(dropdown->Value(), 2);
    EXPECT_EQ(changes, std::vector<int>{2});
}

TEST_F(DropdownTest, AListThatWouldLeaveTheScreenOpensAboveTheDropdown) {
    RectTransform::Of(dropdown->GetNode())->SetAnchoredPosition({0, -850});
    TapNode(dropdown->GetNode());
    RectTransform* list = RectTransform::Of(dropdown->List());
    // Adding the rect's lower edge to the local position gives the list's bottom wherever its
    // pivot is.
    float bottom = list->LocalPosition().y + list->GetRect().min.y;
    // The dropdown's centre, half its height and the gap of 8: -850 + 50 + 8 = -792.
    EXPECT_NEAR(bottom, -850 + 50 + 8, 0.01f);
}

TEST_F(DropdownTest, AnInvalidTemplateIsReportedAndNothingOpens) {
    // Must exist before the tap, since the message is logged while the dropdown tries to open.
    engine::LogCapture log;
    dropdown->SetTemplate(nullptr);
    TapNode(dropdown->GetNode());
    EXPECT_FALSE(dropdown->IsExpanded());
    EXPECT_TRUE(log.Contains("has no template"));
}

// --- InputField ---

class InputFieldTest : public WidgetsTest {
protected:
    engine::InputField* field = DefaultControls::CreateInputField(canvas, "Number");
    std::vector<std::string> changes;
    std::vector<std::string> ends;

    InputFieldTest() {
        field->onValueChanged.AddListener([&](const std::string& text) { changes.push_back(text); });
        field->onEndEdit.AddListener([&](const std::string& text) { ends.push_back(text); });
        Step();
    }
};

TEST_F(InputFieldTest, TypedCharactersAreFilteredByContentTypeWithOneChangePerEdit) {
    using Type = engine::InputField::ContentType;
    struct Case {
        Type type;
        const char* typed;
        const char* text;
    };
    // A minus is kept only at the beginning, and a decimal number takes one point, with a comma
    // turned into a point. Standard text keeps the two-byte é whole but drops the line break.
    const Case cases[] = {
        {Type::IntegerNumber, "12a3", "123"},
        {Type::IntegerNumber, "-5-", "-5"},
        {Type::IntegerNumber, "4.2", "42"},
        {Type::DecimalNumber, "3.1.4", "3.14"},
        {Type::DecimalNumber, "-0,5", "-0.5"},
        {Type::DecimalNumber, "--.", "-."},
        {Type::Standard, "h\xC3\xA9 lo\n", "h\xC3\xA9 lo"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        field->SetContentType(c.type);
        field->SetTextWithoutNotify("");
        field->ActivateInputField();
        // Cleared after the setup, so only the typing is counted. Each string must arrive as one
        // change with the filtered text: "12a3" reports "123" once, not digit by digit.
        changes.clear();
        TypeText(c.typed);
        EXPECT_EQ(field->GetText(), c.text);
        EXPECT_EQ(changes, std::vector<std::string>{c.text});
        EXPECT_EQ(field->TextComponent()->GetText(), c.text);
    }

    // Characters the number cannot take change nothing, not even the selection they would replace.
    field->SetContentType(Type::IntegerNumber);
    field->SetTextWithoutNotify("123");
    // The selection starts at 1, so a typed minus would not land at the beginning and is refused;
    // with everything selected below, it would land at 0 and is accepted.
    field->SetSelection(1, 3);
    changes.clear();
    TypeText("x-.");
    EXPECT_EQ(field->GetText(), "123");
    EXPECT_EQ(field->SelectedText(), "23");
    EXPECT_TRUE(changes.empty());
    // Over the whole text, a minus is a number's beginning.
    field->SelectAll();
    TypeText("-");
    EXPECT_EQ(field->GetText(), "-");
    EXPECT_EQ(changes, std::vector<std::string>{"-"});
}

TEST_F(InputFieldTest, EditingKeysAndTheCharacterLimit) {
    field->SetSelectAllOnFocus(false);
    field->SetCharacterLimit(5);
    TapNode(field->GetNode());
    ASSERT_TRUE(field->IsFocused());
    // The limit cuts the seven letters to five, still as a single change.
    TypeText("abcdefg");
    EXPECT_EQ(field->GetText(), "abcde");
    PressKey(SDLK_BACKSPACE);
    PressKey(SDLK_HOME);
    PressKey(SDLK_DELETE);
    EXPECT_EQ(field->GetText(), "bcd");
    EXPECT_EQ(changes, (std::vector<std::string>{"abcde", "abcd", "bcd"}));

    // Shift with the arrows selects; typing replaces the selection.
    PressKey(SDLK_RIGHT);
    // Held down across the arrow presses. Home and one Right left the caret after "b", so two more
    // steps select "cd".
    engine::Input::InjectKey(SDLK_LSHIFT, true);
    PressKey(SDLK_RIGHT);
    PressKey(SDLK_RIGHT);
    engine::Input::InjectKey(SDLK_LSHIFT, false);
    EXPECT_EQ(field->SelectedText(), "cd");
    // The euro sign is three bytes in UTF-8. Left must step over it as one character, so that
    // Backspace removes the "b" and not part of the sign.
    TypeText("\xE2\x82\xAC");
    EXPECT_EQ(field->GetText(), "b\xE2\x82\xAC");
    PressKey(SDLK_LEFT);
    PressKey(SDLK_BACKSPACE);
    EXPECT_EQ(field->GetText(), "\xE2\x82\xAC");
    // The edits were "abcde", "abcd", "bcd", "b€" and "€"; moving the caret and selecting report
    // nothing.
    EXPECT_EQ(changes.size(), 5u);
}

TEST_F(InputFieldTest, ComposedTextShowsAtTheCaretUntilItIsCommitted) {
    field->SetTextWithoutNotify("ab");
    // With select-all off, activating leaves the caret behind "ab", and one Left puts it between
    // the letters.
    field->SetSelectAllOnFocus(false);
    field->ActivateInputField();
    PressKey(SDLK_LEFT);
    SDL_Event editing{};
    // SDL sends this for text an input method is still composing. It may appear in the display,
    // giving "a" + "ka" + "b", but must not reach the value or the listeners.
    editing.type = SDL_TEXTEDITING;
    std::snprintf(editing.edit.text, sizeof editing.edit.text, "%s", "ka");
    ASSERT_EQ(SDL_PushEvent(&editing), 1) << SDL_GetError();
    Step();
    EXPECT_EQ(field->TextComponent()->GetText(), "akab");
    EXPECT_EQ(field->GetText(), "ab");
    EXPECT_TRUE(changes.empty());

    SDL_Event committed{};
    committed.type = SDL_TEXTINPUT;
    std::snprintf(committed.text.text, sizeof committed.text.text, "%s", "\xE3\x81\x8B");
    ASSERT_EQ(SDL_PushEvent(&committed), 1) << SDL_GetError();
    Step();
    // The literal is split because a hex escape takes every hex digit that follows, and "b" is
    // one. The committed character replaces the composed "ka" instead of joining it.
    EXPECT_EQ(field->GetText(),
              "a\xE3\x81\x8B"
              "b");
    EXPECT_EQ(field->TextComponent()->GetText(), field->GetText());
    EXPECT_EQ(changes, std::vector<std::string>{field->GetText()});
}

TEST_F(InputFieldTest, TextSetByCodeNotifiesOnlyWhenAsked) {
    field->SetContentType(engine::InputField::ContentType::IntegerNumber);
    field->SetTextWithoutNotify("42");
    EXPECT_TRUE(changes.empty());
    EXPECT_EQ(field->TextComponent()->GetText(), "42");
    EXPECT_FALSE(field->Placeholder()->Enabled());
    // Text set by code passes the same filter as typed text, so "7x7" becomes "77". Setting "77"
    // again is no change and notifies nobody.
    field->SetText("7x7");
    EXPECT_EQ(changes, std::vector<std::string>{"77"});
    field->SetText("77");
    EXPECT_EQ(changes.size(), 1u);
    field->SetTextWithoutNotify("");
    EXPECT_TRUE(field->Placeholder()->Enabled());
}

TEST_F(InputFieldTest, ReturnEndsEditingAndTheCaretBlinks) {
    field->SetSelectAllOnFocus(false);
    field->ActivateInputField();
    Step();
    EXPECT_TRUE(field->CaretShown());
    // The caret is shown at the start, hidden after 0.6 seconds and shown again after 1.1. Only
    // its image is switched off, so the node stays and can be found while hidden.
    StepSeconds(0.6);
    EXPECT_FALSE(field->CaretShown());
    Node* caret = field->GetNode()->FindDeep("Caret");
    ASSERT_NE(caret, nullptr);
    EXPECT_FALSE(caret->GetComponent<engine::Image>()->Enabled());
    StepSeconds(0.5);
    EXPECT_TRUE(field->CaretShown());
    EXPECT_TRUE(caret->GetComponent<engine::Image>()->Enabled());

    TypeText("12");
    PressKey(SDLK_RETURN);
    EXPECT_FALSE(field->IsFocused());
    // Return stops the editing but keeps the field selected. Typing is ignored in that state, as
    // the "3" shows.
    EXPECT_TRUE(field->IsSelected());
    EXPECT_EQ(ends, std::vector<std::string>{"12"});
    TypeText("3");
    EXPECT_EQ(field->GetText(), "12");
    // Return again takes editing up where it was left, and so does a press after Escape.
    PressKey(SDLK_RETURN);
    EXPECT_TRUE(field->IsFocused());
    PressKey(SDLK_ESCAPE);
    EXPECT_FALSE(field->IsFocused());
    TapNode(field->GetNode());
    EXPECT_TRUE(field->IsFocused());
}

TEST_F(InputFieldTest, FocusMovesBetweenFieldsByCode) {
    auto* second = DefaultControls::CreateInputField(canvas, "Second");
    // Moved down so that it does not lie on top of the first field at the centre.
    engine::RectTransform::Of(second->GetNode())->SetAnchoredPosition({0, -200});
    Step();

    field->ActivateInputField();
    TypeText("1");
    // As a tab order does: the next field is selected and starts editing; the first one ends.
    second->ActivateInputField();
    EXPECT_FALSE(field->IsFocused());
    EXPECT_TRUE(second->IsFocused());
    EXPECT_EQ(EventSystem::Current().CurrentSelected(), second->GetNode());
    EXPECT_EQ(ends, std::vector<std::string>{"1"});
    TypeText("2");
    EXPECT_EQ(field->GetText(), "1");
    EXPECT_EQ(second->GetText(), "2");

    // Selecting a field is enough to start editing it, without ActivateInputField.
    field->Select();
    EXPECT_TRUE(field->IsFocused());
    EXPECT_FALSE(second->IsFocused());

    // A tap elsewhere ends editing.
    Tap(FromCentre({0, 700}));
    EXPECT_FALSE(field->IsFocused());
    EXPECT_EQ(EventSystem::Current().CurrentSelected(), nullptr);
    // The first field ended twice with the same text, once for each loss of focus. The second
    // field's ending is not here because the listener is on the first one only.
    EXPECT_EQ(ends, (std::vector<std::string>{"1", "1"}));
}

TEST_F(InputFieldTest, AFingerDraggedOverAFieldScrollsTheViewAroundIt) {
    auto* scroll = DefaultControls::CreateScrollView(canvas, {800, 800});
    scroll->Content()->SetSizeDelta({0, 2400});
    field->GetNode()->SetParent(scroll->Content()->GetNode());
    auto* rect = RectTransform::Of(field->GetNode());
    // 400 below the content's top is the middle of the 800-tall view, so the touch at the centre
    // begins on the field and not beside it.
    rect->Place({0.5f, 1}, {600, 100}, {0, -400});
    Step();

    using Phase = engine::Touch::Phase;
    Touch(1, Phase::Began, Centre());
    Step();
    for (int i = 1; i <= 5; ++i) {
        Touch(1, Phase::Moved, FromCentre({0, 40.0f * static_cast<float>(i)}));
        Step();
    }
    Touch(1, Phase::Ended, FromCentre({0, 200}));
    Step();
    // The finger travels 200 units; the content may lag behind a little but has to follow most of
    // the way.
    EXPECT_GT(scroll->Content()->AnchoredPosition().y, 150);
}

}  // namespace
