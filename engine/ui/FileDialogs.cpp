/*
 * Opens one file dialog at a time on the current scene's root and passes its answer on through the
 * caller's callback. Open and Save both go through Show, which either creates the dialog and
 * remembers it in g_showing or hands the request to Refuse. The start folder is remembered between
 * dialogs until Reset.
 */
#include "engine/ui/FileDialogs.h"

#include <cstdlib>
#include <system_error>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/MainThread.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/ui/FileDialog.h"

namespace engine {
namespace {

// Only Show and Reset assign this, so IsShowing also asks IsDestroyed to learn that a dialog has
// closed.
Ref<FileDialog> g_showing;

std::filesystem::path WorkingFolder() {
    std::error_code error;
    // The error_code form reports a folder that has been deleted or cannot be read, instead of
    // throwing.
    std::filesystem::path folder = std::filesystem::current_path(error);
    return error ? std::filesystem::path("/") : folder;
}

}  // namespace

void FileDialogs::Open(const std::string& title, std::vector<FileFilter> filters, Done done) {
    Show(Mode::Open, title, {}, std::move(filters), std::move(done));
}

void FileDialogs::Save(const std::string& title, const std::string& suggestedName,
                       std::vector<FileFilter> filters, Done done) {
    Show(Mode::Save, title, suggestedName, std::move(filters), std::move(done));
}

bool FileDialogs::IsShowing() {
    FileDialog* dialog = g_showing.Get();
    return dialog && !dialog->IsDestroyed();
}

void FileDialogs::Show(Mode mode, const std::string& title, const std::string& suggestedName,
                       std::vector<FileFilter> filters, Done done) {
    if (IsShowing()) return Refuse("another file dialog is showing", std::move(done));
    Scene* scene = Scene::Current();
    if (!scene) return Refuse("there is no scene to show it in", std::move(done));
    g_showing =
        FileDialog::Create(scene->Root(), mode, title, suggestedName, std::move(filters), std::move(done));
}

void FileDialogs::Refuse(const std::string& why, Done done) {
    Log::Error("The file dialog does not open: " + why);
    // Posted rather than called here, so the callback does not run inside the caller's own Open or
    // Save.
    MainThread::Post([done = std::move(done)] {
        if (done) done(std::nullopt);
    });
}

std::filesystem::path FileDialogs::StartFolder() {
    return startFolder_.empty() ? WorkingFolder() : startFolder_;
}

std::filesystem::path FileDialogs::HomeFolder() {
    const char* home = std::getenv("HOME");
    // An empty HOME counts as unset.
    return home && *home ? std::filesystem::path(home) : WorkingFolder();
}

SimulatedPhone::PickerScreen FileDialogs::SimulatedPickerScreen() {
    return [](const PhoneBridge::PickRequest& request, PhoneBridge::PickDone done) {
        Open(request.title, {}, [done = std::move(done)](std::optional<std::filesystem::path> path) {
            done(path ? std::optional<std::string>(path->string()) : std::nullopt);
        });
    };
}

void FileDialogs::Reset() {
    g_showing = nullptr;
    startFolder_.clear();
}

}  // namespace engine
