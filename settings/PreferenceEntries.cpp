/*
 * Builds the rows of a preference list from layout templates and ties their controls to the stored
 * preferences. An entry that edits a preference starts from a copy made by MakeEntry, gets its
 * description hooked to a tap on the card, is filled from the stored value, and only then gains
 * the listener that writes changes back. Whole and decimal numbers share SpawnNumber, which
 * reaches the store and the text form through overloads on the value type. Listeners outlive the
 * call that adds them, so they hold their texts by value and reach widgets through a Ref tested
 * before use. The caller's callback runs last.
 */
#include "settings/PreferenceEntries.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <memory>
#include <system_error>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/assets/Layouts.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/core/Prefs.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "launcher/PopupController.h"
#include "launcher/TextController.h"
#include "launcher/TranslatedText.h"

namespace quilby {
namespace {

using engine::Node;

constexpr glm::vec4 kSwitchOn{0.31f, 0.55f, 1.0f, 1};
constexpr glm::vec4 kSwitchOff{0.165f, 0.2f, 0.27f, 1};
// The knob sits at +30 when on and -30 when off, measured from its anchor, so the travel between
// the two states is 60.
constexpr float kKnobOffset = 30;
constexpr float kVoidWidth = 100;

// A copy of the entry template under holder, named after its preference and titled.
Node* MakeEntry(Node* holder, const char* templateName, const std::string& name, const std::string& title) {
    Node* entry = engine::Layouts::Instantiate(PreferenceEntries::kLayout, templateName, holder);
    // A missing template is logged here once; the Spawn methods hand the null on, so their callers
    // must expect a null entry.
    if (!entry) {
        engine::Log::Error(std::string("Preferences: ") + PreferenceEntries::kLayout + " has no " +
                           templateName);
        return nullptr;
    }
    entry->SetName(name);
    if (auto* text = entry->Find<TranslatedText>("Title")) {
        text->SetId(title);
        text->Refresh();
    }
    return entry;
}

// The description is captured by value because the tap comes long after the spawning call has
// returned. An entry whose own node has no Button just gets no description tap.
void ShowDescriptionOnTap(Node* entry, const std::string& description) {
    if (auto* card = entry->GetComponent<engine::Button>())
        card->onClick.AddListener([description] { PopupController::ShowPopup(description); });
}

void ShowSwitch(Node* entry, bool on) {
    if (auto* track = entry->Find<engine::Image>("Switch")) track->SetColor(on ? kSwitchOn : kSwitchOff);
    if (auto* knob = engine::RectTransform::Of(entry->Find("Switch/Knob")))
        knob->SetAnchoredPosition({on ? kKnobOffset : -kKnobOffset, 0});
}

// Calling an empty std::function throws std::bad_function_call, so the null callbacks the header
// allows have to be filtered out here.
void Run(const PreferenceEntries::Callback& callback) {
    if (callback) callback();
}

// The StoredValue, Store and Shown pairs differ only in int or float. SpawnNumber calls them with
// its T, and overload resolution picks the matching store access and text form; a third number
// type would need its own overload of each, and of ParseNumber.
int StoredValue(const std::string& key, int defaultValue) {
    return engine::Prefs::GetInt(key, defaultValue);
}
float StoredValue(const std::string& key, float defaultValue) {
    return engine::Prefs::GetFloat(key, defaultValue);
}
void Store(const std::string& key, int value) {
    engine::Prefs::SetInt(key, value);
}
void Store(const std::string& key, float value) {
    engine::Prefs::SetFloat(key, value);
}
std::string Shown(int value) {
    return std::to_string(value);
}
std::string Shown(float value) {
    return PreferenceEntries::FormatNumber(value);
}

// An integer or decimal entry: the stored value in a field, read back, clamped and saved when editing ends.
template <class T>
Node* SpawnNumber(Node* holder, const std::string& title, const std::string& description,
                  const std::string& key, T defaultValue, T min, T max,
                  const PreferenceEntries::Callback& callback) {
    Node* entry = MakeEntry(holder, "NumberEntry", key, title);
    if (!entry) return nullptr;
    ShowDescriptionOnTap(entry, description);
    auto* field = entry->Find<engine::InputField>("Field");
    // An entry without its field is still returned, so the list keeps its title and description;
    // it just cannot be edited.
    if (!field) {
        engine::Log::Error("Preferences: the number entry of " + key + " has no field");
        return entry;
    }
    field->SetTextWithoutNotify(Shown(StoredValue(key, defaultValue)));
    // The listener keeps a Ref instead of the raw pointer, since the field may be gone by the time
    // the edit is handled; the value is stored either way.
    engine::Ref<engine::InputField> fieldRef(field);
    field->onEndEdit.AddListener([=](const std::string& text) {
        T value{};
        // Unreadable text falls back to the default, and the default is clamped like typed input.
        // With a range of 2 to 10 and a default of 4, "1" is stored as 2, "50" as 10 and "abc" as
        // 4.
        if (!PreferenceEntries::ParseNumber(text, value)) value = defaultValue;
        value = std::clamp(value, min, max);
        Store(key, value);
        engine::Prefs::Save();
        // The field is rewritten with the value actually stored, so a clamped or rejected input
        // does not stay on screen. This and the save come before the callback, which can then read
        // the new value from the store.
        if (engine::InputField* shown = fieldRef.Get()) shown->SetTextWithoutNotify(Shown(value));
        Run(callback);
    });
    return entry;
}

// Whether the text, less surrounding spaces, is wholly one number.
template <class T>
bool ParseWhole(const std::string& text, T& value) {
    // Trims spaces and tabs, then demands that from_chars stop exactly at the trimmed end: " 12 "
    // gives 12, while "12a" stops at the "a" and fails. Blank text and numbers too large for T
    // fail too, and on failure value is left untouched.
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return false;
    const auto last = text.find_last_not_of(" \t");
    const char* begin = text.data() + first;
    const char* end = text.data() + last + 1;
    T parsed{};
    auto [stop, error] = std::from_chars(begin, end, parsed);
    if (error != std::errc() || stop != end) return false;
    value = parsed;
    return true;
}

}  // namespace

// to_chars writes the shortest text that reads back as the same float, with a point whatever the
// locale: 0.25f becomes "0.25", not "0.250000". The result is therefore safe to feed to
// ParseNumber again.
std::string PreferenceEntries::FormatNumber(float value) {
    char buffer[32];
    auto [end, error] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return error == std::errc() ? std::string(buffer, end) : std::string("0");
}

bool PreferenceEntries::ParseNumber(const std::string& text, float& value) {
    std::string withPoint = text;
    // Every comma becomes a point, so "0,5" reads as 0.5. A comma is not a thousands mark: "1,000"
    // reads as 1, and "1,000.5" ends up with two points and is refused.
    std::replace(withPoint.begin(), withPoint.end(), ',', '.');
    // from_chars accepts "inf" and "nan", and a NaN would pass through std::clamp unchanged, hence
    // the finite test. In that case value has already been written, so a caller must not use it
    // after false; SpawnNumber replaces it with the default.
    return ParseWhole(withPoint, value) && std::isfinite(value);
}

bool PreferenceEntries::ParseNumber(const std::string& text, int& value) {
    // No comma handling here: "2.5" stops at the point and counts as no number, rather than being
    // cut to 2.
    return ParseWhole(text, value);
}

Node* PreferenceEntries::SpawnBool(Node* holder, const std::string& title, const std::string& description,
                                   const std::string& key, int defaultValue, const Callback& callback) {
    Node* entry = MakeEntry(holder, "BoolEntry", key, title);
    if (!entry) return nullptr;
    ShowDescriptionOnTap(entry, description);
    ShowSwitch(entry, engine::Prefs::GetInt(key, defaultValue) > 0);
    engine::Ref<Node> entryRef(entry);
    if (auto* toggle = entry->Find<engine::Button>("Switch")) {
        toggle->onClick.AddListener([=] {
            // The flip starts from the store, not from what the switch shows. Any stored value of
            // 0 or less counts as off and turns into 1; anything above turns into 0.
            const int flipped = engine::Prefs::GetInt(key, defaultValue) <= 0 ? 1 : 0;
            engine::Prefs::SetInt(key, flipped);
            engine::Prefs::Save();
            if (Node* shown = entryRef.Get()) ShowSwitch(shown, flipped > 0);
            Run(callback);
        });
    }
    return entry;
}

Node* PreferenceEntries::SpawnInt(Node* holder, const std::string& title, const std::string& description,
                                  const std::string& key, int defaultValue, int min, int max,
                                  const Callback& callback) {
    return SpawnNumber(holder, title, description, key, defaultValue, min, max, callback);
}

Node* PreferenceEntries::SpawnFloat(Node* holder, const std::string& title, const std::string& description,
                                    const std::string& key, float defaultValue, float min, float max,
                                    const Callback& callback) {
    return SpawnNumber(holder, title, description, key, defaultValue, min, max, callback);
}

Node* PreferenceEntries::SpawnFloatSlider(Node* holder, const std::string& title,
                                          const std::string& description, const std::string& key,
                                          float defaultValue, float min, float max,
                                          const Callback& callback) {
    Node* entry = MakeEntry(holder, "SliderEntry", key, title);
    if (!entry) return nullptr;
    ShowDescriptionOnTap(entry, description);
    auto* slider = entry->Find<engine::Slider>("Slider");
    if (!slider) {
        engine::Log::Error("Preferences: the slider entry of " + key + " has no slider");
        return entry;
    }
    slider->SetMinValue(min);
    slider->SetMaxValue(max);
    // Range and value are set before the listener is added, so drawing the entry cannot write to
    // the store or run the callback.
    slider->SetValueWithoutNotify(engine::Prefs::GetFloat(key, defaultValue));
    slider->onValueChanged.AddListener([key, callback](float value) {
        engine::Prefs::SetFloat(key, value);
        Run(callback);
    });
    return entry;
}

Node* PreferenceEntries::SpawnLanguage(Node* holder, const Callback& onChanged) {
    Node* entry =
        MakeEntry(holder, "LanguageEntry", TextController::kLanguageKey, "preferences.language.title");
    if (!entry) return nullptr;
    ShowDescriptionOnTap(entry, "preferences.language.description");
    auto* dropdown = entry->Find<engine::Dropdown>("Dropdown");
    if (!dropdown) {
        engine::Log::Error("Preferences: the language entry has no drop-down");
        return entry;
    }
    std::vector<std::string> names;
    for (const LangFile& file : TextController::GetLangFiles()) names.push_back(file.language);
    dropdown->AddOptions(names);
    // A stored language without a file matches nothing: the first option shows and the store keeps it.
    const auto current = std::find(names.begin(), names.end(), TextController::GetChosenLanguage());
    const int shown = current == names.end() ? 0 : static_cast<int>(current - names.begin());
    dropdown->SetValueWithoutNotify(shown);
    // Index of the last accepted language, shared by the listener and both popup answers. It must
    // be shared state: the answers come after the listener has returned, and the next change is
    // compared with what they left behind.
    auto earlier = std::make_shared<int>(shown);
    engine::Ref<engine::Dropdown> dropdownRef(dropdown);
    dropdown->onValueChanged.AddListener([=](int chosen) {
        // Picking the language already in force asks nothing, and an index outside the names is
        // ignored before it is used to look one up.
        if (chosen == *earlier || chosen < 0 || chosen >= static_cast<int>(names.size())) return;
        const std::string& name = names[static_cast<std::size_t>(chosen)];
        PopupController::ShowPopup("popup.changelanguage",
                                   {.replacements = {name},
                                    .onYes =
                                        [=] {
                                            *earlier = chosen;
                                            // The answer holds its own copy of the name, so it
                                            // does not depend on the list still existing. The
                                            // language is set before onChanged, which may draw the
                                            // whole list again and needs the new one by then.
                                            TextController::SetNewLanguage(name, true);
                                            PopupController::ClosePopup();
                                            Run(onChanged);
                                        },
                                    .onNo =
                                        [=] {
                                            // The drop-down already shows the refused choice, so a
                                            // no puts the last accepted one back.
                                            if (engine::Dropdown* back = dropdownRef.Get())
                                                back->SetValueWithoutNotify(*earlier);
                                            PopupController::ClosePopup();
                                        }});
    });
    return entry;
}

// Has no preference behind it: name only names the node, and the card's tap is the callback
// instead of a description.
Node* PreferenceEntries::SpawnPlain(Node* holder, const std::string& name, const std::string& title,
                                    const Callback& callback) {
    Node* entry = MakeEntry(holder, "PlainEntry", name, title);
    if (!entry) return nullptr;
    if (auto* card = entry->GetComponent<engine::Button>())
        card->onClick.AddListener([callback] { Run(callback); });
    return entry;
}

Node* PreferenceEntries::SpawnVoid(Node* holder, float height) {
    Node* spacer = Node::Create("Void_" + FormatNumber(height), holder);
    spacer->AddComponent<engine::RectTransform>()->SetSizeDelta({kVoidWidth, height});
    auto* layout = spacer->AddComponent<engine::LayoutElement>();
    // The height is given both as the rect's size and as the layout element's preferred size, so
    // the gap holds whether or not a layout group arranges the holder.
    layout->SetPreferredWidth(kVoidWidth);
    layout->SetPreferredHeight(height);
    return spacer;
}

}  // namespace quilby
