/*
 * Starts real programs from desktop entries and checks what reached them. The programs are small
 * scripts that write their arguments or surroundings to a file in the test's own folder; the test
 * waits for that file, reads it and then reaps the child. Failed starts are judged by the return
 * value, the running list and the error lines collected by the fixture. The last test starts
 * nothing and checks how a default application is chosen.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/desktop/DesktopApplications.h"
#include "support/DesktopFolders.h"

namespace {

namespace fs = std::filesystem;
using testsupport::DesktopFolders;

// Real programs run, so the test waits on the clock for them, briefly.
bool WaitFor(const std::function<bool()>& done) {
    for (int i = 0; i < 500 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return done();
}

// Reap is called again on every poll, since a child that is still running can't be collected yet.
// The wait's result is dropped, so a test that cares checks the running list itself.
void ReapAll(engine::DesktopApplications& applications) {
    WaitFor([&] {
        applications.Reap();
        return applications.Processes().Running().empty();
    });
}

class DesktopStartTest : public ::testing::Test {
protected:
    DesktopStartTest() {
        // Keeps Error lines only, in the order they were logged. The callback captures this, so
        // the destructor has to remove the sink before the members go away.
        sink_ = engine::Log::AddSink([this](engine::LogLevel level, std::string_view line) {
            if (level == engine::LogLevel::Error) errors_.emplace_back(line);
        });
    }
    ~DesktopStartTest() override { engine::Log::RemoveSink(sink_); }

    // The file the argument writer fills; its absence shows that the writer hasn't run.
    fs::path Out() const { return folders_.Root() / "arguments.txt"; }
    // The argument writer, in a folder whose name holds a space.
    fs::path Writer() const {
        return DesktopFolders::WriteArgumentWriter(folders_.Root() / "my bin/write args", Out());
    }

    DesktopFolders folders_;
    std::vector<std::string> errors_;
    int sink_ = 0;
};

TEST_F(DesktopStartTest, QuotedArgumentsReachTheProgramWholeInItsFolderAndItIsReaped) {
    const fs::path work = folders_.Root() / "work";
    fs::create_directories(work);
    // As written in the file: the string escape "\\\\" is one backslash once quoting is undone.
    DesktopFolders::WriteEntry(folders_.DataDir(0), "writer.desktop",
                               "Name=Writer\nName[es]=Escritor\nIcon=writer-icon\nPath=" + work.string() +
                                   "\nExec=\"" + Writer().string() +
                                   R"(" "two words" "say \"hi\"" "back\\\\slash" %U --name=%c %i %%done)");
    engine::DesktopApplications applications;
    applications.SetLocale("es_ES");
    applications.Refresh();
    ASSERT_TRUE(applications.Start("writer.desktop"));
    ASSERT_EQ(applications.Processes().Running().size(), 1u);
    const pid_t pid = applications.Processes().Running().front();

    // Start returns once the program is launched, not once it has finished, so the output file has
    // to be waited for.
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Out()); }));
    // The first line is the folder the program ran in, taken from the entry's Path key; the
    // arguments follow, one on each line.
    EXPECT_EQ(DesktopFolders::Lines(Out()),
              (std::vector<std::string>{work.string(), "two words", "say \"hi\"", "back\\slash",
                                        "--name=Escritor", "--icon", "writer-icon", "%done"}));
    ReapAll(applications);
    EXPECT_TRUE(applications.Processes().Running().empty());
    // Signal 0 only asks whether the process exists. An unreaped zombie would still answer, so
    // ESRCH proves that it was collected.
    EXPECT_EQ(kill(pid, 0), -1) << "reaped: no zombie is left";
    EXPECT_EQ(errno, ESRCH);
    EXPECT_TRUE(errors_.empty());
}

TEST_F(DesktopStartTest, TheProgramRunsInASessionOfItsOwnReadingNothingAndHoldingNoneOfTheLaunchersFiles) {
    // A file the launcher holds open, inheritable, at a number of its own.
    constexpr int kLaunchersFile = 57;
    const int opened = open(Out().c_str(), O_WRONLY | O_CREAT, 0600);
    ASSERT_GE(opened, 0);
    // A descriptor made by dup2 has no close-on-exec flag, so it would reach the program unless
    // the launcher closes it.
    ASSERT_EQ(dup2(opened, kLaunchersFile), kLaunchersFile);
    close(opened);
    const fs::path report = folders_.Root() / "report.txt";
    // The script reports its standard input, its session and its open descriptors. Field 6 of
    // /proc/PID/stat is the session id, and cutting on spaces works because the script's name has
    // none. It writes to a temporary name and renames it at the end, so the test never reads a
    // half-written report.
    const std::string text =
        "#!/bin/sh\n{\n  echo \"stdin $(readlink /proc/$$/fd/0)\"\n"
        "  echo \"session $(cut -d' ' -f6 /proc/$$/stat) of $$\"\n"
        "  for f in /proc/$$/fd/*; do echo \"fd ${f##*/}\"; done\n} > '" +
        report.string() + ".tmp'\nmv '" + report.string() + ".tmp' '" + report.string() + "'\n";
    const fs::path script = DesktopFolders::Write(folders_.Root() / "report", text);
    chmod(script.c_str(), 0755);
    DesktopFolders::WriteEntry(folders_.DataDir(0), "report.desktop", "Name=Report\nExec=" + script.string());
    engine::DesktopApplications applications;
    applications.Refresh();
    const bool started = applications.Start("report.desktop");
    // Closed before the assertion on the result, so a failed start doesn't leave the descriptor
    // open for later tests.
    close(kLaunchersFile);
    ASSERT_TRUE(started);
    const pid_t pid = applications.Processes().Running().front();
    ASSERT_TRUE(WaitFor([&] { return fs::exists(report); }));
    const auto lines = DesktopFolders::Lines(report);
    ASSERT_GE(lines.size(), 3u);
    EXPECT_EQ(lines[0], "stdin /dev/null");
    // A session leader's session id equals its own process id, so seeing the child's pid twice
    // proves a new session.
    EXPECT_EQ(lines[1], "session " + std::to_string(pid) + " of " + std::to_string(pid)) << "its own session";
    // Standard error is still there, which also shows that the descriptor listing worked before
    // the next check relies on a missing number.
    EXPECT_NE(std::find(lines.begin(), lines.end(), "fd 2"), lines.end());
    EXPECT_EQ(std::find(lines.begin(), lines.end(), "fd " + std::to_string(kLaunchersFile)), lines.end());
    ReapAll(applications);
}

