/*
 * Writes small JSON layouts to test asset files and checks the node trees that Layouts builds from
 * them. The fixture registers the engine's components and a Probe before any layout is read,
 * because components are made by their "$type" name. The tests cover instantiating a template,
 * references between nodes, templates that copy other templates, and what is logged when part or
 * all of a file is bad. LogCapture is opened just before the calls under test, so that the errors
 * counted are theirs.
 */
#include <gtest/gtest.h>

#include "engine/assets/ComponentRegistry.h"
#include "engine/assets/Layouts.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/Behaviour.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "support/AssetFiles.h"
#include "support/CoreFrames.h"

using engine::Layouts;
using engine::LogCapture;
using engine::LogLevel;
using engine::Node;

namespace {

// Points at another node of its layout, as controllers do, and notes what it saw when it woke.
class Probe : public engine::ComponentOf<Probe, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "TestProbe";
    engine::Ref<Node> target;
    float speed = 1;
    bool targetSetWhenAwake = false;

    // The current speed is passed as the fallback, so a layout without "speed" leaves it at 1. The
    // target is given as a path and resolved to a node here.
    void ReadProperties(const engine::PropertyReader& reader) override {
        target = reader.NodeRef("target");
        speed = reader.Float("speed", speed);
    }
    // A cloned probe starts with the target of the one it was copied from; the map swaps that for
    // the matching node in the new tree.
    void RemapReferences(const engine::CloneMap& map) override { target = map.Remap(target); }

protected:
    // The flag starts false and is written only here, so it stays false both when the target comes
    // too late and when Awake never runs.
    void Awake() override { targetSetWhenAwake = static_cast<bool>(target); }
};

// The target path starts below the template's root, so "Popup" is not part of it. The CanvasGroup
// sets only alpha, which leaves its other properties free to show their defaults.
constexpr const char* kPopupLayout = R"({
  "templates": {
    "Popup": {
      "components": [
        {"$type": "RectTransform", "stretch": [0, 0, 0, 0]},
        {"$type": "CanvasGroup", "alpha": 0.5}
      ],
      "children": [{
        "name": "Middle",
        "components": [
          {"$type": "RectTransform", "size": [935, 400], "pivot": [0.5, 1]},
          {"$type": "Image", "color": "#202830", "shape": "roundedRect", "cornerRadius": 24}
        ],
        "children": [{
          "name": "Elements",
          "components": [{"$type": "RectTransform", "stretch": [40, 40, 40, 40]}],
          "children": [
            {"name": "Text", "components": [
              {"$type": "RectTransform"},
              {"$type": "TestProbe", "target": "Middle/Elements/Button_OK", "speed": 2}
            ]},
            {"name": "Button_OK", "active": false},
            {"name": "ButtonsYesNo", "active": false, "children": [{"name": "Button_Yes"}, {"name": "Button_No"}]}
          ]
        }]
      }]
    }
  }
})";

// Each comparison adds 1 or 0, so warnings and other levels are left out of the count.
int Errors(const LogCapture& log) {
    int errors = 0;
    for (const auto& line : log.Lines()) errors += line.level == LogLevel::Error;
    return errors;
}

class LayoutsTest : public ::testing::Test {
protected:
    // Probe has to be registered before a layout naming "TestProbe" is loaded, or that component
    // would be reported as an unknown type. The fixture is built anew for each test, so popup.json
    // is written again each time.
    LayoutsTest() {
        engine::RegisterEngineComponents();
        engine::ComponentRegistry::Register<Probe>();
        files.Write("layouts/popup.json", kPopupLayout);
    }

    testsupport::AssetFiles files;
    // A node outside any scene, so copies placed under it do not wake; the test that needs Awake
    // uses the root of CoreFrames instead. Being declared after files, it is destroyed before
    // them, along with the copies it holds.
    Node parent{"Popups"};
};

