#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace engine {

// The persistent preference store: integers, decimals and strings under string keys. A key holds one
// kind at a time; reading it as another kind gives the default. The whole store is one file, replaced
// atomically; changes are written on a thread of their own, once a frame at most (the engine calls
// SaveIfChanged at the end of every frame), and flushed when the store closes.
class Prefs {
public:
    // Loads the store from file (empty when the file is missing; a corrupt file is moved aside).
    static void Open(const std::filesystem::path& file);
    static void Close();
    static const std::filesystem::path& File();
    // The store was read from its file: false when the file was missing or unreadable.
    static bool ReadFromFile();

    static int GetInt(std::string_view key, int defaultValue = 0);
    static float GetFloat(std::string_view key, float defaultValue = 0);
    static std::string GetString(std::string_view key, std::string_view defaultValue = {});
    static void SetInt(std::string_view key, int value);
    static void SetFloat(std::string_view key, float value);
    static void SetString(std::string_view key, std::string_view value);

    static bool HasKey(std::string_view key);
    static void DeleteKey(std::string_view key);
    static void DeleteAll();
    // Writes the store now and waits for it; false when it could not be written.
    static bool Save();
    // Hands the store to the writer when anything changed since it was last written, without waiting.
    static void SaveIfChanged();
    // Writes what changed and waits for every write handed over; false when the last one failed.
    static bool Flush();
};

}  // namespace engine
