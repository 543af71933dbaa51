/*
 * Runs the new-channel example script on a simulated phone and checks that it leaves exactly one
 * channel outside the quilby. packages, on the expected cell and with its icon and banner packages
 * on disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The channel files of a data folder whose app is not one of the defaults' special targets.
std::vector<nlohmann::json> ChannelsOfInstalledApps(const fs::path& folder) {
    std::vector<nlohmann::json> found;
    for (const auto& entry : fs::directory_iterator(folder)) {
        std::ifstream in(entry.path());
        nlohmann::json channel = nlohmann::json::parse(in, nullptr, false);
        const std::string package = channel.value("info", nlohmann::json::object()).value("packageName", "");
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test: "com.sample.browser" gives npos and is kept. A channel without a package name is
        // kept too and would show up in the count.
        if (package.rfind("quilby.", 0) != 0) found.push_back(channel);
    }
    return found;
}

TEST(NewChannelExampleTest, TheScriptLeavesABrowserChannelOnTheHeldCell_SimulatedPhone) {
    testsupport::TempDir dir;
    const fs::path data = dir / "data";
    const std::string script = std::string(QUILBY_SOURCE_DIR) + "/examples/new-channel.input";
    ASSERT_EQ(
        testsupport::RunQuilby("--headless --simulate-phone --size 1080x1920 --fixed-step 0.02 --data-dir " +
                               data.string() + " --input " + script),
        0);

    const auto channels = ChannelsOfInstalledApps(data / "Channels");
    ASSERT_EQ(channels.size(), 1u);
    const nlohmann::json& channel = channels[0];
    EXPECT_EQ(channel["info"]["packageName"], "com.sample.browser");
    EXPECT_EQ(channel["gridNumber"], 0);
    EXPECT_EQ(channel["xPosition"], 1);
    EXPECT_EQ(channel["yPosition"], 3);
    // The prefix checks also cover a name that is absent: joined with an empty name, the path
    // would be the folder itself, and the exists checks would pass.
    const std::string icon = channel.value("IconAnimation", "");
    const std::string banner = channel.value("BannerAnimation", "");
    EXPECT_EQ(icon.rfind("icon_", 0), 0u) << icon;
    EXPECT_EQ(banner.rfind("banner_", 0), 0u) << banner;
    EXPECT_TRUE(fs::exists(data / "Animations" / "Icons" / icon)) << icon;
    EXPECT_TRUE(fs::exists(data / "Animations" / "Banners" / banner)) << banner;
}

}  // namespace
