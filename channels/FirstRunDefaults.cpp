#include "channels/FirstRunDefaults.h"

#include <system_error>

#include <nlohmann/json.hpp>

#include "animations/StaticUtils.h"
#include "engine/assets/Assets.h"
#include "engine/core/AtomicFile.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"

namespace quilby {

namespace fs = std::filesystem;

bool FirstRunDefaults::IsFirstLoad(const SaveManager& storage) {
    return storage.simulateFirstLoad || StaticUtils::GetSettingBoolean(SaveManager::kFirstTimeOpeningKey, 1);
}

// Every default is copied unless the user's file is there already.
void FirstRunDefaults::CopyDefaults(SaveManager& storage) {
    storage.defaultsMissing = false;
    for (const auto& script : storage.defaultChannels) {
        if (!SaveDefaultChannel(script, false)) storage.defaultsMissing = true;
    }
    if (!storage.defaultsMissing) return;
    // Written down, so that the next start is a first run again even though channels are here now.
    engine::Prefs::SetInt(SaveManager::kFirstTimeOpeningKey, 1);
    engine::Prefs::Save();
}

// Preferences that are missing or unreadable would make this start a first run, whose copies would
// replace the user's own channels and packages: a folder that holds any is taken as set up.
void FirstRunDefaults::KeepChannelsWithoutPreferences(const SaveManager& storage) {
    if (storage.simulateFirstLoad || engine::Prefs::ReadFromFile() ||
        engine::Prefs::HasKey(SaveManager::kFirstTimeOpeningKey))
        return;
    if (!HoldsChannelsOrPackages()) return;
    engine::Log::Warning(
        "The preferences are missing or unreadable; the channels and packages here are kept");
    engine::Prefs::SetInt(SaveManager::kFirstTimeOpeningKey, 0);
    engine::Prefs::SetInt(SaveManager::kFixedShopKey, 1);
    engine::Prefs::Save();
}

bool FirstRunDefaults::HoldsChannelsOrPackages() {
    return !SaveManager::FilesWithExtension(SaveManager::SAVE_FOLDER_CHANNELS, ".json").empty() ||
           !SaveManager::FilesWithExtension(SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS, ".zip").empty() ||
           !SaveManager::FilesWithExtension(SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS, ".zip").empty();
}

std::vector<FirstRunDefaults::DefaultChannelScript> FirstRunDefaults::ReadDefaultChannelList() {
    std::vector<DefaultChannelScript> list;
    auto bytes = engine::Assets::ReadBytes(kDefaultChannelList);
    if (!bytes) return list;
    auto entries = nlohmann::json::parse(*bytes, nullptr, false);
    if (!entries.is_array()) {
        engine::Log::Error(std::string("The default channel list ") + kDefaultChannelList +
                           " is not a JSON list");
        return list;
    }
    for (const auto& entry : entries) {
        if (!entry.is_object() || !entry.value("channel", nlohmann::json()).is_string()) {
            engine::Log::Error(std::string("Skipped an entry of ") + kDefaultChannelList +
                               " without a channel name");
            continue;
        }
        list.push_back({entry["channel"].get<std::string>(), entry.value("icon", std::string()),
                        entry.value("banner", std::string())});
    }
    return list;
}

// Installations from before the shop channel was fixed carry a broken copy of it: replace it with the
// shipped one, once, at the first start that is not a first run.
void FirstRunDefaults::FixQuilbyShop(const SaveManager& storage) {
    if (IsFirstLoad(storage) || engine::Prefs::GetInt(SaveManager::kFixedShopKey, 0) != 0) return;
    engine::Prefs::SetInt(SaveManager::kFixedShopKey, 1);
    engine::Prefs::Save();
    for (const auto& script : storage.defaultChannels) {
        if (script.channelFileName.find(SaveManager::kShopChannelMark) == std::string::npos) continue;
        SaveDefaultChannel(script, true);
        return;
    }
}

bool FirstRunDefaults::SaveDefaultChannel(const DefaultChannelScript& script, bool replace) {
    const std::string root = SaveManager::kDefaultsRoot;
    bool copied = true;
    if (!script.iconFileName.empty()) {
        const std::string name = script.iconFileName + ".zip";
        copied &= CopyDefaultFile(root + "Animations/Icons/" + name,
                                  SaveManager::SAVE_FOLDER_ANIMATIONS_ICONS / name, replace);
    }
    if (!script.bannerFileName.empty()) {
        const std::string name = script.bannerFileName + ".zip";
        copied &= CopyDefaultFile(root + "Animations/Banners/" + name,
                                  SaveManager::SAVE_FOLDER_ANIMATIONS_BANNERS / name, replace);
    }
    const std::string name = script.channelFileName + ".json";
    copied &= CopyDefaultFile(root + "Channels/" + name, SaveManager::SAVE_FOLDER_CHANNELS / name, replace);
    return copied;
}

// The shipped files are read through the assets, which on a phone lie inside the installed package;
// the copy replaces the destination atomically. Without replace, a file already there is the user's and
// stays as it is.
bool FirstRunDefaults::CopyDefaultFile(const std::string& assetPath, const fs::path& destination,
                                       bool replace) {
    std::error_code error;
    if (!replace && fs::exists(fs::symlink_status(destination, error))) return true;
    const auto bytes = engine::Assets::ReadBytes(assetPath);
    if (!bytes) {
        engine::Log::Error("Could not read the default file " + assetPath);
        return false;
    }
    if (engine::AtomicFile::Write(destination, *bytes)) return true;
    engine::Log::Error("Could not copy " + assetPath + " to " + destination.string());
    return false;
}

}  // namespace quilby
