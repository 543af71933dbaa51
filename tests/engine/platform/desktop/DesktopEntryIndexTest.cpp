/*
 * Checks which desktop entries the index keeps, which it shows and when it wants reading again.
 * Each test writes entry files into data folders, calls Read and then queries by id or through the
 * full list. The results also depend on environment variables such as XDG_CURRENT_DESKTOP and
 * XDG_DATA_DIRS, which some tests change between reads. The last test leaves the index aside and
 * parses a single entry from text.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <thread>
#include <vector>

#include "engine/core/Log.h"
#include "engine/platform/desktop/DesktopEntry.h"
#include "engine/platform/desktop/DesktopEntryIndex.h"
#include "support/DesktopFolders.h"

namespace {

using engine::DesktopEntryIndex;
using testsupport::DesktopFolders;

// Sorts the ids so that the comparisons don't depend on the order in which the index lists its
// applications. Entries that are known but not shown are left out here, so tests look for those
// with Find.
std::vector<std::string> ShownIds(const DesktopEntryIndex& index) {
    std::vector<std::string> ids;
    for (const auto& application : index.All())
        if (application.shown) ids.push_back(application.id);
    std::sort(ids.begin(), ids.end());
    return ids;
}

TEST(DesktopEntryIndexTest, ShowsOnlyTheApplicationsTheirKeysAllowOnThisDesktop) {
    DesktopFolders folders;
    const auto data = folders.DataDir(0);
    DesktopFolders::WriteEntry(data, "plain.desktop", "Name=Plain\nExec=plain");
    DesktopFolders::WriteEntry(data, "hidden.desktop", "Name=Hidden\nExec=hidden\nHidden=true");
    DesktopFolders::WriteEntry(data, "nodisplay.desktop", "Name=Helper\nExec=helper\nNoDisplay=true");
    // One match in the list is enough: this entry is shown under GNOME in the first read and under
    // KDE in the second.
    DesktopFolders::WriteEntry(data, "onlygnome.desktop", "Name=G\nExec=g\nOnlyShowIn=KDE;GNOME;");
    DesktopFolders::WriteEntry(data, "onlykde.desktop", "Name=K\nExec=k\nOnlyShowIn=KDE;");
    DesktopFolders::WriteEntry(data, "notgnome.desktop", "Name=N\nExec=n\nNotShowIn=GNOME;");
    DesktopFolders::WriteEntry(data, "tryexec-missing.desktop",
                               "Name=T\nExec=t\nTryExec=/nowhere/quilby-no-such-program");
    // TryExec holds a bare program name here, so it has to be looked up on the PATH, while the
    // entry above gives an absolute path.
    DesktopFolders::WriteEntry(data, "tryexec-found.desktop", "Name=S\nExec=sh\nTryExec=sh");
    DesktopFolders::Write(data / "applications/link.desktop", "[Desktop Entry]\nType=Link\nName=L\nURL=x\n");
    // A sub-folder becomes part of the id, with the slash turned into a dash: kde/sub.desktop is
    // found as kde-sub.desktop.
    DesktopFolders::WriteEntry(data, "kde/sub.desktop", "Name=Sub\nExec=sub");
    // Valid content under a name that doesn't end in .desktop, so only the file name can keep it
    // out.
    DesktopFolders::Write(data / "applications/notes.txt",
                          "[Desktop Entry]\nType=Application\nName=X\nExec=x\n");

    DesktopEntryIndex index;
    index.Read();
    EXPECT_EQ(ShownIds(index), (std::vector<std::string>{"kde-sub.desktop", "onlygnome.desktop",
                                                         "plain.desktop", "tryexec-found.desktop"}));
    // NoDisplay and Hidden differ: the first keeps the entry with shown set to false, the second
    // makes Find return null, as a missing TryExec program does.
    ASSERT_NE(index.Find("nodisplay.desktop"), nullptr) << "left out of menus, still startable";
    EXPECT_FALSE(index.Find("nodisplay.desktop")->shown);
    EXPECT_EQ(index.Find("hidden.desktop"), nullptr) << "Hidden deletes the id";
    EXPECT_EQ(index.Find("tryexec-missing.desktop"), nullptr);

    // The variable is a colon-separated list, and KDE matches from second place. That lets in
    // onlykde, and notgnome too because GNOME is no longer named. The new value is seen after
    // another Read.
    setenv("XDG_CURRENT_DESKTOP", "X-Cinnamon:KDE", 1);
    index.Read();
    EXPECT_EQ(ShownIds(index),
              (std::vector<std::string>{"kde-sub.desktop", "notgnome.desktop", "onlygnome.desktop",
                                        "onlykde.desktop", "plain.desktop", "tryexec-found.desktop"}));
}

// The user's data folder comes first, then the data folders in their order. An id is settled by
// the first folder that has it, so a Hidden entry there also blocks working copies further down.
TEST(DesktopEntryIndexTest, TheEarliestFolderWinsAnIdEvenWhenItHidesIt) {
    DesktopFolders folders;
    DesktopFolders::WriteEntry(folders.DataHome(), "editor.desktop", "Name=Mine\nExec=editor --mine");
    DesktopFolders::WriteEntry(folders.DataDir(0), "editor.desktop", "Name=System\nExec=editor");
    DesktopFolders::WriteEntry(folders.DataDir(1), "editor.desktop", "Name=Older\nExec=editor");
    DesktopFolders::WriteEntry(folders.DataHome(), "player.desktop", "Name=Player\nExec=player\nHidden=true");
    DesktopFolders::WriteEntry(folders.DataDir(1), "player.desktop", "Name=Player\nExec=player");
    DesktopFolders::WriteEntry(folders.DataDir(1), "viewer.desktop", "Name=Viewer\nExec=viewer");

    DesktopEntryIndex index;
    index.Read();
    ASSERT_NE(index.Find("editor.desktop"), nullptr);
    EXPECT_EQ(index.Find("editor.desktop")->entry.name, "Mine");
    EXPECT_EQ(index.Find("player.desktop"), nullptr);
    EXPECT_NE(index.Find("viewer.desktop"), nullptr);
    // Just editor and viewer remain: the three editor files count once and player is gone
    // altogether.
    EXPECT_EQ(index.All().size(), 2u);
}

TEST(DesktopEntryIndexTest, AnEntryWithABrokenExecLineIsRefusedWithItsReason) {
    DesktopFolders folders;
    DesktopFolders::WriteEntry(folders.DataDir(0), "broken.desktop", "Name=Broken\nExec=run \"open quote");
    DesktopFolders::WriteEntry(folders.DataDir(0), "shell.desktop", "Name=Shell\nExec=run; rm -rf ~");
    DesktopFolders::WriteEntry(folders.DataDir(0), "noexec.desktop", "Name=NoExec");
    std::vector<std::string> lines;
    // The sink holds a reference to lines, so it is removed before that vector goes out of scope.
    const int sink =
        engine::Log::AddSink([&](engine::LogLevel, std::string_view line) { lines.emplace_back(line); });
    DesktopEntryIndex index;
    index.Read();
    engine::Log::RemoveSink(sink);

    EXPECT_TRUE(index.All().empty());
    // Looks for a part of a line, so whatever the log puts before or after the message doesn't
    // matter.
    auto logged = [&](const std::string& part) {
        return std::any_of(lines.begin(), lines.end(),
                           [&](const std::string& line) { return line.find(part) != std::string::npos; });
    };
    EXPECT_TRUE(logged("broken.desktop refused: its Exec line has a quoted argument that is not closed"));
    EXPECT_TRUE(logged("shell.desktop refused: its Exec line has an unquoted reserved character ';'"));
    // A missing Exec is reported as skipped, whereas an Exec line that can't be parsed is refused.
    EXPECT_TRUE(logged("noexec.desktop skipped: it has no Exec"));
}

// Walks through four reasons for a new read: nothing read yet, a changed sub-folder, an
// applications folder that appeared, and a changed list of folders. Read is called after each of
// the first three, so that the next check can only be answered by its own change.
TEST(DesktopEntryIndexTest, AChangedApplicationsFolderAsksForANewRead) {
    DesktopFolders folders;
    DesktopFolders::WriteEntry(folders.DataDir(0), "kde/first.desktop", "Name=First\nExec=first");
    DesktopEntryIndex index;
    EXPECT_TRUE(index.ChangedSinceRead()) << "nothing read yet";
    index.Read();
    EXPECT_FALSE(index.ChangedSinceRead());

    // A new entry in a sub-folder changes only that folder's time; a coarse clock needs a moment.
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    DesktopFolders::WriteEntry(folders.DataDir(0), "kde/second.desktop", "Name=Second\nExec=second");
    EXPECT_TRUE(index.ChangedSinceRead());
    index.Read();
    EXPECT_NE(index.Find("kde-second.desktop"), nullptr);

    // No earlier step wrote to the user's data folder, so the index has to notice a folder that
    // was absent when it last read.
    DesktopFolders::WriteEntry(folders.DataHome(), "third.desktop", "Name=Third\nExec=third");
    EXPECT_TRUE(index.ChangedSinceRead()) << "an applications folder that did not exist appeared";
    index.Read();
    setenv("XDG_DATA_DIRS", folders.DataDir(1).c_str(), 1);
    EXPECT_TRUE(index.ChangedSinceRead()) << "another list of folders";
}

TEST(DesktopEntryTest, NamesFollowTheLocaleMatchedFromTheMostExactForm) {
    std::string error;
    auto entry = engine::DesktopEntry::Parse(
        "# comment\n[Desktop Entry]\nName=Files\nName[es]=Archivos\nName[pt]=Arquivos\nName[pt_BR]=Arquivos "
        "BR\n"
        "Name[sr@latin]=Datoteke\nExec=files\n[Desktop Action New]\nName=Other\n",
        error);
    ASSERT_TRUE(entry) << error;
    // The encoding is dropped before matching, so es_ES.UTF-8 finds es. A country without a name
    // of its own falls back to the language, as pt_PT does to pt, and sr_RS@latin keeps its
    // modifier to find sr@latin. With no match, or an empty locale, the plain Name is used. The
    // action group's Name=Other must not replace it.
    const std::pair<const char*, const char*> cases[] = {
        {"es", "Archivos"},    {"es_ES.UTF-8", "Archivos"}, {"pt_BR", "Arquivos BR"},
        {"pt_PT", "Arquivos"}, {"sr_RS@latin", "Datoteke"}, {"fr", "Files"},
        {"", "Files"},
    };
    for (const auto& [locale, name] : cases) EXPECT_EQ(entry->LocalisedName(locale), name) << locale;
    EXPECT_FALSE(engine::DesktopEntry::Parse("Name=x\n", error));
    EXPECT_EQ(error, "has no [Desktop Entry] group");
}

}  // namespace
