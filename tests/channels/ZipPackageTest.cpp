/*
 * These tests pack folders into zip packages, read them back, and feed damaged, oversized and
 * misleading packages to the code that opens them. The fixture gives each test its own temporary
 * folder and a log capture, and many tests check a result twice: by the files left on disk and by
 * the lines logged. Packages are built by the test helpers rather than by the packer wherever the
 * packer would not produce the wanted contents. Tests that loop over cases clear the log and
 * remove the output folder as needed, so one case cannot satisfy the checks of the next.
 */
#include "channels/ZipPackage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "channels/ZipLimits.h"
#include "channels/ZipReader.h"
#include "engine/core/Log.h"
#include "support/TempDir.h"
#include "support/ZipFiles.h"

namespace {

namespace fs = std::filesystem;
using engine::LogCapture;
using engine::LogLevel;
using quilby::ZipLimits;
using quilby::ZipPackage;
using quilby::ZipReader;
using testsupport::ZipFiles;

// The tests compare this text byte for byte after unpacking. It is 64 bytes long, which keeps it
// well below the small size bounds used further down.
const std::string kAnimationJson = R"({"name":"Sunrise","type":1,"layers":[{"imageName":"layer.png"}]})";

// Walks the folder recursively and returns paths relative to it. Directories are listed as well as
// files, so a stray empty folder also shows up in a comparison. The set makes the result
// independent of the order in which the file system lists items. The folder must exist, because
// the iterator throws on a missing one.
std::set<std::string> FileNames(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& item : fs::recursive_directory_iterator(folder)) {
        names.insert(fs::relative(item.path(), folder).string());
    }
    return names;
}

// Counts the lines of exactly this level that contain the fragment. An empty fragment is found in
// every string, so passing "" counts all lines of the level.
int CountAtLevel(const LogCapture& log, LogLevel level, const std::string& fragment) {
    // One local holds the lines, so both iterators below come from the same container.
    const auto lines = log.Lines();
    return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const LogCapture::Line& line) {
        return line.level == level && line.text.find(fragment) != std::string::npos;
    }));
}

// GoogleTest builds a new fixture object for each test, so files and log lines are not shared
// between tests.
class ZipPackageTest : public ::testing::Test {
protected:
    // Creates the parent folders first, so tests can name nested files directly, and hands the
    // path back so that it can be stored in the same statement.
    fs::path Write(const fs::path& file, const std::string& bytes) const {
        fs::create_directories(file.parent_path());
        ZipFiles::WriteBytes(file, bytes);
        return file;
    }
    // The order of the entries matters to callers: some tests address an entry by its index, and
    // others expect the first match to win.
    fs::path Package(const std::string& name, const std::vector<ZipFiles::Entry>& entries) const {
        auto path = root_ / name;
        ZipFiles::Write(path, entries);
        return path;
    }

    testsupport::TempDir root_;
    LogCapture log_;
};

TEST_F(ZipPackageTest, PackedFolderUnpacksToTheSameBytesFromTopLevelDeflatedEntries) {
    const auto png = ZipFiles::ReadBytes(fs::path(QUILBY_SOURCE_DIR) / "docs/gallery.png");
    // Guards the comparison at the end: an empty or missing image would otherwise make it pass
    // without testing much.
    ASSERT_GT(png.size(), 1000u);
    const auto work = root_ / "Serialize/Sunrise";
    Write(work / "animation.json", kAnimationJson);
    Write(work / "layer.png", png);
    // Only files directly in the folder belong in the package, so this one must be absent from the
    // two records expected below.
    Write(work / "Nested/stray.txt", "not part of the package");
    const auto package = root_ / "banner_Sunrise_17.zip";

    ASSERT_TRUE(ZipPackage::PackFolder(work, package));

    // The records are read by the test helper and not by ZipPackage, so a mistake shared by
    // packing and unpacking cannot hide here.
    const auto records = ZipFiles::CentralDirectory(package);
    ASSERT_EQ(records.size(), 2u);
    for (const auto& record : records) {
        SCOPED_TRACE(record.name);
        EXPECT_TRUE(record.name == "animation.json" || record.name == "layer.png");
        EXPECT_EQ(record.method, ZIP_CM_DEFLATE);
        // Bits 1 and 2 tell the deflate level; libzip marks levels below 3 as "fast" (binary 10).
        EXPECT_EQ(record.flags & 0x6, 0x4);
    }
    const auto unpacked = root_ / "Deserialize/banner_Sunrise_17";
    ASSERT_TRUE(ZipPackage::UnzipFile(package, unpacked));
    EXPECT_EQ(FileNames(unpacked), (std::set<std::string>{"animation.json", "layer.png"}));
    EXPECT_EQ(ZipFiles::ReadBytes(unpacked / "animation.json"), kAnimationJson);
    EXPECT_EQ(ZipFiles::ReadBytes(unpacked / "layer.png"), png);
    // The target folder was new, so the ordinary path must have done the work without turning to
    // the fallback.
    EXPECT_EQ(log_.Count("IO Exception thrown!"), 0);
}

