/*
 * Shows one shared colour picker panel and passes the user's picks to whoever asked for it last.
 * The static calls find the controller through SingleInstance and forward to Show and Hide. Show
 * attaches the caller's listener and keeps its id, which Hide uses to detach it, so the two must
 * stay paired.
 */
#include "editor/ColorPickerController.h"

#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorPicker.h"
#include "launcher/SingleInstance.h"

namespace quilby {

void ColorPickerController::ReadProperties(const engine::PropertyReader& reader) {
    // A property that is absent leaves its reference as it was.
    if (reader.Has("pickerObject")) pickerObject_ = reader.NodeRef("pickerObject");
    if (reader.Has("colorPicker")) colorPicker_ = reader.ComponentRef<engine::ColorPicker>("colorPicker");
    if (reader.Has("closeButton")) closeButton_ = reader.ComponentRef<engine::Button>("closeButton");
}

// A node or component reference added to this class needs a line here too.
void ColorPickerController::RemapReferences(const engine::CloneMap& map) {
    pickerObject_ = map.Remap(pickerObject_);
    colorPicker_ = map.Remap(colorPicker_);
    closeButton_ = map.Remap(closeButton_);
}

void ColorPickerController::Awake() {
    // Only the controller that wins the claim listens to the close button.
    if (SingleInstance<ColorPickerController>::Claim(this)) ListenToCloseButton();
}

void ColorPickerController::SetPicker(engine::Node* pickerObject, engine::ColorPicker* picker,
                                      engine::Button* closeButton) {
    // Must run before the fields change: the stored listener id belongs to the old picker, and the
    // old panel has to be switched off.
    Hide();
    pickerObject_ = pickerObject;
    colorPicker_ = picker;
    closeButton_ = closeButton;
    ListenToCloseButton();
}

void ColorPickerController::ListenToCloseButton() {
    if (engine::Button* close = closeButton_.Get()) {
        close->onClick.AddListener([self = engine::Ref<ColorPickerController>(this)] {
            if (self) self->Hide();
        });
    }
}

void ColorPickerController::OnDestroy() {
    SingleInstance<ColorPickerController>::Release(this);
}

void ColorPickerController::ShowColorPicker(glm::vec4 initialColor, ColorListener colorChanged) {
    if (auto* self = SingleInstance<ColorPickerController>::Require("ShowColorPicker"))
        self->Show(initialColor, std::move(colorChanged));
}

void ColorPickerController::HideColorPicker() {
    if (auto* self = SingleInstance<ColorPickerController>::Require("HideColorPicker")) self->Hide();
}

bool ColorPickerController::IsShown() const {
    const engine::Node* picker = pickerObject_.Get();
    return picker && picker->ActiveSelf();
}

void ColorPickerController::Show(glm::vec4 initialColor, ColorListener colorChanged) {
    // Detaches the previous caller's listener first; otherwise its id would be overwritten below
    // and it would keep hearing picks meant for the new caller.
    if (IsShown()) Hide();
    engine::ColorPicker* picker = colorPicker_.Get();
    // Checked before the panel is activated, so a missing picker does not leave an empty panel
    // open.
    if (!picker) {
        engine::Log::Error("ColorPickerController on " + GetNode()->Path() + " has no colour picker to show");
        return;
    }
    if (engine::Node* panel = pickerObject_.Get()) panel->SetActive(true);
    // The colour is set before the listener is attached, so that it hears only the user's picks.
    picker->SetColorWithoutNotify(initialColor);
    if (colorChanged) onColorChanged_ = picker->onColorChanged.AddListener(std::move(colorChanged));
}

void ColorPickerController::Hide() {
    if (engine::ColorPicker* picker = colorPicker_.Get(); picker && onColorChanged_ != 0)
        picker->onColorChanged.RemoveListener(onColorChanged_);
    // 0 stands for no listener, which makes a repeated Hide harmless.
    onColorChanged_ = 0;
    if (engine::Node* panel = pickerObject_.Get()) panel->SetActive(false);
}

}  // namespace quilby
