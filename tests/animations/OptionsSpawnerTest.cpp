/*
 * Checks the option panels that OptionsSpawner builds by tapping, pressing keys and typing as a
 * user would, then comparing the bound objects with what the controls show. Most tests hand an
 * object with options to Build, which lays out one control per option under a shared panel and
 * steps a frame. They then reach the parts by node path, which begins with the option's label.
 * Injected input is followed by a step before its effect is checked. Two tests call the spawner's
 * functions for a single control directly and so step the scene themselves.
 */
#include "animations/OptionsSpawner.h"

#include <gtest/gtest.h>

#include <SDL_keycode.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/AnimationLister.h"
#include "animations/ChannelAnimation.h"
#include "animations/PathAnimation.h"
#include "animations/RotationAnimation.h"
#include "animations/ShadowAnimation.h"
#include "animations/StaticUtils.h"
#include "engine/assets/Assets.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RawImage.h"
#include "engine/ui/Text.h"
#include "launcher/LauncherComponents.h"
#include "launcher/PopupController.h"
#include "launcher/TabController.h"
#include "launcher/TextController.h"
#include "support/EngineFixture.h"

namespace {

using engine::Node;
using quilby::OptionsSpawner;
using quilby::OptionType;

// A panel column at the top of the screen with the launcher's text, tab order and popups, drawn at half
// the pixels (the design space stays 1080 x 1920).
class OptionsSpawnerTest : public testsupport::EngineFixture {
protected:
    // The launcher's component types are registered before any layout is instantiated or any
    // controller is added. The popup layer gets a canvas of its own, apart from the one that holds
    // the panel. The closing Step gives the new nodes a frame before a test body starts to tap.
    OptionsSpawnerTest() : EngineFixture(540, 960) {
        quilby::RegisterLauncherComponents();
        MakeCamera();
        Node* controllers = Node::Create("Controllers", Scene().Root());
        controllers->AddComponent<quilby::TextController>();
        controllers->AddComponent<quilby::TabController>();
        Node* canvas = MakeCanvas("Canvas");
        panel_ = engine::Layouts::Instantiate(OptionsSpawner::kTemplates, "Panel", canvas);
        panel_->SetName("Panel");
        engine::Layouts::Instantiate("layouts/popup.json", "PopupLayer", MakeCanvas("Overlay", 10));
        Step();
    }

    // Steps once after building so that the new controls have been through a frame before they are
    // tapped. It clears nothing itself: a test that builds more than once has to destroy the
    // earlier controls first, as the last test does.
    void Build(quilby::HasOptions& options) {
        OptionsSpawner::SetupOptions(options, panel_);
        Step();
    }
    // Paths are relative to the panel: "Ease/Dropdown" is looked up as
    // "Canvas/Panel/Ease/Dropdown". This depends on the name the constructor gives the panel after
    // instantiating it.
    Node* Part(const std::string& path) { return NodeAt("Canvas/Panel/" + path); }
    // The path must lead to an existing node, as the result is dereferenced straight away.
    engine::InputField* Field(const std::string& path) {
        return Part(path)->GetComponent<engine::InputField>();
    }

    // Taps the field (which selects its text), empties it with the command to select all and a backspace,
    // and types each piece in turn.
    void Retype(const std::string& field, const std::vector<std::string>& pieces,
                const std::function<void()>& after = {}) {
        // The callback runs once after the field has been emptied and once after each piece, so
        // two pieces give three calls. With no pieces the field is left empty.
        TapNode(Part(field));
        // The modifier stays down across both frames of the A press, so the key arrives as a
        // shortcut and not as a letter. It is released before the backspace.
        engine::Input::InjectKey(SDLK_LCTRL, true);
        Press(SDLK_a);
        engine::Input::InjectKey(SDLK_LCTRL, false);
        Press(SDLK_BACKSPACE);
        if (after) after();
        for (const std::string& piece : pieces) {
            // Each piece gets its own step, so the pieces arrive as separate edits: "1" and then
            // "2" pass through the texts "1" and "12".
            engine::Input::InjectText(piece);
            Step();
            if (after) after();
        }
    }
    void Press(SDL_Keycode key) {
        // Down and up fall in separate frames, so at least one frame sees the key held.
        engine::Input::InjectKey(key, true);
        Step();
        engine::Input::InjectKey(key, false);
        Step();
    }

