#pragma once

#include <memory>
#include <string>
#include <vector>

namespace engine {
class PropertyReader;
class Texture;
}  // namespace engine

namespace quilby {

class AppInfo;

// The installed launchable apps, sorted by label, as the phone lists them; on a desktop the computer's
// applications (their icons drawn when first shown) or the sample apps, as AppSource chose. The home
// grid's controller owns the list and reads the sample apps' count and icon from its layout properties.
class InstalledApps {
public:
    void ReadProperties(const engine::PropertyReader& reader);

    // Asks the phone again, unless the number of apps has not changed since the last time; on a desktop,
    // reads the applications again when their folders changed.
    void FindAll();
    // One installed app's record, or null (logged) when its label or icon cannot be read.
    static std::shared_ptr<AppInfo> GetAppInfo(const std::string& packageName);
    bool IsAppCountAccurate() const;
    const std::vector<std::shared_ptr<AppInfo>>& Apps() const { return apps_; }

private:
    static bool HasSampleApps();
    void AddSampleApps();
    void FindDesktopApps();
    void SortByLabel();

    std::shared_ptr<engine::Texture> defaultIconTexture_;
    int numberOfApps_ = 12;
    std::vector<std::shared_ptr<AppInfo>> apps_;
    int cachedAppLength_ = 0;
    bool desktopAppsListed_ = false;
};

}  // namespace quilby