TEST_F(ZipPackageTest, RepackingReplacesThePackageAndLeavesNoTemporaryFile) {
    const auto work = root_ / "work";
    const auto package = root_ / "icon_Moon_5.zip";
    Write(work / "animation.json", "first");
    ASSERT_TRUE(ZipPackage::PackFolder(work, package));
    // The same file changes between the two packings, so reading "second" proves that the existing
    // package was replaced.
    Write(work / "animation.json", "second");

    ASSERT_TRUE(ZipPackage::PackFolder(work, package));

    EXPECT_EQ(ZipPackage::ReadEntry(package, "animation.json"), "second");
    // The temporary file carries the package's full name with .tmp added, in the same folder.
    EXPECT_FALSE(fs::exists(root_ / "icon_Moon_5.zip.tmp"));
}

TEST_F(ZipPackageTest, FailedPackingLeavesThePreviousPackageIntact) {
    const auto work = root_ / "work";
    const auto package = root_ / "icon_Moon_5.zip";
    Write(work / "animation.json", "kept");
    ASSERT_TRUE(ZipPackage::PackFolder(work, package));
    const auto before = ZipFiles::ReadBytes(package);
    // The contents change before the failing attempt, so a package that was overwritten anyway
    // would differ from the saved bytes.
    Write(work / "animation.json", "lost");
    // A folder with something in it takes the temporary file's name. It can neither be opened as a
    // file nor removed by a plain delete, which makes the packing fail before the finished package
    // is touched.
    fs::create_directories(root_ / "icon_Moon_5.zip.tmp/blocker");

    EXPECT_FALSE(ZipPackage::PackFolder(work, package));

    EXPECT_GE(CountAtLevel(log_, LogLevel::Error, "icon_Moon_5.zip"), 1);
    EXPECT_EQ(ZipFiles::ReadBytes(package), before);
    EXPECT_EQ(ZipPackage::ReadEntry(package, "animation.json"), "kept");
}

TEST_F(ZipPackageTest, FoldersThatCannotBecomeAPackageFailWithoutTouchingTheDestination) {
    // The destination only needs recognisable bytes to compare afterwards; it does not have to be
    // a real package.
    const auto package = Write(root_ / "banner_Old_1.zip", "previous package bytes");
    const auto empty = root_ / "empty";
    fs::create_directories(empty);
    const auto badName = root_ / "badName";
    Write(badName / "animation.json", kAnimationJson);
    // The file name holds one literal backslash, which is an ordinary character in names on POSIX
    // systems. One such name fails the whole folder, although animation.json beside it is fine.
    Write(badName / "layer\\2.png", "a name reading would skip");

    // The three folders fail for different reasons: nothing to pack, a name that is not allowed,
    // and no folder at all.
    for (const auto& folder : {empty, badName, root_ / "missing"}) {
        SCOPED_TRACE(folder.string());
        log_.Clear();
        EXPECT_FALSE(ZipPackage::PackFolder(folder, package));
        EXPECT_GE(CountAtLevel(log_, LogLevel::Error, folder.string()), 1);
        EXPECT_EQ(ZipFiles::ReadBytes(package), "previous package bytes");
    }
}

TEST_F(ZipPackageTest, UnpackingOverExistingFilesReplacesThemThroughTheFallback) {
    const auto package =
        Package("banner_Sea_3.zip", {{"animation.json", kAnimationJson}, {"audio.wav", "RIFF new"}});
    const auto folder = root_ / "Deserialize/banner_Sea_3";
    // The old file has 36 bytes and the new one 8, so writing over it without truncating would
    // leave old bytes at the end.
    Write(folder / "audio.wav", "RIFF old and longer than the new one");

    ASSERT_TRUE(ZipPackage::UnzipFile(package, folder));

    // The message is expected once for the whole call, even though the package has two entries and
    // only one of them was in the way.
    EXPECT_EQ(log_.Count("IO Exception thrown! Using fallback method"), 1);
    EXPECT_EQ(ZipFiles::ReadBytes(folder / "audio.wav"), "RIFF new");
    EXPECT_EQ(ZipFiles::ReadBytes(folder / "animation.json"), kAnimationJson);
}

