#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "engine/platform/desktop/DesktopEntry.h"

namespace engine {

// One application a desktop entry describes.
struct DesktopApplication {
    // The desktop file id: the file's path under its applications/ folder with '/' made '-'
    // ("kde-konsole.desktop" for kde/konsole.desktop).
    std::string id;
    std::filesystem::path file;
    DesktopEntry entry;
    // Whether a menu lists it; one left out (NoDisplay, another desktop's) can still be started, for
    // instance as a default application.
    bool shown = true;
};

// The applications of the desktop entries under applications/ in $XDG_DATA_HOME and every folder of
// $XDG_DATA_DIRS, with their sub-folders. For each desktop file id the earliest folder's entry wins, also
// when it is Hidden (which deletes the id). Only Type=Application entries with a Name and an Exec whose
// TryExec program exists count; NoDisplay, OnlyShowIn and NotShowIn (against $XDG_CURRENT_DESKTOP)
// decide whether one is shown. A file that cannot be read is logged and skipped.
class DesktopEntryIndex {
public:
    void Read();
    // Whether an applications/ folder, or one of its sub-folders, appeared, went or was modified since
    // the last Read (always true before the first).
    bool ChangedSinceRead() const;

    // Every application that counts, shown or not, in the order found.
    const std::vector<DesktopApplication>& All() const { return applications_; }
    const DesktopApplication* Find(std::string_view id) const;
    size_t ShownCount() const;

private:
    struct FolderStamp {
        std::filesystem::path folder;
        std::filesystem::file_time_type modified;
        bool exists = false;
        bool operator==(const FolderStamp&) const = default;
    };

    static std::vector<std::filesystem::path> ApplicationFolders();
    static FolderStamp StampOf(const std::filesystem::path& folder);
    void ReadFolder(const std::filesystem::path& folder, std::unordered_set<std::string>& claimedIds);
    void Add(std::string id, const std::filesystem::path& file, std::unordered_set<std::string>& claimedIds);

    std::vector<DesktopApplication> applications_;
    std::vector<std::filesystem::path> folders_;
    std::vector<FolderStamp> stamps_;
    bool read_ = false;
};

}  // namespace engine
