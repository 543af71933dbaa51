#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "server/ServiceFixture.h"

namespace {

namespace fs = std::filesystem;

// The packages the launcher itself makes carry a background layer, a solid colour with no media of its
// own: the service takes them, as it takes the default channels' packages.
class ServiceLauncherPackageTest : public servicetest::ServiceFixture {};

TEST_F(ServiceLauncherPackageTest, APackageWithItsBackgroundLayerIsTaken) {
    const servicetest::Session author = Register("Painter");
    const fs::path defaults = fs::path(QUILBY_SOURCE_DIR) / "assets" / "defaults" / "Animations";
    const std::string icon =
        testsupport::ZipFiles::ReadBytes(defaults / "Icons" / "icon_games_1704103200105.zip");
    const std::string banner =
        testsupport::ZipFiles::ReadBytes(defaults / "Banners" / "banner_games_1704103200205.zip");
    ASSERT_FALSE(icon.empty());
    ASSERT_FALSE(banner.empty());
    const auto uploaded = Upload(author, icon, banner);
    EXPECT_EQ(servicetest::Status(uploaded), 200) << (uploaded ? uploaded->body : "no answer");
}

}  // namespace
