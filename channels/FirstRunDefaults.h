#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "channels/SaveManager.h"

namespace quilby {

// The first-run copy of the default channels the app ships, and what keeps it from replacing the user's
// own files: the first-run flag, a folder holding channels taken as set up when its preferences are
// lost, and the one-time repair of the shop channel. Storage runs it when it wakes.
class FirstRunDefaults {
public:
    using DefaultChannelScript = SaveManager::DefaultChannelScript;

    static bool IsFirstLoad(const SaveManager& storage);
    // A copy that fails (a full disk) sets defaultsMissing: the next start is a first run again.
    static void CopyDefaults(SaveManager& storage);
    static void KeepChannelsWithoutPreferences(const SaveManager& storage);
    static void FixQuilbyShop(const SaveManager& storage);
    // False when a file could not be copied.
    static bool SaveDefaultChannel(const DefaultChannelScript& script, bool replace);
    // The defaults the app ships, from their list in the assets (an app package cannot be listed).
    static std::vector<DefaultChannelScript> ReadDefaultChannelList();

private:
    static constexpr const char* kDefaultChannelList = "defaults/defaults.json";

    static bool HoldsChannelsOrPackages();
    static bool CopyDefaultFile(const std::string& assetPath, const std::filesystem::path& destination,
                                bool replace);
};

}  // namespace quilby
