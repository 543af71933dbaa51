#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "engine/assets/Assets.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Node.h"
#include "engine/media/Texture.h"
#include "engine/runtime/Engine.h"
#include "engine/runtime/EngineSettings.h"
#include "engine/ui/EventSystem.h"
#include "support/AssetFolder.h"
#include "support/HeadlessSettings.h"
#include "support/TempDir.h"

namespace {

using engine::EventSystem;

// A layout whose one template has a single child of that name.
std::string PanelWithChild(const std::string& child) {
    return R"({"templates": {"Panel": {"children": [{"name": ")" + child + R"("}]}}})";
}

// What a run leaves behind in the process: a selection, a changed drag threshold, a kept template and a
// shared picture (returned, so it stays alive), all read from the test's assets.
std::shared_ptr<engine::Texture> LeaveState(engine::Node& selected) {
    EventSystem::Current().SetDragThreshold(99);
    EventSystem::Current().SetSelected(&selected);
    EXPECT_TRUE(engine::Layouts::Template("layouts/panel.json", "Panel"));
    return engine::Assets::Texture("textures/dot.png");
}

void ExpectFresh(const std::shared_ptr<engine::Texture>& left, const std::string& child) {
    EXPECT_EQ(EventSystem::Current().DragThreshold(), EventSystem::kDefaultDragThreshold);
    EXPECT_EQ(EventSystem::Current().CurrentSelected(), nullptr);
    const engine::Node* panel = engine::Layouts::Template("layouts/panel.json", "Panel");
    ASSERT_TRUE(panel);
    EXPECT_TRUE(panel->Find(child)) << "the template is read again from the file, now with " << child;
    EXPECT_NE(engine::Assets::Texture("textures/dot.png"), left) << "the picture is read again";
}

TEST(EngineStateTest, AnEngineStartsAndStopsWithTheStateItOwnsFreshAndReadsItsOwnAssetsRoot) {
    testsupport::TempDir dataDir;
    testsupport::AssetFolder assets;
    assets.Write("layouts/panel.json", PanelWithChild("Before"));
    assets.Write("textures/dot.png", engine::Texture::Solid(1, 1, {1, 1, 1, 1})->EncodePng());
    engine::EngineSettings settings = testsupport::HeadlessSettings(dataDir.Path(), 108, 192);
    settings.assetRoot = assets.Path();
    engine::Node selected("Selected");

    // Left behind by code that ran without an engine, under the same root.
    engine::Engine::ResetState(assets.Path());
    std::shared_ptr<engine::Texture> left = LeaveState(selected);
    assets.Write("layouts/panel.json", PanelWithChild("AtStart"));
    {
        engine::Engine run(settings);
        EXPECT_EQ(engine::Assets::Root(), assets.Path().string());
        ExpectFresh(left, "AtStart");

        left = LeaveState(selected);
        assets.Write("layouts/panel.json", PanelWithChild("AfterStop"));
    }
    EXPECT_NE(engine::Assets::Root(), assets.Path().string()) << "the root goes with the engine";
    // Set alone, so that only the stop can have emptied the caches.
    engine::Assets::SetRoot(assets.Path().string());
    ExpectFresh(left, "AfterStop");
    engine::Engine::ResetState();
}

}  // namespace