TEST_F(LayoutsTest, ATemplateIsInstantiatedWithItsPartsFoundByNameAndItsPropertiesRead) {
    LogCapture log;
    Node* popup = Layouts::Instantiate("layouts/popup.json", "Popup", &parent);
    ASSERT_TRUE(popup);
    // No line of any level is accepted, so this also rules out warnings about unknown keys.
    EXPECT_TRUE(log.Lines().empty());
    EXPECT_EQ(popup->Parent(), &parent);
    EXPECT_EQ(popup->Name(), "Popup");
    ASSERT_TRUE(popup->Find("Middle/Elements/Text"));
    EXPECT_FALSE(popup->Find("Middle/Elements/Button_OK")->ActiveSelf());
    EXPECT_TRUE(popup->Find("Middle/Elements/ButtonsYesNo/Button_No"));

    auto* group = popup->GetComponent<engine::CanvasGroup>();
    EXPECT_FLOAT_EQ(group->Alpha(), 0.5f);
    EXPECT_TRUE(group->Interactable()) << "unset properties keep their defaults";
    auto* image = popup->Find<engine::Image>("Middle");
    EXPECT_EQ(image->GetShape(), engine::Image::Shape::RoundedRect);
    EXPECT_FLOAT_EQ(image->CornerRadius(), 24);
    // The first two hex digits are red: 0x20 is 32, and 32 / 255 is about 0.125.
    EXPECT_FLOAT_EQ(image->Color().r, 0x20 / 255.0f);
    EXPECT_TRUE(image->RaycastTarget());
    auto* middle = engine::RectTransform::Of(popup->Find("Middle"));
    EXPECT_EQ(middle->Pivot(), glm::vec2(0.5f, 1));
    EXPECT_EQ(middle->Size(), glm::vec2(935, 400)) << "a size, whatever the anchors";
    // Stretching by 40 on every side takes 80 from each dimension of Middle: 935 - 80 = 855 and
    // 400 - 80 = 320.
    EXPECT_EQ(engine::RectTransform::Of(popup->Find("Middle/Elements"))->Size(), glm::vec2(855, 320));
    EXPECT_EQ(popup->Find<Probe>("Middle/Elements/Text")->speed, 2);
}

TEST_F(LayoutsTest, NodeReferencesPointIntoEachCopy) {
    Node* first = Layouts::Instantiate("layouts/popup.json", "Popup", &parent);
    Node* second = Layouts::Instantiate("layouts/popup.json", "Popup", &parent);
    const Node* original = Layouts::Template("layouts/popup.json", "Popup");
    ASSERT_TRUE(first && second && original);
    // The same pointer must come back on a second request, so the template is not rebuilt between
    // calls.
    EXPECT_EQ(Layouts::Template("layouts/popup.json", "Popup"), original) << "templates are kept";

    // The text refers to a node that comes after it in the file.
    for (const Node* copy : {static_cast<const Node*>(first), static_cast<const Node*>(second), original}) {
        auto* probe = copy->Find<Probe>("Middle/Elements/Text");
        // The expected node is looked up in the same tree as the probe. A target left pointing
        // into the template, or into the other copy, would have the right name but fail this
        // comparison of pointers.
        EXPECT_EQ(probe->target.Get(), copy->Find("Middle/Elements/Button_OK"));
    }
}

TEST_F(LayoutsTest, ComponentsHaveTheirPropertiesBeforeTheyWakeInAScene) {
    // A scene is needed here because components wake only inside one.
    testsupport::CoreFrames frames;
    Node* popup = Layouts::Instantiate("layouts/popup.json", "Popup", frames.Root());
    ASSERT_TRUE(popup);
    frames.Step();
    EXPECT_TRUE(popup->Find<Probe>("Middle/Elements/Text")->targetSetWhenAwake);
}

