/*
 * Turns clicks and picks in the animation management into work on packages. Export, delete and
 * clone begin with a popup whose OK switches the settings to a list, and the picked animation is
 * handled by a separate method. Export and import run as routines on the settings controller: they
 * wait briefly, open a file picker and act in its callback. Across those waits they carry a file
 * name or path, not a reference to an animation.
 */
#include "settings/AnimationFileActions.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <utility>

#include "animations/ChannelAnimation.h"
#include "channels/ChannelController.h"
#include "editor/EditorController.h"
#include "launcher/PopupController.h"
#include "launcher/SingleInstance.h"
#include "settings/PackageExport.h"
#include "settings/PackageImport.h"
#include "settings/PackagePickers.h"

namespace quilby {

void AnimationFileActions::ClickedCreate() {
    SettingsController* self = SingleInstance<SettingsController>::Require("ClickedCreate");
    if (!self) return;
    auto fresh = std::make_unique<ChannelAnimation>(self->editorChannelType);
    fresh->RunFirstSetup();
    // Ownership moves to the controller, and the editor gets the animation the controller returns.
    // On null no editor opens.
    if (ChannelAnimation* animation = ChannelController::LoadChannelAnimation(std::move(fresh)))
        EditorController::OpenEditor(*animation);
}

void AnimationFileActions::OnSelectedEditorChannel(ChannelAnimation& animation) {
    if (animation.IsOnlineAnimation()) {
        PopupController::ShowPopup("popup.editonline");
        return;
    }
    EditorController::OpenEditor(animation);
}

// Changes no animation: the menu switches once the popup's OK is pressed, and listMenu is captured
// by value because that happens after this call has returned.
void AnimationFileActions::AskForList(const char* popupId, SettingsController::SETTINGSMENU listMenu) {
    PopupController::ShowPopup(popupId, {.onOk = [listMenu] { SettingsController::SetNewMenu(listMenu); }});
}

void AnimationFileActions::ClickedExport() {
    AskForList("popup.selectexport", SettingsController::CHANNEL_SELECTION_EXPORT);
}

void AnimationFileActions::ClickedDelete() {
    AskForList("popup.selectdelete", SettingsController::CHANNEL_SELECTION_DELETE);
}

void AnimationFileActions::ClickedClone() {
    AskForList("popup.selectclone", SettingsController::CHANNEL_SELECTION_CLONE);
}

// The editor list is set again in onOk, so the old list stays until the user has confirmed the
// message.
void AnimationFileActions::ReportThenRedraw(const char* popupId, const std::string& replacement) {
    PopupController::ShowPopup(
        popupId, {.replacements = {replacement}, .onOk = [] {
                      SettingsController::SetNewMenu(SettingsController::CHANNEL_SELECTION_EDITOR);
                  }});
}

// The copy is written as a new package; the document in memory is again the one picked.
void AnimationFileActions::OnSelectedCloneChannel(ChannelAnimation& animation) {
    // Save works on this same object, so the fields changed for the copy are kept here and put
    // back afterwards.
    const std::optional<std::string> name = animation.name;
    const std::string importedFileName = animation.GetImportedFileName();
    const std::int64_t id = animation.id;
    // "Fire" asks for "Fire COPY"; an animation without a name asks for " COPY".
    animation.requestedNewName = name.value_or("") + " COPY";
    // CreateID may give an id that is not above the old one: if it was 1700 and comes out as 1700
    // again, the line below makes it 1701.
    animation.CreateID();
    // Two clones in one millisecond would share a package.
    if (animation.id <= id) animation.id = id + 1;
    const bool saved = animation.Save(true);
    // Put back before the result is looked at, so a failed save also leaves the picked animation
    // as it was.
    animation.name = name;
    animation.requestedNewName.clear();
    animation.importedFileName = importedFileName;
    animation.id = id;
    if (!saved) {
        PopupController::ShowPopup("popup.genericerror");
        return;
    }
    ReportThenRedraw("popup.clonedanim", name.value_or(""));
}

void AnimationFileActions::OnSelectedDeleteChannel(ChannelAnimation& animation) {
    // Copied first, because the popup needs the name after the animation has been deleted.
    const std::string name = animation.name.value_or("");
    SettingsController* settings = SettingsController::_instance;
    // The settings may still point at this animation as the new icon or banner; clearing the
    // pointers before the deletion keeps them from dangling. Without a settings controller there
    // is nothing to clear.
    if (settings && settings->newChannelIcon == &animation) settings->newChannelIcon = nullptr;
    if (settings && settings->newChannelBanner == &animation) settings->newChannelBanner = nullptr;
    ChannelController::DeleteChannelAnimation(&animation, true);
    ReportThenRedraw("popup.deletedanim", name);
}

void AnimationFileActions::OnSelectedExportChannel(ChannelAnimation& animation) {
    SettingsController* self = SingleInstance<SettingsController>::Require("OnSelectedExportChannel");
    if (self) self->StartRoutine(ExportRoutine(animation.GetImportedFileName()));
}

// fileName is taken by value so that it lives in the coroutine across the wait; a reference to the
// caller's temporary would dangle.
engine::Routine AnimationFileActions::ExportRoutine(std::string fileName) {
    co_await engine::WaitForSeconds(SettingsController::kFileActionDelaySeconds);
    PackagePickers::ChooseExport(fileName, [fileName](const std::optional<std::filesystem::path>& chosen) {
        // Looked up again by name, as the animation may have been unloaded while the picker was
        // open. In that case, or when the picker was cancelled, nothing is exported.
        ChannelAnimation* animation = ChannelController::GetLoadedChannelAnimation(fileName);
        if (chosen && animation) ExportPackage(*animation, chosen->string());
    });
}

void AnimationFileActions::ExportPackage(const ChannelAnimation& animation, const std::string& chosenPath) {
    // The callback gets its own copy of the name, since it can run after this call, once the user
    // agrees to replace a file.
    const std::string name = animation.name.value_or("");
    PackageExport::Export(animation, chosenPath, [name] { ReportThenRedraw("popup.exportedanim", name); });
}

void AnimationFileActions::ClickedImport() {
    SettingsController* self = SingleInstance<SettingsController>::Require("ClickedImport");
    if (self) self->StartRoutine(ImportRoutine());
}

engine::Routine AnimationFileActions::ImportRoutine() {
    co_await engine::WaitForSeconds(SettingsController::kFileActionDelaySeconds);
    PackagePickers::ChooseImport([](const std::optional<std::filesystem::path>& chosen) {
        if (chosen) ImportPackage(chosen->string());
    });
}

void AnimationFileActions::ImportPackage(const std::string& path) {
    const std::filesystem::path file(path);
    // Only Refused stops here. A package that is already there gets the same popup as one newly
    // imported.
    if (PackageImport::Import(file) == PackageImport::Result::Refused) {
        PopupController::ShowPopup(PackageImport::kRefusedPopup);
        return;
    }
    ReportThenRedraw("popup.importedanim", file.filename().string());
}

}  // namespace quilby
