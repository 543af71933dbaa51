#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/platform/SimulatedPhone.h"

namespace engine {

// One kind of file a dialog lists: its name ("Image Files") and the extensions it matches, without the
// dot and in any case. No extensions matches every file.
struct FileFilter {
    std::string name;
    std::vector<std::string> extensions;
};

// The open and save dialogs of a desktop, drawn by the program itself on an overlay canvas, so they work
// full screen, with any pointer and headless. One shows at a time. done runs once, later, on the main
// thread: with the chosen path, or with nothing when the user cancels (or another dialog was showing).
// A queued pick answer (PickAnswers, "pick PATH" in input scripts) answers the dialog without a person.
// A dialog destroyed with its scene answers nothing.
class FileDialogs {
public:
    using Done = std::function<void(std::optional<std::filesystem::path> path)>;
    enum class Mode { Open, Save };

    // One existing file of the filters' kinds (every file when there are none).
    static void Open(const std::string& title, std::vector<FileFilter> filters, Done done);
    // A folder and a typed file name, suggestedName at first; done gets the folder joined with the name.
    // A name without an extension takes the first one of the chosen filter.
    static void Save(const std::string& title, const std::string& suggestedName,
                     std::vector<FileFilter> filters, Done done);
    static bool IsShowing();

    // Where the next dialog starts: the folder of the last choice, at first the working folder.
    static std::filesystem::path StartFolder();
    static void SetStartFolder(std::filesystem::path folder) { startFolder_ = std::move(folder); }
    // The user's home folder (HOME), or the working folder when it has none.
    static std::filesystem::path HomeFolder();

    // The simulated phone's picker screen: an open dialog of every file, under the picker's title.
    static SimulatedPhone::PickerScreen SimulatedPickerScreen();

    static void Reset();

private:
    static void Show(Mode mode, const std::string& title, const std::string& suggestedName,
                     std::vector<FileFilter> filters, Done done);
    // Answers later with a cancel, for a request that cannot show.
    static void Refuse(const std::string& why, Done done);

    static inline std::filesystem::path startFolder_;
};

}  // namespace engine
