#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/platform/desktop/DesktopEntryIndex.h"
#include "engine/platform/desktop/ProcessStarter.h"

namespace engine {

// The kinds of application a launcher may open without naming one.
enum class DesktopAppKind { SoftwareCentre, Contacts, Messaging, Gallery, Video, ConsoleEmulator };

// The computer's installed applications: their desktop entries (DesktopEntryIndex), names in the
// launcher's language, icon files from the user's icon theme, starting them from their Exec lines, and
// the default application of a kind. Reading the list finds every icon's file; an icon is drawn only
// when asked for. Main thread only.
class DesktopApplications {
public:
    // The icon size asked of the themes: the tile's icon in pixels.
    static constexpr int kIconSize = 128;

    static DesktopApplications& Shared();

    // Reads the entries and finds their icon files when an applications/ folder changed since the last
    // read (or nothing was read yet).
    void Refresh();
    bool ChangedSinceRead() const { return index_.ChangedSinceRead(); }

    // The applications a menu shows, in the order found.
    std::vector<const DesktopApplication*> Shown() const;
    const DesktopApplication* Find(std::string_view id) const { return index_.Find(id); }

    // Names come in this locale ("es", "pt_BR"), else the plain Name.
    void SetLocale(std::string locale) { locale_ = std::move(locale); }
    const std::string& Name(const DesktopApplication& application) const;
    // The file of the application's icon, or empty when none was found.
    std::filesystem::path IconFile(std::string_view id) const;
    // The icon as PNG bytes at the size, or empty (logged) when there is none or it cannot be drawn.
    std::string DrawIcon(std::string_view id, int size) const;

    // Starts the application from its Exec line, in its Path and, with Terminal=true, through
    // x-terminal-emulator where there is one. False, logged as an error, when it cannot be started.
    bool Start(std::string_view id);
    // The user's default application of the kind: the mimeapps.list default of the kind's MIME types,
    // else the first shown application in the kind's categories; null when there is none.
    const DesktopApplication* DefaultFor(DesktopAppKind kind) const;
    // The MIME types and the desktop categories (each set all required, sets in order) a kind looks for.
    static std::vector<std::string_view> MimeTypesOf(DesktopAppKind kind);
    static std::vector<std::vector<std::string_view>> CategoriesOf(DesktopAppKind kind);

    // Collects the started programs that have ended; called once a frame.
    void Reap() { processes_.Reap(); }
    const ProcessStarter& Processes() const { return processes_; }

private:
    std::optional<std::vector<std::string>> Arguments(const DesktopApplication& application) const;

    DesktopEntryIndex index_;
    std::unordered_map<std::string, std::filesystem::path> iconFiles_;
    std::string locale_;
    ProcessStarter processes_;
};

}  // namespace engine
