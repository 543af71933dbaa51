#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "animations/OptionOf.h"
#include "engine/core/Ref.h"
#include "engine/ui/InputField.h"

namespace engine {
class Node;
}  // namespace engine

namespace quilby {

class HasOptions;

// Builds a column of controls from a list of options, one titled panel per option, each writing back
// through its option's setter as it is edited. The panels are copies of templates whose parts are found
// by name (layouts/options.json holds the editor's); the options live as long as the controls that use
// them. Main thread only.
class OptionsSpawner {
public:
    static constexpr const char* kTemplates = "layouts/options.json";
    static constexpr const char* kVectorTemplate = "vectorTemplate";
    static constexpr const char* kColorTemplate = "colorTemplate";
    static constexpr const char* kDropdownTemplate = "dropdownTemplate";
    static constexpr const char* kBooleanTemplate = "booleanTemplate";
    static constexpr const char* kStringTemplate = "stringTemplate";
    static constexpr const char* kFoldoutTemplate = "foldoutTemplate";
    // The label id of a list's rows: the name of their value type.
    static constexpr const char* kListItemLabel = "Vector2";

    // A control for every option of options, in list order, under parent.
    static void SetupOptions(HasOptions& options, engine::Node* parent);
    // The control for the option's value type under parent, or null for a type without one.
    static engine::Node* SetupOption(const std::shared_ptr<Option>& option, engine::Node* parent);

    // One control each, returning its panel (null, logged, when the template is missing). A null template
    // means the editor's template for that kind of control.
    static engine::Node* SummonOption_Boolean(const std::shared_ptr<OptionOf<bool>>& option,
                                              engine::Node* parent,
                                              const engine::Node* templateNode = nullptr);
    static engine::Node* SummonOption_Int(const std::shared_ptr<OptionOf<int>>& option, engine::Node* parent,
                                          const engine::Node* templateNode = nullptr);
    static engine::Node* SummonOption_Float(const std::shared_ptr<OptionOf<float>>& option,
                                            engine::Node* parent, const engine::Node* templateNode = nullptr);
    static engine::Node* SummonOption_String(const std::shared_ptr<OptionOf<std::string>>& option,
                                             engine::Node* parent,
                                             const engine::Node* templateNode = nullptr);
    // The swatch shows the colour; it opens nothing until the editor's colour picker exists.
    static engine::Node* SummonOption_Color(const std::shared_ptr<OptionOf<glm::vec4>>& option,
                                            engine::Node* parent, const engine::Node* templateNode = nullptr);
    static engine::Node* SummonOption_Vector2(const std::shared_ptr<OptionOf<glm::vec2>>& option,
                                              engine::Node* parent,
                                              const engine::Node* templateNode = nullptr);
    static engine::Node* SummonOption_Vector3(const std::shared_ptr<OptionOf<glm::vec3>>& option,
                                              engine::Node* parent,
                                              const engine::Node* templateNode = nullptr);
    // A drop-down of the enumeration's member names in value order (Ease, PathType and RotationMode).
    template <class T>
    static engine::Node* SummonOption_Enum(std::shared_ptr<OptionOf<T>> option, engine::Node* parent,
                                           const engine::Node* templateNode = nullptr);
    // A foldable list of 2-vector rows with add and remove buttons. root is the rectangle laid out again
    // when rows come and go (parent when null).
    static engine::Node* SummonOption_List(const std::shared_ptr<OptionOf<std::vector<glm::vec2>>>& option,
                                           engine::Node* parent, engine::Node* root = nullptr,
                                           const engine::Node* templateNode = nullptr);

    // The number fields of a control: the template's first input field and copies of it beside it, one
    // per text in values, each showing its text with the given content, registered with the tab order
    // and calling onChange after every edit. fields gets them in order.
    static engine::Node* HandleVectorSpawn(const Option& option, std::span<const std::string> values,
                                           engine::InputField::ContentType content, engine::Node* parent,
                                           std::vector<engine::Ref<engine::InputField>>& fields,
                                           const std::function<void()>& onChange,
                                           const engine::Node* templateNode);

    // A copy of the template under parent, named with the translated title and showing it in
    // "TitleHolder/Title". With a description, tapping "TitleHolder" shows it in a popup; without one the
    // title is inert. The ids are translated (a text already translated passes through).
    static engine::Node* SpawnTemplate(const engine::Node* templateNode, const Option& option,
                                       engine::Node* parent);
    static engine::Node* SpawnTemplate(const engine::Node* templateNode, std::string_view id,
                                       std::optional<std::string_view> description, engine::Node* parent);
};

}  // namespace quilby
