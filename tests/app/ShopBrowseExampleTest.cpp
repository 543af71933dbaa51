/*
 * Runs the launcher on the shop-browse example against a local service that the test has filled,
 * then judges the run only by what it leaves behind. Uploads and downloads go to the service
 * before the launcher starts, because the script needs its results waiting. Afterwards the
 * screenshots, the installed banner package and the service's request log are read from disk.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "engine/media/Texture.h"
#include "server/ServiceFixture.h"
#include "support/QuilbyRun.h"

namespace {

namespace fs = std::filesystem;
using quilby::CHANNELTYPE;

// Two approved "Sunny" animations with both parts, put on the service through its HTTP interface; the
// script runs as its header gives it, in a folder of its own, where it leaves its screenshots.
class ShopBrowseExampleTest : public servicetest::ServiceFixture {
protected:
    // Returns the new animation's id, or an empty string when the answer carries none. A status
    // other than 200 is recorded as a failure, but the caller runs on.
    std::string UploadSunny(const servicetest::Session& author, const std::string& name) {
        httplib::MultipartFormDataItems form = {
            {"Name", name, "", ""},
            {"Description", "Bright", "", ""},
            {"IconFile", servicetest::PackageBytes(dir_, {.type = CHANNELTYPE::ICON}), "i.zip",
             "application/zip"},
            {"IconThumbnail", servicetest::kPng, "i.png", "image/png"},
            {"BannerFile", servicetest::PackageBytes(dir_, {.type = CHANNELTYPE::BANNER}), "b.zip",
             "application/zip"},
            {"BannerThumbnail", servicetest::kPng, "b.png", "image/png"}};
        const auto result = client_.Post("/animations/create", author.Headers(), form);
        EXPECT_EQ(servicetest::Status(result), 200);
        return servicetest::Body(result).value("animationId", "");
    }
};

TEST_F(ShopBrowseExampleTest, TheScriptSavesEveryStepAndInstallsTheFirstResult) {
    const servicetest::Session author = Register("Whiskers");
    SetRank(author, "VERIFIED");
    const std::string first = UploadSunny(author, "Sunny One");
    UploadSunny(author, "Sunny Two");
    // Three downloads against none give the popularity order a definite first result, so the
    // package expected below can be named by this id.
    for (int i = 0; i < 3; ++i) client_.Post("/animations/increasedownload/anon/" + first);

    const fs::path shots = dir_ / "shots";
    fs::create_directories(shots);
    const fs::path data = dir_ / "launcher";
    const std::string url = "http://127.0.0.1:" + std::to_string(service_.Port());
    // The working folder is the one for the screenshots, so the script is named by its path under
    // the source directory.
    ASSERT_EQ(
        testsupport::RunQuilbyIn(shots.string(), "--headless --size 540x960 --fixed-step 0.02 --service " +
                                                     url + " --data-dir " + data.string() + " --input " +
                                                     QUILBY_SOURCE_DIR + "/examples/shop-browse.input"),
        0);
    for (const char* step :
         {"shop-browse", "shop-filters", "shop-browse-filtered", "shop-results-loading", "shop-results",
          "shop-animation", "shop-preview-banner", "shop-installed", "shop-installed-banner"}) {
        const auto picture = engine::Texture::Load(shots / (std::string(step) + ".png"));
        ASSERT_TRUE(picture) << step;
        EXPECT_EQ(picture->Width(), 540) << step;
    }
    EXPECT_TRUE(fs::exists(data / "Animations" / "Banners" / ("banner_" + first + ".zip")));
    const std::string searched =
        "GET /animations/search/sort=popular&search=Sunny&staticFilter=1&iconFilter=1&videoFilter=0/1";
    bool found = false;
    std::ifstream requests(Data() / "requests.log");
    // A match is kept while the later lines are read. Whole lines are compared, so the order of
    // the query's parameters counts too.
    for (std::string line; std::getline(requests, line);) found |= line == searched;
    EXPECT_TRUE(found) << "the search with its text and filters";
}

}  // namespace
