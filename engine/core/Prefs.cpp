/*
 * Keeps typed values under string keys in one process-wide store and persists them as a JSON file.
 * Reads and writes touch an in-memory map under the store's mutex, and changes to the map raise a
 * flag. SubmitLocked turns the map into text under that lock and hands it to the writer thread;
 * Save and Flush wait for the writer after releasing the lock. Open and Close flush first, so
 * pending changes go to the file they were made for.
 */
#include "engine/core/Prefs.h"

#include <map>
#include <mutex>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/core/FileContents.h"
#include "engine/core/FileWriterThread.h"
#include "engine/core/Log.h"

namespace engine {
namespace {

using Value = std::variant<int, float, std::string>;

struct Store {
    std::mutex mutex;
    std::filesystem::path file;
    // std::less<> lets find take a string_view without building a std::string for the look-up.
    std::map<std::string, Value, std::less<>> values;
    // Set by every change since the store was last handed to the writer.
    bool changed = false;
    FileWriterThread writer;
    bool readFromFile = false;
};

Store& TheStore() {
    static Store store;
    return store;
}

// Stored as {"key": {"int": 1}} so that each key keeps its kind across a restart.
nlohmann::json ToJson(const std::map<std::string, Value, std::less<>>& values) {
    // Starts as an object so that an empty store is written as {}, which Parse accepts; a default
    // json value would be written as null and be refused.
    nlohmann::json root = nlohmann::json::object();
    for (const auto& [key, value] : values) {
        if (auto* i = std::get_if<int>(&value))
            root[key] = {{"int", *i}};
        else if (auto* f = std::get_if<float>(&value))
            root[key] = {{"float", *f}};
        else
            root[key] = {{"string", std::get<std::string>(value)}};
    }
    return root;
}

// Accepts an object with exactly one member, whose name is the kind. The JSON type must fit it:
// {"int": 1.5} is refused, while {"float": 2} reads as 2.0. On false, out is left as it was.
bool ReadEntry(const nlohmann::json& entry, Value& out) {
    if (!entry.is_object() || entry.size() != 1) return false;
    auto first = entry.begin();
    const std::string& kind = first.key();
    const nlohmann::json& value = first.value();
    if (kind == "int" && value.is_number_integer()) {
        out = value.get<int>();
    } else if (kind == "float" && value.is_number()) {
        out = value.get<float>();
    } else if (kind == "string" && value.is_string()) {
        out = value.get<std::string>();
    } else {
        return false;
    }
    return true;
}

bool Parse(const std::string& text, std::map<std::string, Value, std::less<>>& values) {
    // With exceptions turned off, malformed text gives a discarded value, which fails the object
    // check below.
    auto root = nlohmann::json::parse(text, nullptr, false);
    if (!root.is_object()) return false;
    for (const auto& [key, entry] : root.items()) {
        Value value;
        // One bad entry fails the whole text, and the entries read before it stay in values for
        // the caller to clear.
        if (!ReadEntry(entry, value)) return false;
        values.emplace(key, std::move(value));
    }
    return true;
}

void MoveAside(const std::filesystem::path& file) {
    auto aside = file;
    // Appends to the full name, so prefs.json becomes prefs.json.corrupt.
    aside += ".corrupt";
    std::error_code error;
    std::filesystem::rename(file, aside, error);
    Log::Error("The preferences file " + file.string() + " is corrupt; moved to " + aside.string() +
               " and starting with empty preferences");
}

// No conversion between kinds: after SetInt("volume", 1), GetFloat("volume", 0.5f) returns 0.5.
template <class T>
T Get(std::string_view key, T defaultValue) {
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    auto it = store.values.find(key);
    if (it == store.values.end()) return defaultValue;
    if (auto* value = std::get_if<T>(&it->second)) return *value;
    return defaultValue;
}

void Set(std::string_view key, Value value) {
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    // Replaces the old value together with its kind, so a key that held an int can become a
    // string.
    store.values.insert_or_assign(std::string(key), std::move(value));
    store.changed = true;
}

// Hands the store as it is now to the writer; under the store's lock.
bool SubmitLocked(Store& store) {
    // Cleared before the file check, so with no file open SaveIfChanged logs the error once per
    // batch of changes rather than on every call.
    store.changed = false;
    if (store.file.empty()) {
        Log::Error("Preferences have no file to be saved to");
        return false;
    }
    // The text is complete before the lock is released, so later changes to the map cannot mix
    // into this write.
    store.writer.Submit(store.file, ToJson(store.values).dump(1));
    return true;
}

}  // namespace

void Prefs::Open(const std::filesystem::path& file) {
    // Must come before the lock, because Flush takes the same non-recursive mutex, and before
    // store.file changes, so that pending changes reach the previous file.
    Flush();
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.file = file;
    store.values.clear();
    store.changed = false;
    store.readFromFile = false;
    const auto text = ReadWholeFile(file);
    // The path is already set, so a store that starts empty can still be saved.
    if (!text) return;
    if (!Parse(*text, store.values)) {
        // Drops the entries Parse stored before it met the bad one.
        store.values.clear();
        MoveAside(file);
        return;
    }
    store.readFromFile = true;
}

void Prefs::Close() {
    Flush();
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.values.clear();
    store.file.clear();
    store.changed = false;
    store.readFromFile = false;
}

const std::filesystem::path& Prefs::File() {
    return TheStore().file;
}

bool Prefs::ReadFromFile() {
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    return store.readFromFile;
}

int Prefs::GetInt(std::string_view key, int defaultValue) {
    return Get<int>(key, defaultValue);
}
float Prefs::GetFloat(std::string_view key, float defaultValue) {
    return Get<float>(key, defaultValue);
}
std::string Prefs::GetString(std::string_view key, std::string_view defaultValue) {
    return Get<std::string>(key, std::string(defaultValue));
}
void Prefs::SetInt(std::string_view key, int value) {
    Set(key, value);
}
void Prefs::SetFloat(std::string_view key, float value) {
    Set(key, value);
}
void Prefs::SetString(std::string_view key, std::string_view value) {
    Set(key, std::string(value));
}

bool Prefs::HasKey(std::string_view key) {
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    return store.values.find(key) != store.values.end();
}

void Prefs::DeleteKey(std::string_view key) {
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    // Deleting a missing key leaves the flag alone and so causes no write.
    if (auto it = store.values.find(key); it != store.values.end()) {
        store.values.erase(it);
        store.changed = true;
    }
}

void Prefs::DeleteAll() {
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    store.values.clear();
    store.changed = true;
}

// Submits even when nothing changed, unlike Flush.
bool Prefs::Save() {
    auto& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (!SubmitLocked(store)) return false;
    }
    // Waits outside the lock, so other threads can use the store while the file is written.
    return store.writer.Flush();
}

void Prefs::SaveIfChanged() {
    auto& store = TheStore();
    std::lock_guard lock(store.mutex);
    if (store.changed) SubmitLocked(store);
}

bool Prefs::Flush() {
    auto& store = TheStore();
    {
        std::lock_guard lock(store.mutex);
        if (store.changed) SubmitLocked(store);
    }
    // Waits even when nothing was submitted here, since a write from an earlier SaveIfChanged may
    // still be under way.
    return store.writer.Flush();
}

}  // namespace engine