TEST_F(ZipPackageTest, UnzipEntryReplacesAFileAndRefusesAnEscapingName) {
    const auto package = Package("p.zip", {{"animation.json", "new"}, {"../animation.json", "escaped"}});
    const auto folder = root_ / "out";
    Write(folder / "animation.json", "old");
    // Opening succeeds although the second entry has an escaping name, so the refusal below
    // belongs to UnzipEntry.
    auto archive = ZipReader::Open(package, {});
    ASSERT_TRUE(archive);

    EXPECT_TRUE(ZipPackage::UnzipEntry(*archive, 0, folder));
    EXPECT_FALSE(ZipPackage::UnzipEntry(*archive, 1, folder));

    EXPECT_EQ(ZipFiles::ReadBytes(folder / "animation.json"), "new");
    // Joined to the folder "out", the name "../animation.json" would have landed here.
    EXPECT_FALSE(fs::exists(root_ / "animation.json"));
}

// Needs no fixture, because the check works on the name alone and touches no files.
TEST(ZipPackageNames, OnlyPlainFileNamesMayBeWritten) {
    struct Case {
        const char* name;
        bool safe;
    };
    // Two dots are harmless inside a longer name such as "layer..png" and refused only as the
    // whole name or beside a separator. Backslashes and drive colons are refused on every
    // platform, not just where they have a meaning.
    const Case cases[] = {
        {"animation.json", true},
        {"audio.ogg", true},
        {"layer 2.png", true},
        {"", false},
        {".", false},
        {"..", false},
        {"../x.png", false},
        {"a/../../x", false},
        {"/etc/passwd", false},
        {"sub/x.png", false},
        {"folder/", false},
        {"..\\x.png", false},
        {"a\\b.png", false},
        {"C:x.png", false},
        {"C:/x.png", false},
        {"layer..png", true},
        {"intro..final.png", true},
        {"..png", true},
        {"./x.png", false},
    };
    for (const auto& c : cases) {
        // The quotes make the empty name visible in a failure message.
        EXPECT_EQ(ZipPackage::IsSafeEntryName(c.name), c.safe) << '"' << c.name << '"';
    }
}

// Both unpacking paths must hold the same line against hostile and oversized packages.
using Unpack = std::function<bool(const fs::path&, const fs::path&, const ZipLimits&)>;

// Runs each test once for each unpacking function; the parameter is the function's name.
class ZipUnpackPathTest : public ZipPackageTest, public ::testing::WithParamInterface<const char*> {
protected:
    bool UnpackWith(const fs::path& package, const fs::path& folder, const ZipLimits& limits = {}) const {
        // The parameter is converted to a string because comparing two const char pointers would
        // compare addresses. Any value other than "UnzipFile" selects the fallback.
        if (std::string(GetParam()) == "UnzipFile") return ZipPackage::UnzipFile(package, folder, limits);
        return ZipPackage::FallbackUnzipAnimation(package, folder, limits);
    }
};

TEST_P(ZipUnpackPathTest, EntriesThatWouldLeaveTheFolderAreSkippedWithAWarning) {
    // The absolute path points into the test's own folder, so a file written there by mistake is
    // caught by the listing below and removed with the folder.
    const std::string absolute = (root_ / "absolute.txt").string();
    const std::vector<std::string> hostile = {"../escape.txt",   "sub/../../escape2.txt", absolute,
                                              "..\\back.txt",    "C:drive.txt",           "Folder/",
                                              "Folder/inner.txt"};
    std::vector<ZipFiles::Entry> entries = {{"animation.json", kAnimationJson}};
    for (const auto& name : hostile) entries.push_back({name, "hostile"});
    const auto package = Package("hostile.zip", entries);
    const auto folder = root_ / "Deserialize/hostile";

    // Bad names do not fail the package: the good entry is still unpacked and the call succeeds.
    ASSERT_TRUE(UnpackWith(package, folder));

    EXPECT_EQ(FileNames(folder), (std::set<std::string>{"animation.json"}));
    // The whole test folder is listed, since an escaping file lands outside the target:
    // "../escape.txt" would become Deserialize/escape.txt.
    EXPECT_EQ(FileNames(root_.Path()),
              (std::set<std::string>{"hostile.zip", "Deserialize", "Deserialize/hostile",
                                     "Deserialize/hostile/animation.json"}));
    for (const auto& name : hostile) {
        // The closing quote is part of the fragment, so "Folder/" does not also match the warning
        // for "Folder/inner.txt".
        EXPECT_EQ(CountAtLevel(log_, LogLevel::Warning, "\"" + name + "\" of package " + package.string()), 1)
            << name;
    }
}

