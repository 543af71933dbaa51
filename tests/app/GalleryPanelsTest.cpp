/*
 * Builds the gallery scene inside the test process, steps one frame and reads the resulting node
 * tree. The checks cover which controls the sample layer brings up, in which order, and whether
 * the card is tall enough for them. The node paths mirror the gallery's hierarchy, so renaming or
 * moving a node there means changing them here.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Gallery.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/RectTransform.h"
#include "support/EngineFixture.h"

namespace {

using engine::Node;

class GalleryPanelsTest : public testsupport::EngineFixture {
protected:
    GalleryPanelsTest() : EngineFixture(540, 960) {}

    // Takes direct children only, in sibling order, so comparing with a list also catches a
    // control that is added, missing or moved.
    static std::vector<std::string> Names(const Node* parent) {
        std::vector<std::string> names;
        for (const auto& child : parent->Children()) names.push_back(child->Name());
        return names;
    }
    // World y grows upwards here: of two nodes, the one with the smaller result reaches further
    // down.
    static float Bottom(const Node* node) {
        const auto corners = engine::RectTransform::Of(node)->WorldCorners();
        return corners[0].y;
    }
};

// The sample is a GIF layer of an icon with a path: every kind of control shows, and the card holds them.
TEST_F(GalleryPanelsTest, TheGalleryShowsTheSampleLayerItsPathAndItsDocumentInACardThatFitsThem) {
    // Capturing starts before Build so that messages logged during construction are checked too.
    engine::LogCapture log;
    quilby::Gallery::Build(Scene());
    Step();
    const Node* column = NodeAt("Gallery/Canvas/Page/Viewport/Content/Panels/Body/Column");
    ASSERT_NE(column, nullptr);
    EXPECT_EQ(Names(column->Find("Layer")),
              (std::vector<std::string>{"Visible", "Start position", "Start scale", "Start rotation",
                                        "Restart with each loop", "Freeze on the last frame",
                                        "Playback speed", "Layer order", "Colour", "Start time",
                                        "End time (-1 keeps it on screen)"}));
    EXPECT_NE(column->Find("Effect/Path type/Dropdown"), nullptr);
    EXPECT_EQ(column->Find("Effect/Waypoints/Foldout")->ChildCount(), 3);
    EXPECT_NE(column->Find("Document/Name/Field"), nullptr);

    const Node* card = NodeAt("Gallery/Canvas/Page/Viewport/Content/Panels");
    EXPECT_GT(Bottom(column), Bottom(card)) << "the card reaches below its panels";
    EXPECT_GT(Bottom(card), Bottom(NodeAt("Gallery/Canvas/Page/Viewport/Content/Footer")));
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    for (const auto& line : log.Lines()) EXPECT_NE(line.level, engine::LogLevel::Warning) << line.text;
}

}  // namespace
