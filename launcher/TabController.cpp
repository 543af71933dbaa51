/*
 * Moves the selection between text fields on Tab. AddInputField and ClearFields work on the list
 * held by the one claimed instance, so a screen fills the list through static calls. Update then
 * turns a Tab press into an index of the selected field, picks the next live field from it and
 * clicks that field. The selection itself lives in the event system, so nothing here has to be
 * kept in step when the player selects a field by other means.
 */
#include "launcher/TabController.h"

#include <SDL_keycode.h>

#include <string>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/ExecuteEvents.h"
#include "engine/ui/InputField.h"
#include "engine/ui/PointerEventData.h"
#include "launcher/SingleInstance.h"

namespace quilby {

TabController* TabController::Instance(const char* operation) {
    return SingleInstance<TabController>::Require(operation);
}

void TabController::Awake() {
    if (!SingleInstance<TabController>::Claim(this)) return;
}

void TabController::OnDestroy() {
    SingleInstance<TabController>::Release(this);
}

void TabController::AddInputField(engine::InputField* field) {
    TabController* self = Instance("AddInputField");
    if (!self) return;
    if (!field) {
        engine::Log::Warning("TabController.AddInputField: no field given");
        return;
    }
    // Add a field once: SelectedIndex stops at the first match, so with A, A, B a Tab from A would
    // land on A again.
    self->currentFields_.emplace_back(field);
}

void TabController::ClearFields() {
    if (TabController* self = Instance("ClearFields")) self->currentFields_.clear();
}

void TabController::Update() {
    if (!engine::Input::GetKeyDown(SDLK_TAB)) return;
    int index = SelectedIndex();
    // With nothing selected, or a selected node outside the list, Tab does nothing.
    if (index < 0) return;
    if (engine::InputField* next = NextAfter(index)) MoveTo(*next);
}

int TabController::SelectedIndex() const {
    engine::Node* selected = engine::EventSystem::Current().CurrentSelected();
    if (!selected) return -1;
    for (size_t i = 0; i < currentFields_.size(); ++i) {
        if (engine::InputField* field = currentFields_[i].Get(); field && field->GetNode() == selected)
            return static_cast<int>(i);
    }
    return -1;
}

// The first later field still there, else the list starts again from its first field.
engine::InputField* TabController::NextAfter(int index) const {
    // Neither loop visits index itself. With three live fields and index 2 the first loop is empty
    // and the second returns field 0; a lone live field gives null, and the selection stays.
    for (size_t i = static_cast<size_t>(index) + 1; i < currentFields_.size(); ++i) {
        if (engine::InputField* field = currentFields_[i].Get()) return field;
    }
    for (size_t i = 0; i < static_cast<size_t>(index); ++i) {
        if (engine::InputField* field = currentFields_[i].Get()) return field;
    }
    return nullptr;
}

// As if the field were clicked: its click handlers run, and it becomes the selected node.
void TabController::MoveTo(engine::InputField& field) {
    engine::Node* node = field.GetNode();
    engine::PointerEventData click;
    click.pointerPress = node;
    click.rawPointerPress = node;
    engine::ExecuteEvents::Execute<engine::PointerClickHandler>(
        node, [&click](engine::PointerClickHandler& handler) { handler.OnPointerClick(click); });
    engine::EventSystem::Current().SetSelected(node);
}

}  // namespace quilby
