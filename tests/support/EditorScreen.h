/*
 * Starts a test on the launcher's home grid with no popup up, then drives the editor the way a
 * user would: it taps nodes found by path and lets engine time pass. A test usually makes a
 * document with SavedDocument, passes it to Open, and then reads rows, buttons and popup text or
 * taps them. The waits matter, because the editor and its popups are looked up only after enough
 * frames have been stepped.
 */
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/MovementAnimation.h"
#include "channels/ChannelController.h"
#include "channels/PackageFiles.h"
#include "channels/SaveManager.h"
#include "editor/EditorController.h"
#include "engine/media/Texture.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "support/GridHomeScreen.h"

namespace testsupport {

inline constexpr const char* kHolder = "Main/GameCanvas/EditorView/Options/Viewport/Content";
inline constexpr const char* kFinish = "Main/GameCanvas/EditorView/ButtonBar/FinishButton";
inline constexpr const char* kBack = "Main/GameCanvas/EditorView/ButtonBar/BackButton";
inline constexpr const char* kDelete = "Main/GameCanvas/EditorView/ButtonBar/DeleteButton";

// The launcher's scene on the home grid, and the editor opened on documents of the test's own, driven
// through its node names.
class EditorScreen : public GridHomeScreen {
protected:
    // The popup is dropped only after StartHome, so one raised while the home screen starts goes
    // too; a frame then runs before the test body.
    explicit EditorScreen(int width = 270, int height = 480) : GridHomeScreen(width, height) {
        StartHome();
        quilby::PopupController::DestroyCurrentPopup();
        Step();
    }

    static quilby::EditorController& Editor() { return *quilby::EditorController::_instance; }

    // A saved document with one picture layer that has a movement.
    static quilby::ChannelAnimation& SavedDocument(quilby::CHANNELTYPE type, const std::string& name) {
        auto document = std::make_unique<quilby::ChannelAnimation>(type);
        document->RunFirstSetup();
        document->name = name;
        auto layer = std::make_unique<quilby::AnimatedImage>();
        layer->imageName = "sun.png";
        layer->image = engine::Texture::Solid(4, 4, {1, 0.8f, 0, 1});
        layer->startTime = 1.5f;
        layer->initialLocalPosition = {120, -40, 0};
        auto movement = std::make_unique<quilby::MovementAnimation>();
        movement->endTime = 2;
        layer->AddAnimation(std::move(movement));
        document->AddImage(std::move(layer));
        // Saving has to come before the move on the next line, which leaves this pointer empty. A
        // failed save is recorded but the document is still loaded.
        EXPECT_TRUE(document->Save(false));
        return *quilby::ChannelController::LoadChannelAnimation(std::move(document));
    }

    // Opened as from the settings: they fade out, then the editor shows.
    void Open(quilby::ChannelAnimation& document, bool closeWelcome = true) {
        quilby::EditorController::OpenEditor(document);
        StepSeconds(3.1);
        // A fatal assertion leaves only this function, so the calling test body goes on after a
        // failure here.
        ASSERT_TRUE(quilby::EditorController::IsOpen());
        // With closeWelcome false the popup stays up, for tests that look at it or answer it.
        if (!closeWelcome) return;
        quilby::PopupController::ClosePopup();
        StepSeconds(0.5);
    }

    engine::Node* Row(const std::string& name) { return NodeAt(std::string(kHolder) + "/" + name); }
    void TapRowButton(const std::string& row) { TapNode(std::string(kHolder) + "/" + row + "/Button"); }
    // The names of the shown rows, in order.
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        // Destroyed rows can still be among the children until the scene flushes them, so they are
        // skipped along with the inactive ones.
        for (const auto& child : NodeAt(kHolder)->Children())
            if (!child->IsDestroyed() && child->ActiveSelf()) names.push_back(child->Name());
        return names;
    }
    bool Shown(const char* path) { return NodeAt(path)->ActiveSelf(); }
    // Finish, back and delete, as shown.
    std::vector<bool> FixedButtons() { return {Shown(kFinish), Shown(kBack), Shown(kDelete)}; }

    // Gives an empty string both when no popup is up and when the popup has no text at that path,
    // so an empty result alone does not prove that it closed.
    std::string PopupText() {
        engine::Node* popup = quilby::PopupController::_instance->CurrentPopup();
        auto* text = popup ? popup->Find<engine::Text>("Middle/Elements/Text") : nullptr;
        return text ? text->GetText() : "";
    }
    void Answer(const char* button) {
        // Time passes first so that a popup raised by the step before is up when it is looked for,
        // and again after the tap so its effects show before the test checks them.
        StepSeconds(0.5);
        engine::Node* popup = quilby::PopupController::_instance->CurrentPopup();
        ASSERT_TRUE(popup) << "no popup to answer";
        TapNode(popup->Find(std::string("Middle/Elements/ButtonsYesNo/") + button));
        StepSeconds(0.6);
    }
    bool PackageExists(const quilby::ChannelAnimation& document, const std::string& fileName) {
        // The folder comes from the document's type, so a file of the same name saved under
        // another type does not count.
        return quilby::PackageFiles::FileExists(quilby::SaveManager::GetSaveFolder(document.type) / fileName);
    }
};

}  // namespace testsupport
