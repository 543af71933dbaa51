#pragma once

#include <functional>

#include <glm/glm.hpp>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"

namespace engine {
class Button;
class ColorPicker;
class Node;
}  // namespace engine

namespace quilby {

// The one colour picker the colour options share. Each option that opens it takes it over: the listener
// before it hears nothing more, and the new one hears every colour the user picks from then on, but not
// the colour the picker was opened with.
class ColorPickerController : public engine::ComponentOf<ColorPickerController, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "ColorPickerController";
    static inline ColorPickerController* _instance = nullptr;

    using ColorListener = std::function<void(glm::vec4)>;

    static void ShowColorPicker(glm::vec4 initialColor, ColorListener colorChanged);
    static void HideColorPicker();

    // The picker panel, its picker and the button that closes it, for a scene made in code.
    void SetPicker(engine::Node* pickerObject, engine::ColorPicker* picker, engine::Button* closeButton);
    bool IsShown() const;
    engine::Node* PickerObject() const { return pickerObject_.Get(); }
    engine::ColorPicker* Picker() const { return colorPicker_.Get(); }

    void ReadProperties(const engine::PropertyReader& reader) override;
    void RemapReferences(const engine::CloneMap& map) override;

protected:
    void Awake() override;
    void OnDestroy() override;

private:
    void ListenToCloseButton();
    void Show(glm::vec4 initialColor, ColorListener colorChanged);
    void Hide();

    engine::Ref<engine::Node> pickerObject_;
    engine::Ref<engine::ColorPicker> colorPicker_;
    engine::Ref<engine::Button> closeButton_;
    // The id of the listener attached to the picker, or 0.
    int onColorChanged_ = 0;
};

}  // namespace quilby
