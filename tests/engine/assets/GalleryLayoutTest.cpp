/*
 * Loads the gallery layout from the real asset root and fails on anything logged on the way, then
 * spot-checks a few references and values deep in the tree.
 */
#include <gtest/gtest.h>

#include "engine/assets/Assets.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/runtime/EngineComponents.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/Slider.h"
#include "engine/ui/Text.h"

namespace {

// The shipped gallery uses every engine component: a misspelt property or a broken path shows up here.
TEST(GalleryLayoutTest, TheShippedGalleryLoadsWithoutAProblem) {
    engine::Assets::ResetRoot();
    engine::Layouts::ClearCache();
    engine::RegisterEngineComponents();
    // Capturing starts after registration, so the lines checked below come from the load.
    engine::LogCapture log;
    auto gallery = engine::Layouts::Load("layouts/gallery.json");
    ASSERT_TRUE(gallery);
    // A line of any level counts, and each becomes its own failure without ending the test, so one
    // run lists every problem.
    for (const auto& line : log.Lines()) ADD_FAILURE() << line.text;

    const engine::Node* content = gallery->Find("Canvas/Page/Viewport/Content");
    ASSERT_TRUE(content);
    auto* dropdown = content->Find("Choices/Body/Theme")->GetComponent<engine::Dropdown>();
    ASSERT_TRUE(dropdown);
    EXPECT_EQ(dropdown->Template(), content->Find("Choices/Body/Theme/Template"));
    auto* zoom = content->Find("Sliders/Body/Zoom")->GetComponent<engine::Slider>();
    ASSERT_TRUE(zoom);
    EXPECT_FLOAT_EQ(zoom->Value(), 1.5f);
    EXPECT_TRUE(engine::Layouts::Template("layouts/gallery.json", "ListRow"));
    engine::Layouts::ClearCache();
}

}  // namespace
