/*
 * Installs the built program into a temporary prefix with cmake and checks that the copy works by
 * itself. The steps build on each other: the installed files must exist, then a run must succeed,
 * then the same run must fail once an installed layout is spoiled. Last, the build's own program
 * lists applications with the installed share folder among its data folders.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "support/DesktopFolders.h"
#include "support/QuilbyRun.h"
#include "support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// The installed program, run with no QUILBY_ASSETS, from outside the source tree.
int RunInstalled(const fs::path& prefix, const std::string& arguments) {
    // Starting in / keeps relative paths from reaching the source tree, and env -u drops a
    // QUILBY_ASSETS set by the caller. Either could hide a program that fails to find its
    // installed assets.
    const std::string command = "cd / && env -u QUILBY_ASSETS " + (prefix / "bin/quilby").string() + " " +
                                arguments + " > /dev/null 2>&1";
    const int status = std::system(command.c_str());
    // -1 stands for a program that did not exit normally, such as one ended by a signal, so it
    // matches neither expected code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(InstallTest, TheInstalledProgramFindsItsAssetsBesideItAndItsEntryIsListedWithItsIcon) {
    testsupport::DesktopFolders folders;
    const fs::path prefix = folders.Root() / "prefix";
    // The build folder is two levels above the binary, so moving the binary within the build
    // breaks this.
    const fs::path build = fs::path(QUILBY_BINARY).parent_path().parent_path();
    ASSERT_EQ(std::system(
                  ("cmake --install '" + build.string() + "' --prefix '" + prefix.string() + "' > /dev/null")
                      .c_str()),
              0);
    for (const char* installed :
         {"bin/quilby", "share/quilby/layouts/main.json", "share/quilby/lang/en.json",
          "share/applications/quilby.desktop", "share/icons/hicolor/256x256/apps/quilby.png"})
        EXPECT_TRUE(fs::exists(prefix / installed)) << installed;
    EXPECT_FALSE(fs::exists(prefix / "share/quilby/desktop"))
        << "the entry and icon go to the desktop's folders";

    const std::string run =
        "--headless --run-for 0.2 --fixed-step 0.05 --data-dir " + (folders.Root() / "data").string();
    EXPECT_EQ(RunInstalled(prefix, run), 0);
    // A broken layout in the installed copy breaks the run: the assets came from there, not the sources.
    testsupport::DesktopFolders::Write(prefix / "share/quilby/layouts/main.json", "{");
    EXPECT_EQ(RunInstalled(prefix, run), 1);

    // The desktop's hicolor theme index, with the installed share folder among the data folders.
    testsupport::DesktopFolders::Write(folders.DataDir(0) / "icons/hicolor/index.theme",
                                       "[Icon Theme]\nDirectories=256x256/apps\n[256x256/apps]\nSize=256\n");
    // The theme index and the icon lie in different data folders, so "icon" is printed only if the
    // theme is searched across both.
    const std::string dataDirs =
        "XDG_DATA_DIRS='" + folders.DataDir(0).string() + ":" + (prefix / "share").string() + "'";
    auto listed = testsupport::RunQuilbyCollected("--list-apps", folders.Environment() + dataDirs);
    EXPECT_EQ(listed.exitCode, 0);
    EXPECT_EQ(listed.output, "quilby.desktop\tQuilby\ticon\n");
}

}  // namespace
