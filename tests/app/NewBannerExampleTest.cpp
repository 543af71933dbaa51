/*
 * Runs the quilby executable on the new-banner example script and checks what the run leaves in a
 * temporary folder: one new banner package and a dump of the node tree. The package is unpacked
 * and decoded through SaveManager, then its layer, effects and sound are compared with the
 * expected values. The tree is searched by name to see which views are active at the end. Fatal
 * assertions guard the steps whose results are indexed or dereferenced next.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/FadeInAnimation.h"
#include "animations/MovementAnimation.h"
#include "channels/SaveManager.h"
#include "engine/media/AudioClip.h"
#include "engine/media/Texture.h"
#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The banners of a data folder that the first run did not copy there.
std::vector<fs::path> NewBanners(const fs::path& folder) {
    // Goes by the prefix of the file name alone, and throws if the folder does not exist.
    std::vector<fs::path> found;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().starts_with("banner_newbanner_")) found.push_back(entry.path());
    return found;
}

// Searches depth first, a node before its children, and gives the first match or null. The pointer
// leads into the tree passed in, so it is good only while that tree lives. Anything that is not an
// object ends the search.
const nlohmann::json* FindNode(const nlohmann::json& node, const std::string& name) {
    if (!node.is_object()) return nullptr;
    if (node.value("name", "") == name) return &node;
    const auto children = node.find("children");
    if (children == node.end()) return nullptr;
    for (const auto& child : *children)
        if (const nlohmann::json* found = FindNode(child, name)) return found;
    return nullptr;
}

// The script as its header gives it, from the top of the repository (its pick paths are relative), on a
// fixed step so that it runs at once.
TEST(NewBannerExampleTest, TheScriptLeavesABannerThatLoadsBackWithItsLayerEffectsAndSound) {
    testsupport::TempDir dir;
    const fs::path data = dir / "data";
    const fs::path tree = dir / "tree.json";
    ASSERT_EQ(testsupport::RunQuilbyIn(QUILBY_SOURCE_DIR,
                                       "--headless --fixed-step 0.02 --data-dir " + data.string() +
                                           " --input examples/new-banner.input --dump-tree " + tree.string()),
              0);

    const auto banners = NewBanners(data / "Animations" / "Banners");
    ASSERT_EQ(banners.size(), 1u);
    const fs::path unpacked = dir / "unpacked";
    fs::create_directories(unpacked);
    auto read = quilby::SaveManager::UnpackChannelAnimation(banners[0], unpacked);
    ASSERT_TRUE(read.animation);
    read.animation->DecodeMediaNow();
    const quilby::ChannelAnimation& banner = *read.animation;
    EXPECT_EQ(banner.type, quilby::CHANNELTYPE::BANNER);
    ASSERT_EQ(banner.images.size(), 1u);
    const quilby::AnimatedImage& sun = *banner.images[0];
    EXPECT_EQ(sun.imageName, "new-banner-sun.png");
    ASSERT_TRUE(sun.image);
    EXPECT_EQ(sun.image->Width(), 320);
    ASSERT_EQ(sun.animationList.size(), 2u);
    // The list holds base class pointers, so the cast checks the effect's class as well as opening
    // its fields: another class gives null. The order counts too, movement first and fade-in
    // second.
    const auto* movement = dynamic_cast<const quilby::MovementAnimation*>(sun.animationList[0].get());
    ASSERT_TRUE(movement);
    EXPECT_EQ(movement->endTime, 2);
    EXPECT_EQ(movement->finalPosition.x, 400);
    const auto* fadeIn = dynamic_cast<const quilby::FadeInAnimation*>(sun.animationList[1].get());
    ASSERT_TRUE(fadeIn);
    EXPECT_EQ(fadeIn->endTime, 1);

    const auto sound = quilby::ChannelAnimation::FindAudioName(unpacked);
    ASSERT_TRUE(sound);
    EXPECT_EQ(sound->filename(), "audio.wav");
    EXPECT_TRUE(engine::AudioClip::Load(*sound));

    // It ends on the grid, the editor and the settings closed.
    std::ifstream treeFile(tree);
    // The false turns parse exceptions off: a broken dump gives a discarded value, in which
    // FindNode finds nothing.
    const nlohmann::json root = nlohmann::json::parse(treeFile, nullptr, false);
    const auto activeOf = [&root](const std::string& name) {
        const nlohmann::json* found = FindNode(root, name);
        // Reported on its own, because the false returned for an absent node would satisfy the
        // EXPECT_FALSE checks below.
        if (!found) ADD_FAILURE() << "no " << name << " in the tree";
        return found && found->value("active", false);
    };
    EXPECT_TRUE(activeOf("MainView"));
    EXPECT_FALSE(activeOf("SettingsView"));
    EXPECT_FALSE(activeOf("EditorView"));
}

}  // namespace