TEST_F(DesktopStartTest, ATerminalApplicationRunsThroughAStandInTerminalEmulator) {
    // The machine has no terminal emulator; a writer of its own name stands in for one on the PATH.
    const fs::path terminals = folders_.Root() / "terminals";
    DesktopFolders::WriteArgumentWriter(terminals / "x-terminal-emulator", Out());
    setenv("PATH", (terminals.string() + ":" + std::getenv("PATH")).c_str(), 1);
    DesktopFolders::WriteEntry(folders_.DataDir(0), "top.desktop", "Name=Top\nExec=top -d 1\nTerminal=true");
    engine::DesktopApplications applications;
    applications.Refresh();
    ASSERT_TRUE(applications.Start("top.desktop"));
    ASSERT_TRUE(WaitFor([&] { return fs::exists(Out()); }));
    const auto lines = DesktopFolders::Lines(Out());
    // Skips the first line, the working folder, and compares the rest: the emulator gets -e and
    // then the entry's own command, already split into words.
    EXPECT_EQ(std::vector<std::string>(lines.begin() + 1, lines.end()),
              (std::vector<std::string>{"-e", "top", "-d", "1"}));
    ReapAll(applications);
}

TEST_F(DesktopStartTest, AStartThatCannotHappenIsLoggedAsAnErrorAndStartsNothing) {
    DesktopFolders::WriteEntry(folders_.DataDir(0), "gone.desktop",
                               "Name=Gone\nExec=quilby-test-no-such-program");
    // The program itself is fine here, so the missing Path folder is the only thing that can stop
    // it.
    DesktopFolders::WriteEntry(
        folders_.DataDir(0), "nofolder.desktop",
        "Name=NoFolder\nExec=\"" + Writer().string() + "\"\nPath=" + (folders_.Root() / "missing").string());
    engine::DesktopApplications applications;
    applications.Refresh();
    // A program that can't be executed already makes Start return false, so the caller learns of
    // it at once and not from a child that ends early.
    EXPECT_FALSE(applications.Start("gone.desktop"));
    EXPECT_FALSE(applications.Start("nofolder.desktop"));
    EXPECT_FALSE(applications.Start("unknown.desktop"));
    EXPECT_TRUE(applications.Processes().Running().empty());
    // One error for each failed start, in the order of the calls, which the indexes below rely on.
    ASSERT_EQ(errors_.size(), 3u);
    EXPECT_EQ(
        errors_[0],
        "Desktop entry gone.desktop not started: quilby-test-no-such-program: No such file or directory");
    EXPECT_NE(errors_[1].find("Desktop entry nofolder.desktop not started: "), std::string::npos);
    EXPECT_EQ(errors_[2], "Desktop entry unknown.desktop not started: no such application");
    EXPECT_FALSE(fs::exists(Out()));
}

