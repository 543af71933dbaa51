#pragma once

#include <string>
#include <vector>

#include <glm/glm.hpp>

namespace engine {

class Button;
class Dropdown;
class InputField;
class Node;
class ScrollRect;
class Slider;
class Toggle;

// Ready-made widgets built in code, with the toolkit's own look: white rounded surfaces, dark text, a blue
// accent, sizes for a 1080-unit-wide design. Each is made under parent, centred on it, and can be
// restyled afterwards through its parts (found by the names given here).
class DefaultControls {
public:
    // "Button" with a "Text" label.
    static Button* CreateButton(Node* parent, const std::string& label);
    // "Toggle" with a "Background" box, its "Checkmark" and a "Label".
    static Toggle* CreateToggle(Node* parent, const std::string& label);
    // "Slider" with "Background", "Fill Area/Fill" and "Handle Slide Area/Handle", from 0 to 1.
    static Slider* CreateSlider(Node* parent);
    // "Scroll View" with "Viewport/Content"; the content spans the view's width, its height is the caller's.
    static ScrollRect* CreateScrollView(Node* parent, glm::vec2 size);
    // "Dropdown" with a "Label", an "Arrow" and an inactive list "Template".
    static Dropdown* CreateDropdown(Node* parent, const std::vector<std::string>& options);
    // "InputField" with "Text Area/Placeholder" and "Text Area/Text".
    static InputField* CreateInputField(Node* parent, const std::string& placeholder);
};

}  // namespace engine
