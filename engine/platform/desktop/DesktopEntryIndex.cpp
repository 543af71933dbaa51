/*
 * Builds the list of installed applications from the applications folders, where the first
 * readable entry with an id hides later ones. Read() starts afresh and takes the folders in order;
 * ReadFolder() records the time of each directory and collects its files, and Add() decides which
 * of them enter the list. ChangedSinceRead() compares those recorded times with the disk, so it
 * opens no desktop entry. Find() returns a pointer into the list, which the next Read() makes
 * invalid.
 */
#include "engine/platform/desktop/DesktopEntryIndex.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/desktop/ExecLine.h"
#include "engine/platform/desktop/XdgFolders.h"

namespace engine {
namespace {

bool ListsAny(const std::vector<std::string>& list, const std::vector<std::string>& desktops) {
    return std::any_of(desktops.begin(), desktops.end(), [&](const std::string& desktop) {
        return std::find(list.begin(), list.end(), desktop) != list.end();
    });
}

// An empty OnlyShowIn sets no limit. When no current desktop is known, an entry that has
// OnlyShowIn is not shown, and NotShowIn excludes nothing.
bool IsShown(const DesktopEntry& entry, const std::vector<std::string>& desktops) {
    if (entry.noDisplay) return false;
    if (!entry.onlyShowIn.empty() && !ListsAny(entry.onlyShowIn, desktops)) return false;
    return !ListsAny(entry.notShowIn, desktops);
}

// The id of a file under its applications/ folder.
std::string DesktopFileId(const std::filesystem::path& relative) {
    // Subfolders become part of the id: games/chess.desktop gives games-chess.desktop. The generic
    // form has forward slashes on every platform.
    std::string id = relative.generic_string();
    std::replace(id.begin(), id.end(), '/', '-');
    return id;
}

}  // namespace

std::vector<std::filesystem::path> DesktopEntryIndex::ApplicationFolders() {
    std::vector<std::filesystem::path> folders;
    for (const auto& data : XdgFolders::DataFolders()) folders.push_back(data / "applications");
    return folders;
}

DesktopEntryIndex::FolderStamp DesktopEntryIndex::StampOf(const std::filesystem::path& folder) {
    std::error_code failed;
    FolderStamp stamp{folder, std::filesystem::last_write_time(folder, failed), false};
    stamp.exists = !failed;
    // Gives a missing folder one fixed time, so that two stamps of it are alike and it does not
    // count as changed.
    if (failed) stamp.modified = {};
    return stamp;
}

void DesktopEntryIndex::Read() {
    applications_.clear();
    stamps_.clear();
    folders_ = ApplicationFolders();
    // Shared by all the folders, so that an id taken in one is closed to those after it.
    std::unordered_set<std::string> claimedIds;
    for (const auto& folder : folders_) ReadFolder(folder, claimedIds);
    read_ = true;
}

void DesktopEntryIndex::ReadFolder(const std::filesystem::path& folder,
                                   std::unordered_set<std::string>& claimedIds) {
    // Stamped before the walk, so a change made during it shows up as a difference at the next
    // check. A missing folder is stamped too, so that its creation is noticed.
    stamps_.push_back(StampOf(folder));
    if (!stamps_.back().exists) return;
    std::error_code failed;
    std::filesystem::recursive_directory_iterator walk(
        folder, std::filesystem::directory_options::skip_permission_denied, failed);
    // Files in a folder are taken in name order, so that the result does not depend on the file system.
    std::vector<std::filesystem::path> files;
    // An error on stepping to the next item ends the walk, but the files found before it are still
    // added.
    for (auto end = std::filesystem::recursive_directory_iterator(); !failed && walk != end;
         walk.increment(failed)) {
        if (walk->is_directory(failed)) {
            // A new file changes the time of the directory it lies in, not that of the directories
            // above, so each subfolder needs its own stamp.
            stamps_.push_back(StampOf(walk->path()));
        } else if (walk->path().extension() == ".desktop") {
            files.push_back(walk->path());
        }
    }
    if (failed)
        Log::Warning("Desktop entries: " + folder.string() + " could not be read whole (" + failed.message() +
                     ")");
    std::sort(files.begin(), files.end());
    for (const auto& file : files) Add(DesktopFileId(file.lexically_relative(folder)), file, claimedIds);
}

void DesktopEntryIndex::Add(std::string id, const std::filesystem::path& file,
                            std::unordered_set<std::string>& claimedIds) {
    if (claimedIds.contains(id)) return;
    std::string error;
    auto entry = DesktopEntry::Read(file, error);
    if (!entry) {
        Log::Warning("Desktop entry " + file.string() + " skipped: it " + error);
        return;
    }
    // Claimed before the checks below, so an entry with Hidden=true in an earlier folder removes
    // the one with the same id in a later folder. A file that could not be read has claimed
    // nothing, and a later one may still take its place.
    claimedIds.insert(id);
    if (entry->hidden || entry->type != "Application") return;
    if (entry->name.empty() || entry->exec.empty()) {
        Log::Warning("Desktop entry " + file.string() + " skipped: it has no " +
                     (entry->name.empty() ? "Name" : "Exec"));
        return;
    }
    // A missing TryExec program means the application is not really installed, so this is no
    // reason for a warning.
    if (!entry->tryExec.empty() && XdgFolders::FindProgram(entry->tryExec).empty()) return;
    // Parsed only to find errors early; the arguments are dropped here and built again when the
    // application is started.
    if (auto exec = ExecLine::Parse(entry->exec, {entry->icon, entry->name, file.string()});
        !exec.error.empty()) {
        Log::Warning("Desktop entry " + file.string() + " refused: its Exec line " + exec.error);
        return;
    }
    // Entries that are not shown stay in the list with the flag off, so that Find() can still
    // return them.
    const bool shown = IsShown(*entry, XdgFolders::CurrentDesktops());
    applications_.push_back({std::move(id), file, std::move(*entry), shown});
}

bool DesktopEntryIndex::ChangedSinceRead() const {
    // Comparing the folder lists also catches a data folder added to or removed from the search
    // path, which the stamps would not show.
    if (!read_ || ApplicationFolders() != folders_) return true;
    return std::any_of(stamps_.begin(), stamps_.end(),
                       [](const FolderStamp& stamp) { return !(StampOf(stamp.folder) == stamp); });
}

const DesktopApplication* DesktopEntryIndex::Find(std::string_view id) const {
    auto found = std::find_if(applications_.begin(), applications_.end(),
                              [&](const DesktopApplication& app) { return app.id == id; });
    return found == applications_.end() ? nullptr : &*found;
}

size_t DesktopEntryIndex::ShownCount() const {
    return std::count_if(applications_.begin(), applications_.end(),
                         [](const DesktopApplication& app) { return app.shown; });
}

}  // namespace engine