    Node* panel_ = nullptr;
};

// A layer of an icon document, played from a GIF: it has every option a layer can have.
struct FullLayer {
    // The document takes ownership of the image, and layer points at the object it stored. The
    // pointer is therefore good only while this struct lives and the document keeps the image.
    FullLayer() : document(quilby::CHANNELTYPE::ICON) {
        auto made = std::make_unique<quilby::AnimatedImage>();
        made->isGif = true;
        layer = &document.AddImage(std::move(made));
    }
    quilby::ChannelAnimation document;
    quilby::AnimatedImage* layer = nullptr;
};

TEST_F(OptionsSpawnerTest, AFloatFieldWritesEachNumberTypedAndNothingForAnEmptyText) {
    FullLayer sample;
    sample.layer->initialLocalRotation = {0, 0, 45};
    Build(*sample.layer);
    // A whole float is shown without a decimal part: 45 appears as "45".
    ASSERT_EQ(Field("Start rotation/Fields/Field")->GetText(), "45");

    // Three samples are taken: after the clearing, after "1" and after "2". The first is still 45
    // because the emptied field leaves the stored value alone.
    std::vector<float> written;
    Retype("Start rotation/Fields/Field", {"1", "2"},
           [&] { written.push_back(sample.layer->initialLocalRotation.z); });
    EXPECT_EQ(written, (std::vector<float>{45, 1, 12})) << "emptied, then 1, then 12";

    // No pieces are passed, so the field ends up empty while the layer keeps the 12 from the
    // typing above.
    Retype("Start rotation/Fields/Field", {});
    EXPECT_EQ(sample.layer->initialLocalRotation.z, 12) << "an empty field writes nothing";
    EXPECT_EQ(Field("Start rotation/Fields/Field")->GetText(), "") << "the field keeps what was typed";
}

TEST_F(OptionsSpawnerTest, AnIntFieldWritesOnlyWholeTextsThatAre32BitNumbers) {
    FullLayer sample;
    sample.layer->layer = 3;
    Build(*sample.layer);
    struct Case {
        std::string typed;
        int stored;
    };
    // A lone sign is no number, so 3 stays. 2147483647 is the largest 32-bit value; one more is
    // rejected, not clamped. Each text goes in as one piece, because typing digit by digit would
    // write the valid prefix 214748364 on the way.
    const std::vector<Case> cases = {
        {"-", 3}, {"-7", -7}, {"2147483647", 2147483647}, {"2147483648", 3}, {"12", 12}};
    for (const Case& c : cases) {
        // Putting 3 back before each case means that an expected 3 shows nothing was written,
        // whatever the case before it stored.
        sample.layer->layer = 3;
        Retype("Layer order/Fields/Field", {c.typed});
        EXPECT_EQ(sample.layer->layer, c.stored) << c.typed;
    }
}

// y left as a lone sign: x edited meanwhile is not written either, until y parses again.
TEST_F(OptionsSpawnerTest, AVectorIsWrittenOnlyWhenEveryFieldParses) {
    FullLayer sample;
    sample.layer->initialLocalPosition = {10, 20, 0};
    Build(*sample.layer);
    EXPECT_EQ(Field("Start position/Fields/X")->GetText(), "10");
    EXPECT_EQ(Field("Start position/Fields/Y")->GetText(), "20");

    // With Y holding "-", the 5 typed in X is held back and the layer stays at (10, 20). Once Y
    // reads "-3" both fields parse, and the edit of Y writes the waiting 5 along with it.
    Retype("Start position/Fields/Y", {"-"});
    Retype("Start position/Fields/X", {"5"});
    EXPECT_EQ(sample.layer->initialLocalPosition, glm::vec3(10, 20, 0));
    Retype("Start position/Fields/Y", {"-", "3"});
    EXPECT_EQ(sample.layer->initialLocalPosition, glm::vec3(5, -3, 0));
}

TEST_F(OptionsSpawnerTest, AThreeVectorControlHasThreeFieldsAndWritesAllThree) {
    // Getter and setter each hold a copy of the shared pointer, so the value lives as long as
    // either the option's functions or the test needs it.
    auto stored = std::make_shared<glm::vec3>(1, 2.5f, -3);
    OptionsSpawner::SummonOption_Vector3(
        quilby::Option::Create<glm::vec3>(
            "Offset", [stored] { return *stored; }, [stored](glm::vec3 value) { *stored = value; }),
        panel_);
    Step();
    EXPECT_EQ(Field("Offset/Fields/Z")->GetText(), "-3");
    Retype("Offset/Fields/Z", {"0.25"});
    EXPECT_EQ(*stored, glm::vec3(1, 2.5f, 0.25f));
    // X now holds a text that does not parse, so the valid 4 typed in Y must not be written
    // either, and the vector stays as it was.
    Retype("Offset/Fields/X", {"."});
    Retype("Offset/Fields/Y", {"4"});
    EXPECT_EQ(*stored, glm::vec3(1, 2.5f, 0.25f)) << "a lone point is no number";
}

TEST_F(OptionsSpawnerTest, ARotationModeDropdownShowsTheStoredMemberAndWritesTheChosenOne) {
    quilby::RotationAnimation rotation;
    // Setting the mode by number makes the label check below also pin SHORTEST to the value 1,
    // while ALWAYS_RIGHT is the item at index 0.
    rotation.rotationMode = static_cast<quilby::RotationMode>(1);
    Build(rotation);
    auto* dropdown = Part("Rotation direction/Dropdown")->GetComponent<engine::Dropdown>();
    EXPECT_EQ(Part("Rotation direction/Dropdown/Label")->GetComponent<engine::Text>()->GetText(), "SHORTEST");
    ASSERT_EQ(dropdown->Options().size(), 2u);

    TapNode(Part("Rotation direction/Dropdown"));
    // The list is given 0.3 s after the opening tap before one of its items is tapped. Items are
    // named by index and text, which is how the deep search finds the one wanted.
    StepSeconds(0.3);
    ASSERT_NE(dropdown->List(), nullptr);
    TapNode(dropdown->List()->FindDeep("Item 0: ALWAYS_RIGHT"));
    EXPECT_EQ(rotation.rotationMode, quilby::RotationMode::ALWAYS_RIGHT);
    EXPECT_EQ(Part("Rotation direction/Dropdown/Label")->GetComponent<engine::Text>()->GetText(),
              "ALWAYS_RIGHT");
}

TEST_F(OptionsSpawnerTest, AnEaseDropdownListsEveryMemberInValueOrder) {
    quilby::RotationAnimation rotation;
    rotation.ease = engine::Ease::InOutBack;
    Build(rotation);
    auto* dropdown = Part("Ease/Dropdown")->GetComponent<engine::Dropdown>();
    // The item index doubles as the enum value, so the list has to hold every member, including
    // the ones named Unset and INTERNAL_Custom. Leaving one out would shift the items after it,
    // and a choice would store the wrong ease.
    ASSERT_EQ(dropdown->Options().size(), static_cast<size_t>(engine::kEaseCount));
    EXPECT_EQ(dropdown->Options().front().text, "Unset");
    EXPECT_EQ(dropdown->Options().back().text, "INTERNAL_Custom");
    EXPECT_EQ(dropdown->Value(), static_cast<int>(engine::Ease::InOutBack));
}

TEST_F(OptionsSpawnerTest, RemoveEmptiesAOneItemWaypointListAndThenDoesNothing) {
    quilby::PathAnimation path;
    path.positions = {{4, 5}};
    Build(path);
    Node* rows = Part("Waypoints/Foldout");
    ASSERT_EQ(rows->ChildCount(), 1);
    EXPECT_EQ(Field("Waypoints/Foldout/Point/Fields/Y")->GetText(), "5");

    // The capture starts before the first tap so that it covers both removals. The text "rror"
    // matches "Error" as well as "error".
    engine::LogCapture log;
    TapNode(Part("Waypoints/TitleHolder/Remove"));
    EXPECT_TRUE(path.positions.empty());
    EXPECT_EQ(rows->ChildCount(), 0);
    // The list is already empty here, so this tap has to leave the vector and the rows as they
    // are.
    TapNode(Part("Waypoints/TitleHolder/Remove"));
    EXPECT_TRUE(path.positions.empty());
    EXPECT_EQ(rows->ChildCount(), 0);
    EXPECT_EQ(log.Count("rror"), 0);
}

TEST_F(OptionsSpawnerTest, AddAppendsAnOriginRowWhoseFieldsEditThatItemAndTheArrowFoldsTheRows) {
    quilby::PathAnimation path;
    path.positions = {{4, 5}};
    Build(path);
    TapNode(Part("Waypoints/TitleHolder/Add"));
    ASSERT_EQ(path.positions, (std::vector<glm::vec2>{{4, 5}, {0, 0}}));
    Node* rows = Part("Waypoints/Foldout");
    ASSERT_EQ(rows->ChildCount(), 2);
    // The tap selects the field's text, so the 7 replaces the 0 of the new point instead of being
    // added to it. The first point must stay {4, 5}, which shows that the row edits its own item.
    TapNode(rows->Child(1)->Find("Fields/Y"));
    engine::Input::InjectText("7");
    Step();
    EXPECT_EQ(path.positions, (std::vector<glm::vec2>{{4, 5}, {0, 7}}));

    // Measured with two rows showing, so the later comparison proves that the list gives back the
    // space of its hidden rows.
    const float panelHeight = engine::RectTransform::Of(Part("Waypoints"))->Size().y;
    TapNode(Part("Waypoints/TitleHolder/Arrow"));
    EXPECT_FALSE(rows->ActiveSelf());
    EXPECT_LT(engine::RectTransform::Of(Part("Waypoints"))->Size().y, panelHeight)
        << "the folded list is shorter";
    TapNode(Part("Waypoints/TitleHolder/Add"));
    EXPECT_TRUE(rows->ActiveSelf()) << "adding shows the rows";
    EXPECT_EQ(path.positions.size(), 3u);
}

TEST_F(OptionsSpawnerTest, ADescribedTitleShowsItsDescriptionInAPopupAndAnUndescribedOneIsInert) {
    quilby::ShadowAnimation shadow;
    Build(shadow);
    EXPECT_FALSE(Part("Start time/TitleHolder/Info")->ActiveSelf());
    EXPECT_TRUE(Part("Shadow fade time/TitleHolder/Info")->ActiveSelf());

    // The tap goes to the whole title, not to the info mark. The half second leaves a popup time
    // to appear, so a null afterwards means that none was opened.
    TapNode(Part("Start time/TitleHolder"));
    StepSeconds(0.5);
    EXPECT_EQ(quilby::PopupController::_instance->CurrentPopup(), nullptr);

    TapNode(Part("Shadow fade time/TitleHolder"));
    StepSeconds(0.5);
    Node* popup = quilby::PopupController::_instance->CurrentPopup();
    ASSERT_NE(popup, nullptr);
    // The expected text is looked up by its id, so rewording the description does not break the
    // test.
    EXPECT_EQ(popup->Find<engine::Text>("Middle/Elements/Text")->GetText(),
              quilby::TextController::GetTranslation("editor.description.shadowfilltime"));
    TapNode(popup->Find("Middle/Elements/Button_OK"));
    StepSeconds(0.5);
    EXPECT_EQ(quilby::PopupController::_instance->CurrentPopup(), nullptr) << "OK closes it";
}

// The form the editor uses for its own rows takes label ids and translates both.
TEST_F(OptionsSpawnerTest, ATitledPanelFromIdsShowsTheirTranslations) {
    const Node* row = engine::Layouts::Template(OptionsSpawner::kTemplates, OptionsSpawner::kStringTemplate);
    // Title and description belong to different options, so the checks show that each id is
    // translated on its own.
    Node* panel = OptionsSpawner::SpawnTemplate(row, "editor.title.layer",
                                                "editor.description.outlinefilltime", panel_);
    ASSERT_NE(panel, nullptr);
    Step();
    // The node is named after the translated title, not the id. That is why the other tests find
    // their controls under paths such as "Layer order/Fields/Field".
    EXPECT_EQ(panel->Name(), "Layer order");
    EXPECT_EQ(panel->Find<engine::Text>("TitleHolder/Title")->GetText(), "Layer order");
    TapNode(panel->Find("TitleHolder"));
    StepSeconds(0.5);
    Node* popup = quilby::PopupController::_instance->CurrentPopup();
    ASSERT_NE(popup, nullptr);
    EXPECT_EQ(popup->Find<engine::Text>("Middle/Elements/Text")->GetText(),
              "How long the glow takes to appear, in seconds. 0 shows it at once.");
}

TEST_F(OptionsSpawnerTest, AToggleFlipsItsValueAndRepaintsWithTheStateColours) {
    FullLayer sample;
    Build(*sample.layer);
    // Both components are fetched once and read again after each tap, so the toggle has to repaint
    // these same parts and not replace them.
    auto* colour = Part("Visible/ImageHolder/Color")->GetComponent<engine::Image>();
    auto* picture = Part("Visible/ImageHolder/Image")->GetComponent<engine::RawImage>();
    EXPECT_EQ(colour->Color(), glm::vec4(0.73333335f, 1, 0.6f, 1));
    EXPECT_EQ(picture->GetTexture(), engine::Assets::Texture(quilby::StaticUtils::kCheckmarkTexture));

    // The press tints the pill for a moment; the colour painted shows once the pointer has left.
    auto tapAndLeave = [this] {
        TapNode(Part("Visible/ImageHolder"));
        MoveMouse({1000, 1900});
        StepSeconds(0.3);
    };
    tapAndLeave();
    EXPECT_FALSE(sample.layer->enabled);
    EXPECT_EQ(colour->Color(), glm::vec4(1, 0.56078434f, 0.4862745f, 1));
    EXPECT_EQ(picture->GetTexture(), engine::Assets::Texture(quilby::StaticUtils::kCrossTexture));
    tapAndLeave();
    EXPECT_TRUE(sample.layer->enabled);
    EXPECT_EQ(colour->Color(), glm::vec4(0.73333335f, 1, 0.6f, 1));
}

// Typing in the name field writes the whole text each time; the swatch shows the colour and, with no
// colour picker yet, tapping it changes nothing.
TEST_F(OptionsSpawnerTest, TheNameFieldWritesItsTextAndTheSwatchShowsTheColour) {
    quilby::ChannelAnimation document(quilby::CHANNELTYPE::BANNER);
    document.name = "Old";
    // The background must exist before its colour can be set and before the options are built.
    document.SetupBackground();
    document.background->initialColor = {1, 0.5f, 0, 1};
    Build(document);
    EXPECT_EQ(Field("Name/Field")->GetText(), "Old");
    Retype("Name/Field", {"My", " banner"});
    // The field is filled from name, but typing goes to requestedNewName. After the second piece
    // it holds the whole text, not just " banner".
    EXPECT_EQ(document.requestedNewName, "My banner");

    EXPECT_EQ(Part("Background colour/ColorHolder/Color")->GetComponent<engine::Image>()->Color(),
              glm::vec4(1, 0.5f, 0, 1));
    // Each channel is scaled to 255 and rounded: 1 gives FF, 0.5 gives 127.5 and so 80, and 0
    // gives 00. Alpha is left out.
    EXPECT_EQ(Part("Background colour/Hex")->GetComponent<engine::Text>()->GetText(), "#FF8000");
    TapNode(Part("Background colour/ColorHolder/Color"));
    EXPECT_EQ(document.background->initialColor, glm::vec4(1, 0.5f, 0, 1));
}

// Every option list the editor shows becomes one panel per option, in order, titled with the option's
// label and holding the control of its type; every field joins the tab order.
TEST_F(OptionsSpawnerTest, EveryOptionListBuildsOnePanelPerOptionWithTheControlOfItsType) {
    struct Subject {
        std::string name;
        // Returns a reference, so documents, layers and effects can share one list while the
        // options stay bound to the original object.
        std::function<quilby::HasOptions&()> object;
    };
    quilby::ChannelAnimation icon(quilby::CHANNELTYPE::ICON);
    quilby::ChannelAnimation banner(quilby::CHANNELTYPE::BANNER);
    banner.SetupBackground();
    FullLayer sample;
    std::vector<Subject> subjects = {{"icon document", [&]() -> quilby::HasOptions& { return icon; }},
                                     {"banner document", [&]() -> quilby::HasOptions& { return banner; }},
                                     {"layer", [&]() -> quilby::HasOptions& { return *sample.layer; }}};
    // Owns the effects that the functions in subjects point to. Growth of the vector moves the
    // owning pointers but not the effects, so the captured raw pointers stay good.
    std::vector<std::unique_ptr<quilby::Animation>> effects;
    for (const auto& kind : quilby::AnimationLister::GetAllAnimations()) {
        effects.push_back(kind.create());
        quilby::Animation* effect = effects.back().get();
        subjects.push_back(
            {std::string(kind.classType), [effect]() -> quilby::HasOptions& { return *effect; }});
    }
    // Two documents, one layer and nine effects make 12. An effect added to the lister needs this
    // number raised.
    ASSERT_EQ(subjects.size(), 12u) << "the documents, the layer and the nine effects";

    // The parts each kind of control is found by.
    auto partsOf = [](OptionType type) -> std::vector<std::string> {
        // There is no default case, so a compiler that warns about unhandled enumerators points
        // here when a type is added. An empty result would make the loop below check no parts for
        // that type.
        switch (type) {
            case OptionType::Int:
            case OptionType::Float:
                return {"Fields/Field"};
            case OptionType::Vector2:
                return {"Fields/X", "Fields/Y"};
            case OptionType::Vector3:
                return {"Fields/X", "Fields/Y", "Fields/Z"};
            case OptionType::Color:
                return {"ColorHolder/Color"};
            case OptionType::Ease:
            case OptionType::PathType:
            case OptionType::RotationMode:
                return {"Dropdown"};
            case OptionType::Bool:
                return {"ImageHolder/Color", "ImageHolder/Image"};
            case OptionType::String:
                return {"Field"};
            case OptionType::Vector2List:
                return {"Foldout", "TitleHolder/Arrow", "TitleHolder/Add", "TitleHolder/Remove"};
        }
        return {};
    };
    for (const Subject& subject : subjects) {
        SCOPED_TRACE(subject.name);
        // Clears the tab order left by the subject before, so that FieldCount below counts this
        // panel's fields alone.
        quilby::TabController::ClearFields();
        const quilby::OptionList options = subject.object().GetOptions();
        Build(subject.object());
        ASSERT_EQ(panel_->ChildCount(), static_cast<int>(options.size()));
        for (size_t i = 0; i < options.size(); ++i) {
            const Node* control = panel_->Child(static_cast<int>(i));
            EXPECT_EQ(control->Name(), options[i]->tag);
            EXPECT_EQ(control->Find<engine::Text>("TitleHolder/Title")->GetText(), options[i]->tag);
            for (const std::string& part : partsOf(options[i]->type))
                EXPECT_NE(control->Find(part), nullptr) << options[i]->tag << " has no " << part;
        }
        // The search covers all descendants, so input fields inside a waypoint list's rows count
        // too, not just those directly in a control.
        EXPECT_EQ(quilby::TabController::_instance->FieldCount(),
                  static_cast<int>(panel_->GetComponentsInChildren<engine::InputField>().size()));
        // Destroyed nodes remain until the frame ends, which lets this loop walk the children
        // while marking them. The Step then removes them; without it the next subject's child
        // count would include these controls.
        for (const auto& control : panel_->Children()) engine::Destroy(control.get());
        Step();
    }
}

}  // namespace
