/*
 * Checks the default channels and animation packages that lie in the source tree. Channel files
 * are listed, read and written again, and the packages they name are then opened to check their
 * documents, media and effects. Most tests get their packages from the same helper, so a channel
 * that cannot be read drops out of it, and the tests of the channel files and of the package count
 * reveal that.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "animations/AnimationJson.h"
#include "animations/ChannelAnimation.h"
#include "app/PackageTools.h"
#include "channels/Channel.h"
#include "channels/ZipPackage.h"
#include "engine/core/MainThread.h"
#include "support/AnimationsEnvironment.h"

namespace {

using namespace quilby;
namespace fs = std::filesystem;

// The two folders below are built from this path. Within one source file globals are initialised
// in order, so it has to stay first.
const fs::path kDefaults = fs::path(QUILBY_SOURCE_DIR) / "assets" / "defaults";
const fs::path kIcons = kDefaults / "Animations" / "Icons";
const fs::path kBanners = kDefaults / "Animations" / "Banners";

std::string ReadText(const fs::path& path) {
    // Binary mode keeps line ends as stored, which the byte-for-byte comparisons need. A file that
    // cannot be opened gives empty text, which Deserialize refuses.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<fs::path> ChannelFiles() {
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(kDefaults / "Channels")) {
        if (entry.path().extension() == ".json") files.push_back(entry.path());
    }
    // Directory order is unspecified. Sorting makes the tests walk the files in the same order on
    // each machine.
    std::sort(files.begin(), files.end());
    return files;
}

// The packages the channel files name, with the kind each must be.
std::vector<std::pair<fs::path, CHANNELTYPE>> NamedPackages() {
    std::vector<std::pair<fs::path, CHANNELTYPE>> packages;
    for (const auto& file : ChannelFiles()) {
        const auto channel = Channel::Deserialize(ReadText(file));
        // An unreadable channel is passed over here, so callers that need completeness must check
        // the count.
        if (!channel) continue;
        if (auto icon = channel->IconAnimation()) packages.emplace_back(kIcons / *icon, CHANNELTYPE::ICON);
        if (auto banner = channel->BannerAnimation())
            packages.emplace_back(kBanners / *banner, CHANNELTYPE::BANNER);
    }
    return packages;
}

// The documents were written in UTC on a 1080 x 1920 screen, so reading one back and writing it again
// gives the stored text unchanged.
class DefaultChannelsTest : public testing::Test {
protected:
    // Binding lets an icon in a channel file decode on this thread, and the destructor drops
    // whatever is still queued before the next test.
    DefaultChannelsTest() { engine::MainThread::Bind(); }
    ~DefaultChannelsTest() override { engine::MainThread::DiscardPending(); }

    testsupport::ScopedTimeZone zone_{"UTC0"};
    testsupport::ScopedScreenSize screen_{1080, 1920};
};

TEST_F(DefaultChannelsTest, OneChannelPerSpecialTargetOnDistinctCellsOfTheFirstPage) {
    const std::set<std::string> targets = {"quilby.market",  "quilby.contacts", "quilby.messaging",
                                           "quilby.gallery", "quilby.settings", "quilby.youtube",
                                           "quilby.disc"};
    std::set<std::string> found;
    std::set<int> cells;
    for (const auto& file : ChannelFiles()) {
        const std::string text = ReadText(file);
        const auto channel = Channel::Deserialize(text);
        ASSERT_TRUE(channel) << file;
        // The stored text must be exactly what Serialize writes: even a line end after the last
        // brace would fail.
        EXPECT_EQ(channel->Serialize(), text) << file;
        EXPECT_EQ(channel->GetFileName(), file.filename().string());
        EXPECT_FALSE(channel->info->name.empty()) << file;
        EXPECT_EQ(channel->gridNumber, 0) << file;
        // A page has two columns. A column outside them would also blur the check for distinct
        // cells, since column 2 of row 0 gets the same index as column 0 of row 1.
        EXPECT_TRUE(channel->xPosition == 0 || channel->xPosition == 1) << file;
        EXPECT_GE(channel->yPosition, 0) << file;
        // Inserting reports false for an index that is already there, which means two channels on
        // one cell. The index leaves out the page, so this works because the page was checked to
        // be 0.
        EXPECT_TRUE(cells.insert(channel->CellIndex()).second) << file;
        EXPECT_TRUE(channel->IconAnimation() && channel->BannerAnimation()) << file;
        found.insert(channel->info->packageName);
    }
    EXPECT_EQ(found, targets);
}

TEST_F(DefaultChannelsTest, EveryNamedPackageLiesInTheFolderItsNameSelects) {
    const auto packages = NamedPackages();
    // Seven channels with an icon and a banner each make 14. This also rules out a second channel
    // for one target, which the set of names in the test above would hide.
    ASSERT_EQ(packages.size(), 14u);
    for (const auto& [path, type] : packages) {
        EXPECT_TRUE(fs::is_regular_file(path)) << path;
        const std::string prefix = type == CHANNELTYPE::ICON ? "icon_" : "banner_";
        // Searching backwards from position 0 can match at the very start alone, so this is a test
        // for the prefix.
        EXPECT_EQ(path.filename().string().rfind(prefix, 0), 0u) << path;
    }
}

TEST_F(DefaultChannelsTest, EveryPackageHoldsItsDocumentAndEveryLayersMedia) {
    for (const auto& [path, type] : NamedPackages()) {
        const auto json = ZipPackage::ReadEntry(path, "animation.json");
        ASSERT_TRUE(json) << path;
        const auto document = DeserializeChannelAnimation(*json);
        ASSERT_TRUE(document) << path;
        // The writer must give back the stored document exactly, which depends on the time zone
        // and screen size the fixture sets.
        EXPECT_EQ(SerializeChannelAnimation(*document), *json) << path;
        EXPECT_EQ(document->type, type) << path;
        // The name worked out from the document has to match the file, or a package saved again
        // would land under another name than the one its channel holds.
        EXPECT_EQ(document->GetCurrentFileName(), path.filename().string());
        EXPECT_GE(document->images.size(), 4u) << path;

        std::size_t effects = 0;
        for (const auto& image : document->images) {
            // The name is optional and is used as the archive entry just below, so a layer without
            // one has to end the test here.
            ASSERT_TRUE(image->imageName) << path;
            const auto media = ZipPackage::ReadEntry(path, *image->imageName);
            ASSERT_TRUE(media) << path << " " << *image->imageName;
            EXPECT_FALSE(media->empty());
            // The flag and the file extension are stored separately and must agree. The comparison
            // is case-sensitive.
            EXPECT_EQ(image->isGif, image->imageName->ends_with(".gif")) << *image->imageName;
            EXPECT_FALSE(image->isIcon || image->isVideo);
            // Effects are summed over the layers, so a single layer may have none as long as the
            // package reaches six.
            effects += image->animationList.size();
        }
        EXPECT_GE(effects, 6u) << path;
        if (type == CHANNELTYPE::BANNER) {
            EXPECT_TRUE(ZipPackage::ReadEntry(path, "audio.ogg")) << path;
        }
    }
}

// Every layer's media decodes, every effect runs while its layer is shown (scrolls included) and every
// fade-in rises from transparent.
TEST_F(DefaultChannelsTest, EveryPackageInspectsWithoutProblems) {
    for (const auto& [path, type] : NamedPackages()) {
        std::ostringstream out;
        std::ostringstream err;
        // Both the return value and the printed report are checked, and the report is shown on
        // failure because it names the layer at fault.
        EXPECT_EQ(PackageTools::Inspect(path, out, err), 0) << out.str() << err.str();
        EXPECT_NE(out.str().find("Problems: none"), std::string::npos) << out.str();
    }
}

TEST_F(DefaultChannelsTest, SomeLayersAreGifs) {
    int gifs = 0;
    for (const auto& [path, type] : NamedPackages()) {
        const auto document =
            DeserializeChannelAnimation(ZipPackage::ReadEntry(path, "animation.json").value_or(""));
        ASSERT_TRUE(document) << path;
        for (const auto& image : document->images) gifs += image->isGif ? 1 : 0;
    }
    // Without a single GIF, the check above that flag and extension agree would never see the true
    // case.
    EXPECT_GT(gifs, 0);
}

}  // namespace
