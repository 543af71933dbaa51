#pragma once

#include <functional>
#include <string>

namespace engine {
class Node;
}

namespace quilby {

// The entries of a preference list, each a copy of a template of layouts/preferences.json added last
// under the list's holder and named after its preference. Every entry reads its value from the store
// when it is made and writes it back at once; tapping the entry's card shows its description. A null
// callback is none.
class PreferenceEntries {
public:
    static constexpr const char* kLayout = "layouts/preferences.json";
    using Callback = std::function<void()>;

    // On when the stored integer is greater than 0; a tap on the switch flips it and saves.
    static engine::Node* SpawnBool(engine::Node* holder, const std::string& title,
                                   const std::string& description, const std::string& key, int defaultValue,
                                   const Callback& callback);
    // A whole number kept within min and max when editing ends; text that is no number stores the default.
    static engine::Node* SpawnInt(engine::Node* holder, const std::string& title,
                                  const std::string& description, const std::string& key, int defaultValue,
                                  int min, int max, const Callback& callback);
    static engine::Node* SpawnFloat(engine::Node* holder, const std::string& title,
                                    const std::string& description, const std::string& key,
                                    float defaultValue, float min, float max, const Callback& callback);
    // Every move of the slider stores its value, without saving, and runs the callback.
    static engine::Node* SpawnFloatSlider(engine::Node* holder, const std::string& title,
                                          const std::string& description, const std::string& key,
                                          float defaultValue, float min, float max, const Callback& callback);
    // The languages of the language files; picking one asks first, and onChanged runs after a yes.
    static engine::Node* SpawnLanguage(engine::Node* holder, const Callback& onChanged);
    // The title alone; a tap runs the callback.
    static engine::Node* SpawnPlain(engine::Node* holder, const std::string& name, const std::string& title,
                                    const Callback& callback);
    // Empty room in the list, named "Void_" and its height.
    static engine::Node* SpawnVoid(engine::Node* holder, float height);

    // How number entries show a value and read it back (a comma counts as the point): false when the
    // whole text is not a number. The fields take any text, so that what is no number stores the default.
    static std::string FormatNumber(float value);
    static bool ParseNumber(const std::string& text, float& value);
    static bool ParseNumber(const std::string& text, int& value);
};

}  // namespace quilby
