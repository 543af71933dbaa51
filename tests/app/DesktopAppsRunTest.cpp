/*
 * Runs the quilby program as a separate process against made-up application folders and checks
 * what it prints, how it exits and what it starts. The tests that need applications fill a
 * DesktopFolders tree first and hand its Environment() to the run, so the entries must be written
 * before the program starts. The listing and option tests judge the collected output and exit
 * code. The last test plays a timed input script and finds its proof in a file left by the started
 * application and in the run's log.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "support/DesktopFolders.h"
#include "support/QuilbyRun.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DesktopFolders;
using testsupport::RunQuilbyCollected;

std::string ReadAll(const fs::path& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(DesktopAppsRunTest, ListAppsPrintsIdNameAndWhetherAnIconWasFound) {
    DesktopFolders folders;
    // The icon theme lives in another data folder than the entries, so finding an icon means
    // searching across both. The index must name scalable/apps for files.svg to count;
    // quilby-test-none has no file anywhere here and gives "no icon".
    DesktopFolders::Write(folders.DataDir(1) / "icons/hicolor/index.theme",
                          "[Icon Theme]\nDirectories=scalable/apps\n[scalable/apps]\nSize=64\nType=Scalable\n"
                          "MinSize=8\nMaxSize=512\n");
    DesktopFolders::Write(folders.DataDir(1) / "icons/hicolor/scalable/apps/files.svg", "<svg/>");
    DesktopFolders::WriteEntry(folders.DataDir(0), "files.desktop",
                               "Name=Files\nName[es]=Archivos\nExec=files\nIcon=files");
    // The subfolder becomes part of the id: kde/term.desktop is expected as kde-term.desktop.
    DesktopFolders::WriteEntry(folders.DataDir(0), "kde/term.desktop",
                               "Name=Term\nExec=term\nIcon=quilby-test-none");
    DesktopFolders::WriteEntry(folders.DataDir(0), "helper.desktop",
                               "Name=Helper\nExec=helper\nNoDisplay=true");
    // The first three variables outrank LANG, so they are emptied to keep the caller's own locale
    // out. es_ES then picks Name[es], turning Files into Archivos, while Term has no translation
    // and keeps its plain Name.
    const std::string spanish = folders.Environment() + "LANGUAGE= LC_ALL= LC_MESSAGES= LANG=es_ES.UTF-8";

    auto listed = RunQuilbyCollected("--list-apps", spanish);
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.output, "files.desktop\tArchivos\ticon\nkde-term.desktop\tTerm\tno icon\n");

    fs::remove_all(folders.DataDir(0) / "applications");
    auto none = RunQuilbyCollected("--list-apps", spanish);
    EXPECT_EQ(none.exitCode, 0) << "none found is no failure";
    EXPECT_EQ(none.output, "");
}

TEST(DesktopAppsRunTest, TheAppsOptionTakesOnlySampleOrSystemAndNotWithSampleOnlyRuns) {
    for (const char* wrong :
         {"--apps", "--apps phone", "--apps system --development", "--apps system --simulate-phone"}) {
        auto run = RunQuilbyCollected(std::string("--headless --run-for 0.1 ") + wrong);
        EXPECT_EQ(run.exitCode, 2) << wrong;
        EXPECT_NE(run.output.find("usage: quilby"), std::string::npos) << wrong;
    }
}

// The new-channel example's steps with the computer's applications, then the new channel opened and
// started from its banner.
constexpr const char* kNewChannelThenStart =
    "2.0 tap 540 1200\n9.0 tap 540 1216\n10.0 down 798 1394\n10.8 up 798 1394\n11.5 tap 334 1068\n"
    "13.2 tap 540 345\n14.0 tap 540 1068\n14.8 tap 540 345\n15.6 tap 540 1068\n16.4 tap 540 345\n"
    "17.2 tap 540 1068\n"
    // The settings fade back to the grid; then the new channel's tile, and its banner's Start.
    "21.0 tap 798 1394\n22.0 tap 790 1770\n";

TEST(DesktopAppsRunTest, AChannelOfAnInstalledApplicationStartsItFromItsBanner) {
    DesktopFolders folders;
    const fs::path out = folders.Root() / "started.txt";
    const fs::path writer = DesktopFolders::WriteArgumentWriter(folders.Root() / "bin/writer", out);
    DesktopFolders::WriteEntry(folders.DataDir(0), "writer.desktop",
                               "Name=Writer\nExec=" + writer.string() + " \"from the banner\"");
    const fs::path script = DesktopFolders::Write(folders.Root() / "start.input", kNewChannelThenStart);
    const fs::path log = folders.Root() / "run.log";

    auto run = RunQuilbyCollected(
        "--headless --apps system --size 540x960 --fixed-step 0.05 --run-for 23.5 "
        "--data-dir " +
            (folders.Root() / "data").string() + " --input " + script.string() + " --log " + log.string(),
        folders.Environment());
    ASSERT_EQ(run.exitCode, 0) << run.output;
    // The application runs on its own and may write its file after quilby has exited. The wait
    // ends as soon as the file exists, or after 300 x 10 ms, three seconds.
    for (int i = 0; i < 300 && !fs::exists(out); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(fs::exists(out)) << ReadAll(log);
    // The quoted argument holds spaces; it must arrive as one argument, not as three.
    EXPECT_EQ(DesktopFolders::Lines(out).back(), "from the banner");
    const std::string text = ReadAll(log);
    EXPECT_NE(text.find("Started writer.desktop"), std::string::npos) << text;
    EXPECT_EQ(text.find("[E]"), std::string::npos) << text;
}

}  // namespace