TEST_F(LayoutsTest, AnUnknownComponentOrABadPropertyLogsOneErrorEachAndTheRestLoads) {
    files.Write("layouts/broken.json", R"({"root": {"name": "Screen", "children": [{
        "name": "Panel",
        "components": [
          {"$type": "Sparkle", "intensity": 3},
          {"$type": "Image", "color": "blue", "raycastTarget": false},
          {"$type": "CanvasGroup", "alpha": 0.25}
        ],
        "children": [{"name": "After"}]
      }]}})");
    LogCapture log;
    auto screen = Layouts::Load("layouts/broken.json");
    ASSERT_TRUE(screen);
    // One error is for the type "Sparkle", whose "intensity" adds none of its own, and one is for
    // the colour "blue".
    EXPECT_EQ(Errors(log), 2);
    EXPECT_EQ(log.Count("Layout layouts/broken.json, node Screen/Panel: unknown component type \"Sparkle\""),
              1);
    EXPECT_EQ(log.Count("Layout layouts/broken.json, node Screen/Panel, Image: \"color\""), 1);

    Node* panel = screen->Find("Panel");
    auto* image = panel->GetComponent<engine::Image>();
    ASSERT_TRUE(image);
    EXPECT_EQ(image->Color(), glm::vec4(1)) << "the bad colour leaves the default";
    EXPECT_FALSE(image->RaycastTarget()) << "the component's other properties still load";
    EXPECT_FLOAT_EQ(panel->GetComponent<engine::CanvasGroup>()->Alpha(), 0.25f);
    // Three components are listed; the unknown one is dropped without a placeholder, which leaves
    // two.
    EXPECT_EQ(panel->Components().size(), 2u);
    EXPECT_TRUE(panel->Find("After"));
}

TEST_F(LayoutsTest, FilesThatAreNotLayoutsYieldNothing) {
    files.Write("layouts/garbage.json", "\x89PNG\r\n not json at all");
    files.Write("layouts/list.json", "[{\"name\": \"A\"}]");
    files.Write("layouts/templatesOnly.json", R"({"templates": {"A": {}}})");
    files.Write("layouts/rootIsList.json", R"({"root": {"children": {"name": "A"}}})");
    // The call is kept as a function rather than a result, so that it runs inside the LogCapture
    // of its own turn in the loop.
    struct Case {
        std::function<bool()> yieldsNothing;
        const char* logged;
    };
    // The garbage file is asked for twice, by Load and by Template, and must log both times: a
    // failed read may not be remembered silently. The templates-only file is valid JSON and a
    // valid layout, but has neither a root to load nor a template "B". The last path climbs out of
    // the asset folder and is refused for that.
    const Case cases[] = {
        {[] { return !Layouts::Load("layouts/garbage.json"); }, "layouts/garbage.json is not JSON"},
        {[] { return !Layouts::Template("layouts/garbage.json", "A"); }, "layouts/garbage.json is not JSON"},
        {[] { return !Layouts::Load("layouts/list.json"); }, "layouts/list.json is not a layout"},
        {[] { return !Layouts::Load("layouts/missing.json"); }, "layouts/missing.json"},
        {[] { return !Layouts::Load("layouts/templatesOnly.json"); }, "has no \"root\""},
        {[this] { return !Layouts::Instantiate("layouts/templatesOnly.json", "B", &parent); },
         "has no template \"B\""},
        {[] { return !Layouts::Load("../popup.json"); }, "Asset path refused"},
    };
    for (const Case& c : cases) {
        LogCapture log;
        EXPECT_TRUE(c.yieldsNothing()) << c.logged;
        // Exactly one error is wanted, so a failure must not be reported again by each layer it
        // passes through.
        EXPECT_EQ(Errors(log), 1) << c.logged;
        EXPECT_TRUE(log.Contains(c.logged)) << c.logged;
    }
    // The failed Instantiate must not leave an empty or half-built child behind.
    EXPECT_EQ(parent.ChildCount(), 0);

    LogCapture log;
    auto root = Layouts::Load("layouts/rootIsList.json");
    ASSERT_TRUE(root) << "a bad part of a node still gives the node";
    // The root gives no name, so the message shows the file's name without its extension.
    EXPECT_TRUE(log.Contains("node rootIsList: \"children\" should be an array"));
}