TEST_P(ZipUnpackPathTest, PackagesPastTheBoundsAreRefusedAndLeaveNothing) {
    // At most 4 entries and 4096 bytes.
    const ZipLimits small{4, 4096};
    const std::string zeros(std::size_t{64} * 1024, '\0');
    // Each bound is met by its own check: the entry count, the sizes claimed, the bytes really inflated
    // against the entry's own claim.
    struct Case {
        const char* refusal;
        std::vector<ZipFiles::Entry> entries;
        bool lieAboutSize;
    };
    // Each case trips one bound only. Five entries of one byte are far below 4096 bytes. Two
    // entries pass the count, but 65536 zeros exceed the size. With the false claim the sizes add
    // up to 64 + 100 = 164 bytes, so the excess shows only while inflating.
    const std::vector<Case> cases = {
        {": 5 entries, more than 4", {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"d", "4"}, {"e", "5"}}, false},
        {": it unpacks to", {{"animation.json", kAnimationJson}, {"big.bin", zeros}}, false},
        {": entry \"big.bin\" inflates past the 100 bytes it claims",
         {{"animation.json", kAnimationJson}, {"big.bin", zeros}},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refusal);
        log_.Clear();
        const auto package = Package("bounded.zip", c.entries);
        // The claim is changed in the finished file, after the real data has been written.
        if (c.lieAboutSize) ZipFiles::ClaimSize(package, "big.bin", 100);
        const auto folder = root_ / "Deserialize/bounded";
        fs::remove_all(folder);

        EXPECT_FALSE(UnpackWith(package, folder, small));

        EXPECT_EQ(CountAtLevel(log_, LogLevel::Error, "Refused package " + package.string() + c.refusal), 1);
        // The folder itself may or may not have been created; what counts is that animation.json,
        // which comes first and is valid, does not remain.
        EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << "files left behind";
    }
}

TEST_P(ZipUnpackPathTest, DamagedOrMissingPackagesFailWithALoggedError) {
    const auto good =
        Package("good.zip", {{"animation.json", kAnimationJson}, {"big.bin", std::string(20000, 'x')}});
    const auto bytes = ZipFiles::ReadBytes(good);
    auto flipped = bytes;
    // A local header takes 30 bytes and the name "animation.json" 14 more, so without extra fields
    // the data starts at byte 44 and bytes 60 to 69 lie inside it. The directory at the end stays
    // whole, so the damage is in the contents.
    for (std::size_t at = 60; at < 70; ++at) flipped[at] = static_cast<char>(~flipped[at]);
    // An empty optional stands for a package that is not there at all. Cutting the file in half
    // loses the central directory, which a zip keeps at its end.
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"not a zip", std::string("{\"name\":\"just json\"}")},
        {"truncated", bytes.substr(0, bytes.size() / 2)},
        {"damaged data", flipped},
        {"missing", std::nullopt},
    };
    for (const auto& [what, content] : cases) {
        SCOPED_TRACE(what);
        log_.Clear();
        const auto package = root_ / "broken.zip";
        // All cases share one path, so the previous file has to go first; otherwise the "missing"
        // case would find it. Removing a file that does not exist is no error.
        fs::remove(package);
        if (content) Write(package, *content);
        const auto folder = root_ / "Deserialize/broken";
        fs::remove_all(folder);

        EXPECT_FALSE(UnpackWith(package, folder));

        EXPECT_GE(CountAtLevel(log_, LogLevel::Error, package.string()), 1);
        EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder)) << "files left behind";
    }
}

// The last argument turns the parameter into the test name's suffix, which may hold only letters,
// digits and underscores.
INSTANTIATE_TEST_SUITE_P(BothPaths, ZipUnpackPathTest,
                         ::testing::Values("UnzipFile", "FallbackUnzipAnimation"),
                         [](const auto& test) { return std::string(test.param); });

TEST_F(ZipPackageTest, ReadEntryFindsTheFirstEntryByItsExactLastSegment) {
    // The three entries separate the rules: case must match, folders before the last segment are
    // ignored, and the earlier of two matches wins even when the later one is the plainer name.
    const auto package = Package("icon_Star_9.zip", {{"Animation.json", "wrong case"},
                                                     {"old/animation.json", "first by segment"},
                                                     {"animation.json", "second"}});

    EXPECT_EQ(ZipPackage::ReadEntry(package, "animation.json"), "first by segment");
    EXPECT_EQ(FileNames(root_.Path()), std::set<std::string>{"icon_Star_9.zip"})
        << "read in memory, no scratch files";
}

