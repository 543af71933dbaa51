/*
 * Builds the panels through which an object's options are edited. SetupOption picks a builder by
 * the option's type; the builder copies a template through SpawnTemplate, fills it from the getter
 * and adds listeners that hand edits to the setter. Listeners that edit share ownership of the
 * option, while they hold nodes and components through Refs that may become empty. Number and
 * vector options share HandleVectorSpawn, and a list builds its item rows by going back through
 * SetupOption.
 */
#include "animations/OptionsSpawner.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <system_error>
#include <type_traits>
#include <utility>

#include "animations/EnumMemberNames.h"
#include "animations/HasOptions.h"
#include "animations/StaticUtils.h"
#include "editor/ColorPickerController.h"
#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Button.h"
#include "engine/ui/ColorHex.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Text.h"
#include "launcher/PopupController.h"
#include "launcher/TabController.h"
#include "launcher/TextController.h"

namespace quilby {
namespace {

using engine::InputField;
using engine::Node;
using engine::Ref;
using FieldList = std::vector<Ref<InputField>>;

// The length of this array also caps how many fields one control can have.
constexpr std::array<const char*, 3> kFieldNames{"X", "Y", "Z"};
constexpr std::array<const char*, 3> kAxisLabels{"x", "y", "z"};
// Where the list's arrow points: down while the rows show, right while they are folded away.
constexpr float kArrowOpenDegrees = 0;
constexpr float kArrowFoldedDegrees = 90;

// The named default is looked up only when the caller gave no template of its own.
const Node* TemplateOr(const Node* given, const char* name) {
    return given ? given : engine::Layouts::Template(OptionsSpawner::kTemplates, name);
}

// A named part of a panel with the component asked for; logged when the template lacks it.
template <class T>
T* Part(const Node* panel, std::string_view path) {
    T* component = panel->Find<T>(path);
    if (!component)
        engine::Log::Error("OptionsSpawner: the panel \"" + panel->Name() + "\" has no " + T::kTypeName +
                           " at " + std::string(path));
    return component;
}

InputField* FirstField(const Node* panel) {
    auto* field = panel->GetComponentInChildren<InputField>(true);
    if (!field) engine::Log::Error("OptionsSpawner: the panel \"" + panel->Name() + "\" has no input field");
    return field;
}

// The whole text as a number, or nothing for a text that is not one (empty, a lone sign or point, or past
// the type's range).
template <class Number>
std::optional<Number> ParseNumber(const std::string& text) {
    Number value{};
    const char* end = text.data() + text.size();
    // from_chars ignores the user's locale, so the decimal separator is a point everywhere. It
    // stops at the first character it cannot use, and the test on stop refuses the rest: "1.5x"
    // stops at "x" and gives nothing, not 1.5.
    auto [stop, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || stop != end) return std::nullopt;
    if constexpr (std::is_floating_point_v<Number>) {
        // from_chars accepts "inf" and "nan" as floating-point numbers, so they are refused here.
        if (!std::isfinite(value)) return std::nullopt;
    }
    return value;
}

// The shortest text that reads back as the same float, without an exponent, which number fields refuse.
std::string FloatText(float value) {
    // Fixed notation needs at most 39 digits before the point for the largest float, and about 50
    // characters for the smallest ones, so 64 are enough. For example, 1e-7 becomes "0.0000001".
    std::array<char, 64> buffer{};
    auto [end, error] =
        std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
    if (error != std::errc()) return "0";
    return std::string(buffer.data(), end);
}

// Every field's number, or nothing when any of them does not parse.
std::optional<std::vector<float>> ParseAll(const FieldList& fields) {
    std::vector<float> values;
    for (const auto& ref : fields) {
        const InputField* field = ref.Get();
        // A single field that is gone or half typed, such as a lone "-", gives nothing for the
        // whole set, so callers keep the old value until every field parses again.
        std::optional<float> value = field ? ParseNumber<float>(field->GetText()) : std::nullopt;
        if (!value) return std::nullopt;
        values.push_back(*value);
    }
    return values;
}

// The option as the option of its value type, or null (logged) when its type says otherwise.
template <class T>
std::shared_ptr<OptionOf<T>> As(const std::shared_ptr<Option>& option) {
    // The type member is public and can differ from the object's real class, so the cast decides
    // and not the tag.
    auto typed = std::dynamic_pointer_cast<OptionOf<T>>(option);
    if (!typed)
        engine::Log::Error("OptionsSpawner: the option \"" + option->tag + "\" does not hold its type");
    return typed;
}

// Taking a Ref lets click handlers call this after the root is gone, when it does nothing.
void Relayout(const Ref<Node>& root) {
    if (Node* node = root.Get()) {
        if (auto* rect = engine::RectTransform::Of(node))
            engine::LayoutRebuilder::ForceRebuildLayoutImmediate(rect);
    }
}

void PointArrow(Node* arrow, bool open) {
    if (auto* rect = engine::RectTransform::Of(arrow))
        rect->SetLocalEulerAngles({0, 0, open ? kArrowOpenDegrees : kArrowFoldedDegrees});
}

// A field's axis letter, shown only where a control has more than one field.
void ShowAxis(const Node* field, const char* label) {
    // A template without an "Axis" node is left as it is; a null label hides the node where there
    // is one.
    Node* axis = field->Find("Axis");
    if (!axis) return;
    axis->SetActive(label != nullptr);
    if (auto* text = axis->GetComponent<engine::Text>(); text && label) text->SetText(label);
}

using VectorOption = OptionOf<std::vector<glm::vec2>>;

// A 2-vector row for the list's item at index, which reads and writes that item of the list.
void AddListRow(const std::shared_ptr<VectorOption>& list, size_t index, Node* rows) {
    // The row keeps the list option and an index, not a reference to the item. Each write fetches
    // the list anew, changes one item and stores the whole list, so edits from other rows are
    // kept: with (1,2) and (3,4), writing (5,6) at index 1 stores (1,2) and (5,6).
    std::shared_ptr<Option> item = Option::Create<glm::vec2>(
        OptionsSpawner::kListItemLabel,
        [list, index] {
            const std::vector<glm::vec2> items = list->getter();
            // A row can outlast its item, since removal shortens the list before the row goes; it
            // then reads (0,0) and writes nothing.
            return index < items.size() ? items[index] : glm::vec2(0);
        },
        [list, index](glm::vec2 value) {
            std::vector<glm::vec2> items = list->getter();
            if (index >= items.size()) return;
            items[index] = value;
            list->setter(std::move(items));
        });
    OptionsSpawner::SetupOption(item, rows);
}

void RemoveLastRow(Node* rows) {
    // Destroyed rows stay among the children for a while, so the search runs from the end and
    // skips them. Two removals in one frame therefore take two different rows.
    for (int i = rows->ChildCount() - 1; i >= 0; --i) {
        Node* row = rows->Child(i);
        if (row->IsDestroyed()) continue;
        // Out of the layout now; gone at the end of the frame.
        row->SetActive(false);
        engine::Destroy(row);
        return;
    }
}

}  // namespace

void OptionsSpawner::SetupOptions(HasOptions& options, Node* parent) {
    // Sole ownership becomes shared here, because the listeners copy the pointer and need the
    // option after this call returns.
    for (auto& option : options.GetOptions()) SetupOption(std::shared_ptr<Option>(std::move(option)), parent);
    // The layout is rebuilt after the last row is in, so that it takes all of them into account.
    Relayout(Ref<Node>(parent));
}

// Returns the new panel, or null for an empty option, a type that As refuses or a template that
// could not be copied. The tag picks the branch, and As confirms it before a builder uses the
// typed getter and setter.
Node* OptionsSpawner::SetupOption(const std::shared_ptr<Option>& option, Node* parent) {
    if (!option) return nullptr;
    switch (option->type) {
        case OptionType::Int:
            if (auto typed = As<int>(option)) return SummonOption_Int(typed, parent);
            break;
        case OptionType::Float:
            if (auto typed = As<float>(option)) return SummonOption_Float(typed, parent);
            break;
        case OptionType::Vector2:
            if (auto typed = As<glm::vec2>(option)) return SummonOption_Vector2(typed, parent);
            break;
        case OptionType::Vector3:
            if (auto typed = As<glm::vec3>(option)) return SummonOption_Vector3(typed, parent);
            break;
        case OptionType::Color:
            if (auto typed = As<glm::vec4>(option)) return SummonOption_Color(typed, parent);
            break;
        case OptionType::Ease:
            if (auto typed = As<engine::Ease>(option)) return SummonOption_Enum(std::move(typed), parent);
            break;
        case OptionType::PathType:
            if (auto typed = As<engine::PathType>(option)) return SummonOption_Enum(std::move(typed), parent);
            break;
        case OptionType::Bool:
            if (auto typed = As<bool>(option)) return SummonOption_Boolean(typed, parent);
            break;
        case OptionType::String:
            if (auto typed = As<std::string>(option)) return SummonOption_String(typed, parent);
            break;
        case OptionType::RotationMode:
            if (auto typed = As<RotationMode>(option)) return SummonOption_Enum(std::move(typed), parent);
            break;
        case OptionType::Vector2List:
            if (auto typed = As<std::vector<glm::vec2>>(option)) return SummonOption_List(typed, parent);
            break;
    }
    return nullptr;
}

Node* OptionsSpawner::SummonOption_Boolean(const std::shared_ptr<OptionOf<bool>>& option, Node* parent,
                                           const Node* templateNode) {
    Node* panel = SpawnTemplate(TemplateOr(templateNode, kBooleanTemplate), *option, parent);
    if (!panel) return nullptr;
    StaticUtils::ChangeBooleanImage(panel, option->getter());
    if (auto* button = Part<engine::Button>(panel, "ImageHolder")) {
        Ref<Node> painted(panel);
        button->onClick.AddListener([option, painted] {
            option->setter(!option->getter());
            // The image is painted from the getter after the write, so it shows the value the
            // option now holds and not the one asked for.
            if (painted) StaticUtils::ChangeBooleanImage(painted.Get(), option->getter());
        });
    }
    return panel;
}

Node* OptionsSpawner::SummonOption_Int(const std::shared_ptr<OptionOf<int>>& option, Node* parent,
                                       const Node* templateNode) {
    // The list is shared because the closure below is made while it is still empty;
    // HandleVectorSpawn fills the same list afterwards, and the closure reads it when the user
    // types.
    auto fields = std::make_shared<FieldList>();
    const std::array<std::string, 1> text{std::to_string(option->getter())};
    return HandleVectorSpawn(
        *option, text, InputField::ContentType::IntegerNumber, parent, *fields,
        [option, fields] {
            const InputField* field = fields->front().Get();
            // Text that is no whole number, or is past the range of int, writes nothing and the
            // option keeps its last value.
            if (auto value = field ? ParseNumber<int>(field->GetText()) : std::nullopt)
                option->setter(*value);
        },
        TemplateOr(templateNode, kVectorTemplate));
}

Node* OptionsSpawner::SummonOption_Float(const std::shared_ptr<OptionOf<float>>& option, Node* parent,
                                         const Node* templateNode) {
    auto fields = std::make_shared<FieldList>();
    const std::array<std::string, 1> text{FloatText(option->getter())};
    return HandleVectorSpawn(
        *option, text, InputField::ContentType::DecimalNumber, parent, *fields,
        [option, fields] {
            // ParseAll returns one value per field, and the listener that leads here belongs to a
            // field, so there is a first value once the user can type.
            if (auto values = ParseAll(*fields)) option->setter(values->front());
        },
        TemplateOr(templateNode, kVectorTemplate));
}

Node* OptionsSpawner::SummonOption_Vector2(const std::shared_ptr<OptionOf<glm::vec2>>& option, Node* parent,
                                           const Node* templateNode) {
    auto fields = std::make_shared<FieldList>();
    const glm::vec2 value = option->getter();
    // The order of the texts fixes the order of the fields, and with it which parsed number
    // becomes x and which y.
    const std::array<std::string, 2> texts{FloatText(value.x), FloatText(value.y)};
    return HandleVectorSpawn(
        *option, texts, InputField::ContentType::DecimalNumber, parent, *fields,
        [option, fields] {
            // Typing in one field rewrites the whole vector from the texts of both: "1.5" typed in
            // X beside "2" in Y stores (1.5, 2).
            if (auto values = ParseAll(*fields)) option->setter({(*values)[0], (*values)[1]});
        },
        TemplateOr(templateNode, kVectorTemplate));
}

Node* OptionsSpawner::SummonOption_Vector3(const std::shared_ptr<OptionOf<glm::vec3>>& option, Node* parent,
                                           const Node* templateNode) {
    auto fields = std::make_shared<FieldList>();
    const glm::vec3 value = option->getter();
    const std::array<std::string, 3> texts{FloatText(value.x), FloatText(value.y), FloatText(value.z)};
    return HandleVectorSpawn(
        *option, texts, InputField::ContentType::DecimalNumber, parent, *fields,
        [option, fields] {
            // Three texts gave three fields, so when ParseAll succeeds all three indices exist.
            if (auto values = ParseAll(*fields)) option->setter({(*values)[0], (*values)[1], (*values)[2]});
        },
        TemplateOr(templateNode, kVectorTemplate));
}

Node* OptionsSpawner::SummonOption_String(const std::shared_ptr<OptionOf<std::string>>& option, Node* parent,
                                          const Node* templateNode) {
    Node* panel = SpawnTemplate(TemplateOr(templateNode, kStringTemplate), *option, parent);
    InputField* field = panel ? FirstField(panel) : nullptr;
    // Without an input field the panel still stays, showing its title but editing nothing.
    if (!field) return panel;
    field->SetContentType(InputField::ContentType::Standard);
    field->SetTextWithoutNotify(option->getter());
    // Added after the field is filled, so showing the current text does not write it back to the
    // option.
    field->onValueChanged.AddListener([option](const std::string& text) { option->setter(text); });
    TabController::AddInputField(field);
    return panel;
}

Node* OptionsSpawner::SummonOption_Color(const std::shared_ptr<OptionOf<glm::vec4>>& option, Node* parent,
                                         const Node* templateNode) {
    Node* panel = SpawnTemplate(TemplateOr(templateNode, kColorTemplate), *option, parent);
    if (!panel) return nullptr;
    auto* swatch = Part<engine::Image>(panel, "ColorHolder/Color");
    auto* hex = panel->Find<engine::Text>("Hex");
    const glm::vec4 colour = option->getter();
    if (swatch) swatch->SetColor(colour);
    if (hex) hex->SetText(engine::ColorHex::Format(colour));
    // The button that opens the picker sits on the swatch's own node. Without a swatch or button
    // the panel only displays, while a missing "Hex" merely leaves out the text.
    auto* button = swatch ? swatch->GetNode()->GetComponent<engine::Button>() : nullptr;
    if (!button) return panel;
    Ref<engine::Image> shownSwatch(swatch);
    Ref<engine::Text> shownHex(hex);
    button->onClick.AddListener([option, shownSwatch, shownHex] {
        // The getter is called at the click, so the picker opens on the current colour. If it
        // reports a colour after the panel is gone, the Refs skip the repaint but the setter still
        // receives it.
        ColorPickerController::ShowColorPicker(option->getter(), [option, shownSwatch, shownHex](glm::vec4 picked) {
            if (shownSwatch) shownSwatch->SetColor(picked);
            if (shownHex) shownHex->SetText(engine::ColorHex::Format(picked));
            option->setter(picked);
        });
    });
    return panel;
}

template <class T>
Node* OptionsSpawner::SummonOption_Enum(std::shared_ptr<OptionOf<T>> option, Node* parent,
                                        const Node* templateNode) {
    Node* panel = SpawnTemplate(TemplateOr(templateNode, kDropdownTemplate), *option, parent);
    auto* dropdown = panel ? Part<engine::Dropdown>(panel, "Dropdown") : nullptr;
    if (!dropdown) return panel;
    // The place of a name in this span is taken as the numeric value of its enumerator, in both
    // directions. The enumerators must therefore count up from 0 without gaps, in the order of the
    // names.
    const std::span<const std::string_view> names = NamesOf(T{});
    const int count = static_cast<int>(names.size());
    dropdown->ClearOptions();
    dropdown->AddOptions(std::vector<std::string>(names.begin(), names.end()));
    const int current = static_cast<int>(option->getter());
    // A value without a name shows as the first entry, but the option keeps it until the user
    // picks something, because nothing is notified here.
    dropdown->SetValueWithoutNotify(current >= 0 && current < count ? current : 0);
    dropdown->onValueChanged.AddListener([option, count](int index) {
        if (index >= 0 && index < count) option->setter(static_cast<T>(index));
    });
    return panel;
}

// The template is defined in this file, so each enum type that other files use it with needs an
// instantiation here.
template Node* OptionsSpawner::SummonOption_Enum<engine::Ease>(std::shared_ptr<OptionOf<engine::Ease>>, Node*,
                                                               const Node*);
template Node* OptionsSpawner::SummonOption_Enum<engine::PathType>(
    std::shared_ptr<OptionOf<engine::PathType>>, Node*, const Node*);
template Node* OptionsSpawner::SummonOption_Enum<RotationMode>(std::shared_ptr<OptionOf<RotationMode>>, Node*,
                                                               const Node*);

// Builds a foldable list: one row per item inside "Foldout", and buttons that fold it, add an item
// or remove the last one. The rows must stay in step with the list, since each row knows its item
// only by index.
Node* OptionsSpawner::SummonOption_List(const std::shared_ptr<OptionOf<std::vector<glm::vec2>>>& option,
                                        Node* parent, Node* root, const Node* templateNode) {
    Node* panel = SpawnTemplate(TemplateOr(templateNode, kFoldoutTemplate), *option, parent);
    Node* foldout = panel ? panel->Find("Foldout") : nullptr;
    if (!foldout) {
        if (panel) engine::Log::Error("OptionsSpawner: the list \"" + panel->Name() + "\" has no Foldout");
        return panel;
    }
    // Folding or changing the rows alters the height of what surrounds the list, so a caller can
    // name a node further out to be laid out again; otherwise the parent is used.
    const Ref<Node> relaid(root ? root : parent);
    const Ref<Node> rows(foldout);
    const size_t count = option->getter().size();
    for (size_t i = 0; i < count; ++i) AddListRow(option, i, foldout);
    Relayout(relaid);

    Node* arrow = panel->Find("TitleHolder/Arrow");
    const Ref<Node> pointer(arrow);
    // The arrow starts from the state the template gives the rows, folded or not.
    PointArrow(arrow, foldout->ActiveSelf());
    if (auto* button = Part<engine::Button>(panel, "TitleHolder/Arrow")) {
        button->onClick.AddListener([rows, pointer, relaid] {
            if (!rows) return;
            rows->SetActive(!rows->ActiveSelf());
            PointArrow(pointer.Get(), rows->ActiveSelf());
            Relayout(relaid);
        });
    }
    if (auto* button = Part<engine::Button>(panel, "TitleHolder/Add")) {
        button->onClick.AddListener([option, rows, pointer, relaid] {
            if (!rows) return;
            // Adding unfolds the rows, so the new one is visible at once.
            rows->SetActive(true);
            PointArrow(pointer.Get(), true);
            std::vector<glm::vec2> items = option->getter();
            items.emplace_back(0, 0);
            // Passed as a copy because the size is needed just below: with two items before, the
            // list now has three and the new row gets index 2.
            option->setter(items);
            AddListRow(option, items.size() - 1, rows.Get());
            Relayout(relaid);
        });
    }
    if (auto* button = Part<engine::Button>(panel, "TitleHolder/Remove")) {
        button->onClick.AddListener([option, rows, relaid] {
            std::vector<glm::vec2> items = option->getter();
            // Both conditions are checked before anything changes, so an item never goes without
            // its row, nor a row without its item.
            if (items.empty() || !rows) return;
            items.pop_back();
            option->setter(std::move(items));
            RemoveLastRow(rows.Get());
            Relayout(relaid);
        });
    }
    return panel;
}

// Makes one input field per value: the panel's own field takes the first, and copies take the
// others. It refills fields in the order of values, which the callers' onChange closures rely on
// when they read the numbers back by position. Each listener keeps its own copy of onChange, so
// the caller's function need not outlive the call.
Node* OptionsSpawner::HandleVectorSpawn(const Option& option, std::span<const std::string> values,
                                        InputField::ContentType content, Node* parent, FieldList& fields,
                                        const std::function<void()>& onChange, const Node* templateNode) {
    Node* panel = SpawnTemplate(templateNode, option, parent);
    InputField* first = panel ? FirstField(panel) : nullptr;
    // Returns with fields untouched and no listener added, so onChange never runs for such a
    // panel.
    if (!first) return panel;
    Node* firstNode = first->GetNode();
    // The copies come from the template's field: the live one already wears its tint.
    const InputField* original = templateNode->GetComponentInChildren<InputField>(true);
    const bool severalFields = values.size() > 1;
    std::vector<Node*> nodes{firstNode};
    for (size_t i = 1; i < values.size() && i < kFieldNames.size(); ++i) {
        Node* copy = engine::Instantiate(*original->GetNode(), firstNode->Parent());
        // The copies go directly behind the first field, ahead of whatever followed it: with the
        // first at 4, the second goes to 5 and the third to 6.
        copy->SetSiblingIndex(firstNode->SiblingIndex() + static_cast<int>(i));
        nodes.push_back(copy);
    }
    fields.clear();
    for (size_t i = 0; i < nodes.size(); ++i) {
        if (severalFields) nodes[i]->SetName(kFieldNames[i]);
        ShowAxis(nodes[i], severalFields ? kAxisLabels[i] : nullptr);
        auto* field = nodes[i]->GetComponent<InputField>();
        field->SetContentType(content);
        // Filled silently and before the listener is added, because onChange reads every field and
        // the later ones are not in the list yet.
        field->SetTextWithoutNotify(values[i]);
        field->onValueChanged.AddListener([onChange](const std::string&) { onChange(); });
        TabController::AddInputField(field);
        fields.emplace_back(field);
    }
    return panel;
}

Node* OptionsSpawner::SpawnTemplate(const Node* templateNode, const Option& option, Node* parent) {
    return SpawnTemplate(templateNode, option.tag, option.info, parent);
}

// Returns null only when there is no template or the copy fails. A missing title or button costs
// the panel just that part, and the builders go on with the rest.
Node* OptionsSpawner::SpawnTemplate(const Node* templateNode, std::string_view id,
                                    std::optional<std::string_view> description, Node* parent) {
    if (!templateNode) {
        engine::Log::Error("OptionsSpawner.SpawnTemplate: no template for \"" + std::string(id) + "\"");
        return nullptr;
    }
    const std::string title = TextController::GetTranslation(id);
    Node* panel = engine::Instantiate(*templateNode, parent);
    if (!panel) return nullptr;
    // The title also becomes the node's name, which the log messages above quote to tell panels
    // apart.
    panel->SetName(title);
    if (auto* text = Part<engine::Text>(panel, "TitleHolder/Title")) text->SetText(title);

    // A missing description and one whose translation is empty are treated alike: the info mark is
    // hidden and the title cannot be clicked.
    const std::string info = description ? TextController::GetTranslation(*description) : std::string();
    if (Node* mark = panel->Find("TitleHolder/Info")) mark->SetActive(!info.empty());
    auto* holder = Part<engine::Button>(panel, "TitleHolder");
    if (!holder) return panel;
    holder->SetInteractable(!info.empty());
    // The text is captured by value, since the click comes long after this function has returned.
    if (!info.empty()) holder->onClick.AddListener([info] { PopupController::ShowPopup(info); });
    return panel;
}

}  // namespace quilby