TEST_F(DesktopStartTest, TheDefaultOfAKindIsTheMimeDefaultElseTheFirstInItsCategories) {
    const fs::path data = folders_.DataDir(0);
    DesktopFolders::WriteEntry(data, "a-viewer.desktop", "Name=Viewer\nExec=v\nCategories=Graphics;Viewer;");
    DesktopFolders::WriteEntry(data, "b-photos.desktop",
                               "Name=Photos\nExec=p\nCategories=Graphics;Photography;");
    DesktopFolders::WriteEntry(data, "c-helper.desktop", "Name=Helper\nExec=h\nNoDisplay=true");
    DesktopFolders::WriteEntry(data, "store.desktop",
                               "Name=Store\nExec=s\nCategories=System;PackageManager;");
    DesktopFolders::WriteEntry(data, "chat.desktop",
                               "Name=Chat\nExec=c\nCategories=Network;InstantMessaging;");
    DesktopFolders::WriteEntry(data, "player.desktop",
                               "Name=Player\nExec=m\nCategories=AudioVideo;Video;Player;");
    engine::DesktopApplications applications;
    applications.Refresh();
    auto defaultOf = [&](engine::DesktopAppKind kind) {
        const engine::DesktopApplication* chosen = applications.DefaultFor(kind);
        return chosen ? chosen->id : std::string("none");
    };
    // The viewer has the earlier id, yet Photography is tried as a category before Viewer.
    EXPECT_EQ(defaultOf(engine::DesktopAppKind::Gallery), "b-photos.desktop") << "Photography before Viewer";
    EXPECT_EQ(defaultOf(engine::DesktopAppKind::SoftwareCentre), "store.desktop");
    EXPECT_EQ(defaultOf(engine::DesktopAppKind::Messaging), "chat.desktop");
    EXPECT_EQ(defaultOf(engine::DesktopAppKind::Video), "player.desktop");
    EXPECT_EQ(defaultOf(engine::DesktopAppKind::ConsoleEmulator), "none");
    EXPECT_EQ(defaultOf(engine::DesktopAppKind::Contacts), "none");

    // A default that is not installed is passed over; a hidden helper may be one.
    DesktopFolders::Write(data / "applications/mimeapps.list",
                          "[Default Applications]\nimage/jpeg=gone.desktop;c-helper.desktop;\n");
    EXPECT_EQ(defaultOf(engine::DesktopAppKind::Gallery), "c-helper.desktop");
    // An added association is not a default, so b-photos gains nothing. The PNG default lies in
    // the user's own folder, yet the JPEG default from the data folder still wins: the kind of
    // file is decided before the folder.
    DesktopFolders::Write(folders_.ConfigHome() / "mimeapps.list",
                          "[Added Associations]\nimage/jpeg=b-photos.desktop\n"
                          "[Default Applications]\nimage/png=a-viewer.desktop\n");
    EXPECT_EQ(defaultOf(engine::DesktopAppKind::Gallery), "c-helper.desktop") << "JPEG's default comes first";
    DesktopFolders::Write(folders_.ConfigHome() / "gnome-mimeapps.list",
                          "[Default Applications]\nimage/jpeg=a-viewer.desktop\n");
    EXPECT_EQ(defaultOf(engine::DesktopAppKind::Gallery), "a-viewer.desktop")
        << "the desktop's own list first";
}

}  // namespace