TEST_F(ZipPackageTest, APackageWithoutOnlineInfoGivesNoEntryAndNoFailure) {
    const auto package = Package("banner_Local_2.zip", {{"animation.json", kAnimationJson}});

    // A missing entry is an ordinary answer and must stay quiet in the log, unlike a package that
    // cannot be read.
    EXPECT_EQ(ZipPackage::ReadEntry(package, "onlineinfo.json"), std::nullopt);

    EXPECT_EQ(CountAtLevel(log_, LogLevel::Error, ""), 0);
    EXPECT_EQ(CountAtLevel(log_, LogLevel::Warning, ""), 0);
}

TEST_F(ZipPackageTest, ReadEntryIsBoundedAndFailsOnBrokenPackages) {
    const auto bomb = Package("bomb.zip", {{"onlineinfo.json", std::string(std::size_t{64} * 1024, ' ')}});
    // The claim of 10 bytes fits the bound of 1024, so only inflating the 65536 real bytes can
    // reveal the excess.
    ZipFiles::ClaimSize(bomb, "onlineinfo.json", 10);
    const auto junk = Write(root_ / "junk.zip", "not a zip at all");

    EXPECT_EQ(ZipPackage::ReadEntry(bomb, "onlineinfo.json", ZipLimits{16, 1024}), std::nullopt);
    EXPECT_EQ(ZipPackage::ReadEntry(junk, "onlineinfo.json"), std::nullopt);

    EXPECT_EQ(CountAtLevel(log_, LogLevel::Error, "Refused package " + bomb.string()), 1);
    EXPECT_EQ(CountAtLevel(log_, LogLevel::Error, junk.string()), 1);
}

// An entry that claims fewer bytes than it holds gets no byte past its claim, whatever the package's
// bound, so a lying entry costs nothing at every start.
TEST_F(ZipPackageTest, AnEntryIsCutAtTheFirstBytePastTheSizeItClaims) {
    const auto package = Package("liar.zip", {{"animation.json", kAnimationJson},
                                              {"big.bin", std::string(std::size_t{256} * 1024, 'x')}});
    ZipFiles::ClaimSize(package, "big.bin", 1000);
    auto archive = ZipReader::Open(package, {});
    ASSERT_TRUE(archive);
    std::uint64_t delivered = 0;

    // The entry holds 262144 bytes and claims 1000. The callback must receive exactly 1000 before
    // the call fails, so callers may already have taken data when they see false.
    EXPECT_FALSE(archive->Inflate(1, [&](std::string_view chunk) {
        delivered += chunk.size();
        return true;
    }));

    EXPECT_EQ(delivered, 1000u);
    EXPECT_EQ(CountAtLevel(log_, LogLevel::Error, "inflates past the 1000 bytes it claims"), 1);
}

// Two entries of one name: one reader would take the first and another the last, so the package is
// refused wherever it is read.
TEST_F(ZipPackageTest, PackagesWithTwoEntriesOfOneNameAreRefused) {
    const auto package = Package(
        "twice.zip", {{"animation.json", kAnimationJson}, {"logo.png", "first"}, {"lo_o.png", "second"}});
    // The archive writer refuses a second name, so the second entry is renamed in the raw bytes.
    std::string bytes = ZipFiles::ReadBytes(package);
    // A zip stores each name in the local header and again in the central directory, so the loop
    // replaces every occurrence. Both names have 8 characters, which keeps all offsets valid, and
    // the loop ends because the replacement no longer matches the search.
    for (auto at = bytes.find("lo_o.png"); at != std::string::npos; at = bytes.find("lo_o.png"))
        bytes.replace(at, 8, "logo.png");
    ZipFiles::WriteBytes(package, bytes);
    const auto folder = root_ / "Deserialize/twice";

    EXPECT_FALSE(ZipReader::Open(package, {}).has_value());
    EXPECT_EQ(ZipPackage::ReadEntry(package, "logo.png"), std::nullopt);
    EXPECT_FALSE(ZipPackage::UnzipFile(package, folder));

    // One line for each of the three attempts above: opening, reading an entry and unpacking.
    EXPECT_EQ(CountAtLevel(log_, LogLevel::Error, "two entries are named \"logo.png\""), 3);
    EXPECT_TRUE(!fs::exists(folder) || fs::is_empty(folder));
}

}  // namespace
