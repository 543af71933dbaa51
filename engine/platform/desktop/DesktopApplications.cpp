/*
 * Joins the index of desktop entries with icon lookup, Exec line parsing and process starting.
 * Refresh() has to run first, because the other methods answer from the index and icon map as it
 * left them. Start() finds the entry by id, has Arguments() build the command and hands that to
 * the process starter, while DefaultFor() only picks an entry. The application pointers given out
 * point into the index, so they must not be kept across a Refresh() that reads again.
 */
#include "engine/platform/desktop/DesktopApplications.h"

#include <algorithm>

#include "engine/core/Log.h"
#include "engine/platform/desktop/ExecLine.h"
#include "engine/platform/desktop/IconPicture.h"
#include "engine/platform/desktop/IconTheme.h"
#include "engine/platform/desktop/MimeDefaults.h"
#include "engine/platform/desktop/XdgFolders.h"

namespace engine {
namespace {

constexpr const char* kTerminal = "x-terminal-emulator";

// An empty set of categories would match every entry.
bool HasAll(const DesktopEntry& entry, const std::vector<std::string_view>& categories) {
    return std::all_of(categories.begin(), categories.end(),
                       [&](std::string_view category) { return entry.HasCategory(category); });
}

}  // namespace

DesktopApplications& DesktopApplications::Shared() {
    static DesktopApplications applications;
    return applications;
}

void DesktopApplications::Refresh() {
    // Keeps a repeated call from parsing every entry and searching the theme for every icon again.
    if (!index_.ChangedSinceRead()) return;
    index_.Read();
    iconFiles_.clear();
    const IconTheme theme(IconTheme::CurrentThemeName());
    for (const DesktopApplication& application : index_.All()) {
        // Entries that are not shown get no icon file, so IconFile() is empty for them, though
        // Start() still accepts their ids.
        if (!application.shown) continue;
        if (auto file = theme.Find(application.entry.icon, kIconSize); !file.empty())
            iconFiles_.emplace(application.id, std::move(file));
    }
}

std::vector<const DesktopApplication*> DesktopApplications::Shown() const {
    std::vector<const DesktopApplication*> shown;
    for (const DesktopApplication& application : index_.All())
        if (application.shown) shown.push_back(&application);
    return shown;
}

const std::string& DesktopApplications::Name(const DesktopApplication& application) const {
    return application.entry.LocalisedName(locale_);
}

std::filesystem::path DesktopApplications::IconFile(std::string_view id) const {
    auto found = iconFiles_.find(std::string(id));
    return found == iconFiles_.end() ? std::filesystem::path() : found->second;
}

std::string DesktopApplications::DrawIcon(std::string_view id, int size) const {
    const std::filesystem::path file = IconFile(id);
    return file.empty() ? std::string() : IconPicture::Draw(file, size);
}

std::optional<std::vector<std::string>> DesktopApplications::Arguments(
    const DesktopApplication& application) const {
    const DesktopEntry& entry = application.entry;
    // The icon, name and file path are what the Exec field codes %i, %c and %k stand for. The name
    // is the localised one, so a program may receive a different argument when the locale changes.
    ExecLine::Result exec =
        ExecLine::Parse(entry.exec, {entry.icon, Name(application), application.file.string()});
    if (!exec.error.empty()) {
        Log::Error("Desktop entry " + application.id + " not started: its Exec line " + exec.error);
        return std::nullopt;
    }
    if (!entry.terminal) return exec.arguments;
    const std::filesystem::path terminal = XdgFolders::FindProgram(kTerminal);
    if (terminal.empty()) {
        Log::Warning("Desktop entry " + application.id + " asks for a terminal, but there is no " +
                     kTerminal + "; starting it without one");
        return exec.arguments;
    }
    // The terminal takes what follows -e as the command to run: {"top", "-d", "5"} becomes
    // {"/usr/bin/x-terminal-emulator", "-e", "top", "-d", "5"} when the terminal is found in
    // /usr/bin.
    std::vector<std::string> arguments{terminal.string(), "-e"};
    arguments.insert(arguments.end(), exec.arguments.begin(), exec.arguments.end());
    return arguments;
}

bool DesktopApplications::Start(std::string_view id) {
    const DesktopApplication* application = Find(id);
    if (!application) {
        Log::Error("Desktop entry " + std::string(id) + " not started: no such application");
        return false;
    }
    auto arguments = Arguments(*application);
    if (!arguments) return false;
    std::string error;
    if (!processes_.Start(*arguments, application->entry.path, error)) {
        // For an entry started through a terminal, the program named here is the terminal.
        Log::Error("Desktop entry " + application->id + " not started: " + (*arguments)[0] + ": " + error);
        return false;
    }
    Log::Info("Started " + application->id);
    return true;
}

const DesktopApplication* DesktopApplications::DefaultFor(DesktopAppKind kind) const {
    // The order of the MIME types is the order of preference. A default whose id is not in the
    // index is passed over and the next one tried; one that is not shown in menus is still
    // accepted.
    for (std::string_view mimeType : MimeTypesOf(kind))
        for (const std::string& id : MimeDefaults::For(mimeType))
            if (const DesktopApplication* application = Find(id)) return application;
    // The category sets form the outer loop, so a better set wins over an earlier application. For
    // Gallery, an entry with Graphics and Photography is chosen even if one with Graphics and
    // Viewer comes before it in the index.
    for (const auto& categories : CategoriesOf(kind))
        for (const DesktopApplication& application : index_.All())
            if (application.shown && HasAll(application.entry, categories)) return &application;
    return nullptr;
}

std::vector<std::string_view> DesktopApplications::MimeTypesOf(DesktopAppKind kind) {
    switch (kind) {
        case DesktopAppKind::Contacts:
            return {"text/vcard", "text/x-vcard"};
        case DesktopAppKind::Gallery:
            return {"image/jpeg", "image/png"};
        case DesktopAppKind::Video:
            return {"video/mp4", "video/x-matroska"};
        // With no MIME type to ask about, these kinds are decided by their categories alone.
        case DesktopAppKind::SoftwareCentre:
        case DesktopAppKind::Messaging:
        case DesktopAppKind::ConsoleEmulator:
            return {};
    }
    return {};
}

std::vector<std::vector<std::string_view>> DesktopApplications::CategoriesOf(DesktopAppKind kind) {
    switch (kind) {
        case DesktopAppKind::SoftwareCentre:
            return {{"PackageManager"}};
        case DesktopAppKind::Contacts:
            return {{"ContactManagement"}};
        case DesktopAppKind::Messaging:
            return {{"InstantMessaging"}, {"Chat"}};
        case DesktopAppKind::Gallery:
            return {{"Graphics", "Photography"}, {"Graphics", "Viewer"}};
        case DesktopAppKind::Video:
            // The second set is the wider fallback: it also takes video applications that do not
            // call themselves players.
            return {{"Video", "Player"}, {"Video"}};
        case DesktopAppKind::ConsoleEmulator:
            return {{"Game", "Emulator"}, {"Emulator"}};
    }
    return {};
}

}  // namespace engine
