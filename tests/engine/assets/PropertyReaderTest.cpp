/*
 * Checks how PropertyReader turns the JSON properties of one component into typed values. Each
 * read names a property and mostly passes a fallback: a missing property gives the fallback
 * quietly, while a value of the wrong kind gives it and logs one error. The fixture holds a small
 * node tree, so that node paths can be resolved and error messages can name the node. The last
 * tests cover references to nodes, components and assets, and the report of keys that were never
 * read.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "engine/assets/Assets.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/ui/CanvasGroup.h"
#include "support/AssetFiles.h"

using engine::LogCapture;
using engine::Node;
using engine::PropertyReader;
using nlohmann::json;

namespace {

// A layout "Panel" with "Panel/Body/Label", whose label's component is read.
class PropertyReaderTest : public ::testing::Test {
protected:
    PropertyReaderTest() : root_("Panel") {
        Node* body = root_.Adopt(std::make_unique<Node>("Body"));
        label_ = body->Adopt(std::make_unique<Node>("Label"));
    }
    // The JSON is copied into the fixture first, so the reader is built on an object that outlives
    // this call even when the argument is a temporary. Another call replaces that object, so use
    // one reader at a time.
    PropertyReader Reader(const json& properties) {
        properties_ = properties;
        return PropertyReader(properties_, "layouts/test.json", *label_, root_);
    }

    Node root_;
    // Does not own the node: Adopt gave Label to Body, and Body belongs to root_.
    Node* label_;
    json properties_;
};

TEST_F(PropertyReaderTest, ValuesOfTheRightTypeAreReadAndMissingOnesKeepTheirFallback) {
    auto reader = Reader({{"$type", "Probe"},
                          {"size", 12.5},
                          {"whole", 7},
                          {"integralFloat", 3.0},
                          {"on", false},
                          {"title", "Hello"},
                          {"offset", {1, 2}},
                          {"scale", {1, 2, 3}},
                          {"flatScale", {4, 5}},
                          {"insets", {1, 2, 3, 4}},
                          {"hex", "#ff8000"},
                          {"hexAlpha", "#00ff0080"},
                          {"rgb", {0, 0.5, 1}},
                          {"rgba", {1, 1, 1, 0.25}},
                          {"mode", "world"}});
    LogCapture log;
    EXPECT_FLOAT_EQ(reader.Float("size", 0), 12.5f);
    // Number kinds convert where nothing is lost: 7 reads as a float and 3.0 as an int. The table
    // in the next test has 2.5, which is refused as an int.
    EXPECT_FLOAT_EQ(reader.Float("whole", 0), 7.0f);
    EXPECT_EQ(reader.Int("whole", 0), 7);
    EXPECT_EQ(reader.Int("integralFloat", 0), 3);
    EXPECT_FALSE(reader.Bool("on", true));
    EXPECT_EQ(reader.String("title"), "Hello");
    EXPECT_EQ(reader.Vec2("offset", {}), glm::vec2(1, 2));
    EXPECT_EQ(reader.Vec3("scale", {}), glm::vec3(1, 2, 3));
    // Two numbers are enough for a Vec3, and z then comes from the fallback: {4, 5} with {0, 0, 9}
    // gives (4, 5, 9).
    EXPECT_EQ(reader.Vec3("flatScale", {0, 0, 9}), glm::vec3(4, 5, 9));
    EXPECT_EQ(reader.Vec4("insets", {}), glm::vec4(1, 2, 3, 4));
    glm::vec4 hex = reader.Color("hex", {});
    // The middle pair of digits, 80, is 128 in decimal, so green is 128 / 255, about 0.502. Six
    // digits carry no alpha, which then is 1; eight digits give it in the last pair.
    EXPECT_FLOAT_EQ(hex.g, 128 / 255.0f);
    EXPECT_FLOAT_EQ(hex.a, 1);
    EXPECT_FLOAT_EQ(reader.Color("hexAlpha", {}).a, 128 / 255.0f);
    // Colour arrays hold fractions from 0 to 1, not bytes, and three numbers get an alpha of 1.
    EXPECT_EQ(reader.Color("rgb", {}), glm::vec4(0, 0.5f, 1, 1));
    EXPECT_EQ(reader.Color("rgba", {}), glm::vec4(1, 1, 1, 0.25f));
    // The result is the index of the matching name, so "world" gives 1, which differs from the
    // fallback of 0.
    EXPECT_EQ(reader.Choice("mode", {"screenOverlay", "world"}, 0), 1);

    // Most fallbacks here differ from zero or empty, so a reader that returned a default of its
    // own would be caught.
    EXPECT_FLOAT_EQ(reader.Float("absent", 4), 4);
    EXPECT_EQ(reader.Int("absent", -2), -2);
    EXPECT_TRUE(reader.Bool("absent", true));
    EXPECT_EQ(reader.String("absent", "kept"), "kept");
    EXPECT_EQ(reader.Color("absent", {0.1f, 0.2f, 0.3f, 0.4f}), glm::vec4(0.1f, 0.2f, 0.3f, 0.4f));
    EXPECT_EQ(reader.Choice("absent", {"a", "b"}, 1), 1);
    EXPECT_EQ(reader.NodeRef("absent"), nullptr);
    EXPECT_FALSE(reader.TextureAsset("absent"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(PropertyReaderTest, AWrongValueLogsOneErrorNamingFileNodeAndPropertyAndGivesTheFallback) {
    // Pairs a bad value with a read that must return its fallback. The fallbacks are chosen so
    // that a value wrongly let through would give a different result.
    struct Case {
        json value;
        std::function<bool(const PropertyReader&)> readsFallback;
    };
    // Some entries have the right JSON type and fail for another reason: 5000000000 exceeds the
    // 2147483647 that a 32-bit int can hold, {255, 0, 0} goes beyond the 0 to 1 range of a colour,
    // and "Body/Nobody" is a path to no node.
    const std::vector<Case> cases = {
        {"12", [](const PropertyReader& r) { return r.Float("value", 3) == 3; }},
        {2.5, [](const PropertyReader& r) { return r.Int("value", 3) == 3; }},
        {5000000000LL, [](const PropertyReader& r) { return r.Int("value", 3) == 3; }},
        {1, [](const PropertyReader& r) { return r.Bool("value", true); }},
        {true, [](const PropertyReader& r) { return r.String("value", "x") == "x"; }},
        {{1, 2, 3},
         [](const PropertyReader& r) {
             // Extra numbers make the whole value wrong; they are not cut off to give (1, 2).
             return r.Vec2("value", {7, 7}) == glm::vec2(7);
         }},
        {{1, "2"},
         [](const PropertyReader& r) {
             // One bad element spoils the whole vector, so the result is (7, 7) and not (1, 7).
             return r.Vec2("value", {7, 7}) == glm::vec2(7);
         }},
        {{1}, [](const PropertyReader& r) { return r.Vec3("value", glm::vec3(7)) == glm::vec3(7); }},
        {{1, 2, 3}, [](const PropertyReader& r) { return r.Vec4("value", glm::vec4(7)) == glm::vec4(7); }},
        {"red", [](const PropertyReader& r) { return r.Color("value", glm::vec4(0.5f)) == glm::vec4(0.5f); }},
        {"#ff00zz",
         [](const PropertyReader& r) { return r.Color("value", glm::vec4(0.5f)) == glm::vec4(0.5f); }},
        {{255, 0, 0},
         [](const PropertyReader& r) { return r.Color("value", glm::vec4(0.5f)) == glm::vec4(0.5f); }},
        {"sideways",
         [](const PropertyReader& r) {
             return r.Choice("value", {"up", "down"}, 1) == 1;
         }},
        {0,
         [](const PropertyReader& r) {
             // 0 would be a valid index into the list, but only names are accepted. Treating it as
             // an index would return 0 instead of the fallback 1.
             return r.Choice("value", {"up", "down"}, 1) == 1;
         }},
        {42, [](const PropertyReader& r) { return r.NodeRef("value") == nullptr; }},
        {"Body/Nobody", [](const PropertyReader& r) { return r.NodeRef("value") == nullptr; }},
        {7, [](const PropertyReader& r) { return !r.TextureAsset("value"); }},
    };
    for (const Case& c : cases) {
        auto reader = Reader({{"$type", "Probe"}, {"value", c.value}});
        LogCapture log;
        EXPECT_TRUE(c.readsFallback(reader)) << c.value;
        auto lines = log.Lines();
        // Fatal, because the first line is read right after it.
        ASSERT_EQ(lines.size(), 1u) << c.value;
        const auto& line = lines[0];
        EXPECT_EQ(line.level, engine::LogLevel::Error);
        // The node is named by its full path, including the root, and "Probe" is taken from the
        // "$type" property.
        EXPECT_NE(line.text.find("Layout layouts/test.json, node Panel/Body/Label, Probe: \"value\""),
                  std::string::npos)
            << line.text;
    }
}

TEST_F(PropertyReaderTest, NodeReferencesFollowPathsFromTheLayoutRoot) {
    // Paths start below the root and leave out its name "Panel"; an empty path means the root
    // itself.
    auto reader = Reader({{"body", "Body"}, {"label", "Body/Label"}, {"root", ""}, {"group", "Body"}});
    EXPECT_EQ(reader.NodeRef("body"), root_.Find("Body"));
    EXPECT_EQ(reader.NodeRef("label"), label_);
    EXPECT_EQ(reader.NodeRef("root"), &root_);

    LogCapture log;
    EXPECT_EQ(reader.ComponentRef<engine::CanvasGroup>("group"), nullptr);
    EXPECT_TRUE(log.Contains("the node Panel/Body has no component"));
    // The same reader finds the component once it has been added, so the lookup happens at each
    // call and the earlier failure is not kept.
    auto* group = root_.Find("Body")->AddComponent<engine::CanvasGroup>();
    EXPECT_EQ(reader.ComponentRef<engine::CanvasGroup>("group"), group);
}

TEST_F(PropertyReaderTest, AssetsAreLoadedThroughTheRegistry) {
    testsupport::AssetFiles files;
    // The texture has to be a real PNG because it is decoded. The font can be any bytes, since
    // FontAsset only gives back the file's path.
    files.Write("textures/dot.png", engine::Texture::Solid(1, 1, glm::vec4(1))->EncodePng());
    files.Write("fonts/Face.ttf", "font bytes");
    auto reader = Reader({{"texture", "textures/dot.png"},
                          {"none", nullptr},
                          {"font", "fonts/Face.ttf"},
                          {"missingFont", "fonts/Nothing.ttf"}});
    auto texture = reader.TextureAsset("texture");
    ASSERT_TRUE(texture);
    // Equality with the registry's own result shows that both share one texture instead of loading
    // it twice.
    EXPECT_EQ(texture, engine::Assets::Texture("textures/dot.png"));
    EXPECT_FALSE(reader.TextureAsset("none")) << "null asks for no texture";
    EXPECT_EQ(reader.FontAsset("font"), (files.Path() / "fonts/Face.ttf").string());

    LogCapture log;
    EXPECT_EQ(reader.FontAsset("missingFont"), "");
    EXPECT_TRUE(log.Contains("no font at \"fonts/Nothing.ttf\""));
}

TEST_F(PropertyReaderTest, PropertiesNothingAskedForAreReported) {
    auto reader = Reader({{"$type", "Probe"}, {"alpha", 1}, {"aplha", 0.5}, {"asked", true}});
    reader.Float("alpha", 0);
    // Asking whether a key exists counts as reading it. "$type" is left out of the report although
    // nothing here reads it, so only the misspelt key remains.
    reader.Has("asked");
    EXPECT_EQ(reader.UnreadKeys(), std::vector<std::string>{"aplha"});
}

}  // namespace
