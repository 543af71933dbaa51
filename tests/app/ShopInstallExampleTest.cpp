/*
 * Installs one animation by running the launcher on the shop-install example, then checks the
 * packages written under the data folder and the node tree dumped at the end. The id returned by
 * the upload ties both ends together: it names the installed files and must come back in the
 * banner's identity entry.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "channels/ZipPackage.h"
#include "server/ServiceFixture.h"
#include "support/QuilbyRun.h"

namespace {

namespace fs = std::filesystem;
using quilby::CHANNELTYPE;

// Depth first, a node before its children, so the first of several nodes with one name wins. The
// result points into the tree passed in and must not outlive it.
const nlohmann::json* FindNode(const nlohmann::json& node, const std::string& name) {
    if (!node.is_object()) return nullptr;
    if (node.value("name", "") == name) return &node;
    const auto children = node.find("children");
    if (children == node.end()) return nullptr;
    for (const auto& child : *children)
        if (const nlohmann::json* found = FindNode(child, name)) return found;
    return nullptr;
}

// The service holds one approved animation with both parts, put there through its own HTTP interface;
// the script runs with the command line its header gives and installs it anonymously.
class ShopInstallExampleTest : public servicetest::ServiceFixture {};

TEST_F(ShopInstallExampleTest, TheScriptInstallsThePopularAnimationAndEndsOnTheGrid) {
    const servicetest::Session author = Register("Whiskers");
    SetRank(author, "VERIFIED");
    const auto uploaded = Upload(author, servicetest::PackageBytes(dir_, {.type = CHANNELTYPE::ICON}),
                                 servicetest::PackageBytes(dir_, {.type = CHANNELTYPE::BANNER}));
    ASSERT_EQ(servicetest::Status(uploaded), 200);
    const std::string id = servicetest::Body(uploaded).value("animationId", "");

    const fs::path data = dir_ / "launcher";
    const fs::path tree = dir_ / "tree.json";
    const std::string url = "http://127.0.0.1:" + std::to_string(service_.Port());
    // Run from the source directory, against which the relative script path resolves.
    ASSERT_EQ(testsupport::RunQuilbyIn(
                  QUILBY_SOURCE_DIR, "--headless --size 1080x1920 --fixed-step 0.02 --service " + url +
                                         " --data-dir " + data.string() +
                                         " --input examples/shop-install.input --dump-tree " + tree.string()),
              0);

    const fs::path banner = data / "Animations" / "Banners" / ("banner_" + id + ".zip");
    ASSERT_TRUE(fs::exists(banner));
    const auto info = quilby::ZipPackage::ReadEntry(banner, "onlineinfo.json");
    ASSERT_TRUE(info);
    const nlohmann::json identity = nlohmann::json::parse(*info, nullptr, false);
    EXPECT_EQ(identity.value("animationId", ""), id);
    EXPECT_EQ(identity.value("authorName", ""), "Whiskers");
    EXPECT_TRUE(fs::exists(data / "Animations" / "Icons" / ("icon_" + id + ".zip")));

    std::ifstream treeFile(tree);
    const nlohmann::json root = nlohmann::json::parse(treeFile, nullptr, false);
    // A missing node is recorded as a failure and then counts as inactive. Without that record,
    // the two checks for inactive views would pass on a tree that lacks them, or on a dump that
    // did not parse.
    const auto activeOf = [&root](const std::string& name) {
        const nlohmann::json* found = FindNode(root, name);
        if (!found) ADD_FAILURE() << "no " << name << " in the tree";
        return found && found->value("active", false);
    };
    EXPECT_TRUE(activeOf("MainView")) << "back on the grid";
    EXPECT_FALSE(activeOf("ShopMenu"));
    EXPECT_FALSE(activeOf("SettingsView"));
}

}  // namespace
