#pragma once

#include <string>

#include "engine/core/Routine.h"
#include "settings/SettingsController.h"

namespace quilby {

class ChannelAnimation;

// What the animation management does with the user's packages: a new one opened in the editor, and
// cloning, deleting, exporting and importing, each reported by its popup before the list is drawn again.
// The pickers' routines run on the settings controller.
class AnimationFileActions {
public:
    static void ClickedCreate();
    static void ClickedImport();
    static void ClickedExport();
    static void ClickedDelete();
    static void ClickedClone();

    static void OnSelectedEditorChannel(ChannelAnimation& animation);
    static void OnSelectedCloneChannel(ChannelAnimation& animation);
    static void OnSelectedExportChannel(ChannelAnimation& animation);
    static void OnSelectedDeleteChannel(ChannelAnimation& animation);

    static void ImportPackage(const std::string& path);
    static void ExportPackage(const ChannelAnimation& animation, const std::string& chosenPath);

private:
    static void AskForList(const char* popupId, SettingsController::SETTINGSMENU listMenu);
    static void ReportThenRedraw(const char* popupId, const std::string& replacement);
    static engine::Routine ImportRoutine();
    static engine::Routine ExportRoutine(std::string fileName);
};

}  // namespace quilby