TEST_F(LayoutsTest, NodesCanBeCopiesOfTemplatesWithTheirOwnChanges) {
    // Badge sits in a file of its own to cover the "file#template" form of reference; "Card" below
    // has no file part and is found in the same file.
    files.Write("layouts/common.json", R"({"templates": {
        "Badge": {"components": [{"$type": "RectTransform", "size": [40, 40]}, {"$type": "Image", "color": "#ff0000"}]}
    }})");
    files.Write("layouts/cards.json", R"({
      "templates": {
        "Card": {
          "components": [{"$type": "RectTransform", "size": [300, 200]}, {"$type": "Image", "color": "#333333"}],
          "children": [{"name": "Title"}, {"name": "Badge", "template": "layouts/common.json#Badge"}]
        },
        "Loop": {"children": [{"template": "Loop"}]}
      },
      "root": {"name": "Cards", "children": [
        {"template": "Card", "name": "First",
         "components": [{"$type": "RectTransform", "anchoredPosition": [0, 100]}, {"$type": "CanvasGroup"}],
         "children": [{"name": "Extra"}, {"name": "Badge", "components": [{"$type": "Image", "color": "#0000ff"}]}]},
        {"template": "Card", "active": false}
      ]}
    })");
    LogCapture log;
    auto cards = Layouts::Load("layouts/cards.json");
    ASSERT_TRUE(cards);
    // Nothing is logged yet, although the file contains the self-referring Loop: that template is
    // not expanded until it is asked for at the end of the test.
    EXPECT_TRUE(log.Lines().empty());

    Node* first = cards->Find("First");
    ASSERT_TRUE(first);
    auto* rect = engine::RectTransform::Of(first);
    EXPECT_EQ(rect->AnchoredPosition(), glm::vec2(0, 100)) << "the copy's own setting";
    // Settings merge property by property. The copy's RectTransform gives only anchoredPosition,
    // so the 300 by 200 size is still the one from Card.
    EXPECT_EQ(rect->Size(), glm::vec2(300, 200)) << "the template's setting";
    // The copy's entry changes the existing RectTransform instead of adding a second. CanvasGroup,
    // which Card lacks, is added.
    EXPECT_EQ(first->GetComponents<engine::RectTransform>().size(), 1u);
    EXPECT_TRUE(first->GetComponent<engine::CanvasGroup>());
    // Title and Badge come from Card and Extra is new, which makes 3. The copy's own Badge entry
    // merges into the existing one, and Extra goes after the template's children even though it is
    // listed first.
    ASSERT_EQ(first->ChildCount(), 3);
    EXPECT_EQ(first->Child(2)->Name(), "Extra");
    auto* badge = first->Find<engine::Image>("Badge");
    EXPECT_EQ(badge->Color(), glm::vec4(0, 0, 1, 1)) << "a child named like the template's changes it";
    // The size comes from common.json, through Card, and survives the copy's change of colour two
    // levels up.
    EXPECT_EQ(engine::RectTransform::Of(badge->GetNode())->Size(), glm::vec2(40, 40));

    Node* second = cards->Find("Card");
    ASSERT_TRUE(second) << "a copy takes its template's name when it gives none";
    EXPECT_FALSE(second->ActiveSelf());
    EXPECT_TRUE(second->Find("Title"));

    // Expansion has to stop at the self-reference instead of recursing without end, so there is no
    // second nested Loop to find.
    EXPECT_FALSE(Layouts::Template("layouts/cards.json", "Loop")->Find("Loop/Loop"));
    EXPECT_TRUE(log.Contains("the template \"Loop\" contains itself"));
}

TEST_F(LayoutsTest, BehavioursTakeEnabledAndMisspeltSettingsAreWarnedAbout) {
    // One misspelling is a key of the node and the other a property of the component. They are
    // found separately, and their messages differ in whether they name the component.
    files.Write("layouts/settings.json", R"({"root": {"name": "S", "colour": 1, "components": [
        {"$type": "Image", "enabled": false, "colr": "#ffffff"}
    ]}})");
    LogCapture log;
    auto root = Layouts::Load("layouts/settings.json");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root->GetComponent<engine::Image>()->Enabled());
    EXPECT_TRUE(log.Contains("Layout layouts/settings.json, node S: unknown key \"colour\""));
    EXPECT_TRUE(log.Contains("node S, Image: unknown property \"colr\""));
}

}  // namespace
