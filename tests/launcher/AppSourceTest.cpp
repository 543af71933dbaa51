/*
 * Checks in which order AppSource::Choose weighs a requested source, the headless and development
 * flags and the desktop entries found.
 */
#include <gtest/gtest.h>

#include <optional>

#include "engine/core/Log.h"
#include "launcher/AppSource.h"
#include "support/DesktopFolders.h"

namespace {

TEST(AppSourceTest, AWindowedRunTakesTheInstalledApplicationsWhenAnyAreFoundAndHeadlessRunsTheSamples) {
    using Kind = quilby::AppSource::Kind;
    testsupport::DesktopFolders folders;
    engine::LogCapture log;
    EXPECT_EQ(quilby::AppSource::Choose(std::nullopt, false, false), Kind::Sample) << "no entries";
    EXPECT_TRUE(log.Contains("No desktop entries of applications were found: showing the sample apps"));
    // From here on an entry exists, so a later Sample result comes from a flag or a request, not
    // from an empty desktop.
    testsupport::DesktopFolders::WriteEntry(folders.DataDir(1), "one.desktop", "Name=One\nExec=one");
    EXPECT_EQ(quilby::AppSource::Choose(std::nullopt, false, false), Kind::System);
    EXPECT_EQ(quilby::AppSource::Choose(std::nullopt, true, false), Kind::Sample) << "headless";
    EXPECT_EQ(quilby::AppSource::Choose(std::nullopt, false, true), Kind::Sample) << "development";
    // A request beats the headless flag, which alone gave Sample above.
    EXPECT_EQ(quilby::AppSource::Choose(Kind::System, true, false), Kind::System) << "asked for";
    EXPECT_EQ(quilby::AppSource::Choose(Kind::Sample, false, false), Kind::Sample);
}

}  // namespace
