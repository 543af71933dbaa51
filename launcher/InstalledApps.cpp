/*
 * Builds the list of apps that the launcher can show, from one of three sources: made-up samples,
 * the computer's applications or the phone's launcher activities. FindAll picks the source, and
 * IsAppCountAccurate picks it by the same tests, so the two must change together. The phone and
 * the computer are both asked through PhoneBridge for ids, labels and icons. A failed listing
 * leaves the earlier list in place.
 */
#include "launcher/InstalledApps.h"

#include <algorithm>

#include "channels/AppInfo.h"
#include "channels/CultureOrder.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/platform/PhoneBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/desktop/DesktopApplications.h"
#include "launcher/AppSource.h"
#include "launcher/TextController.h"

namespace quilby {

void InstalledApps::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("defaultIconTexture")) defaultIconTexture_ = reader.TextureAsset("defaultIconTexture");
    // A negative count from the layout becomes 0.
    numberOfApps_ = std::max(0, reader.Int("numberOfApps", numberOfApps_));
}

bool InstalledApps::HasSampleApps() {
    // A development run uses the samples on every platform, a phone included.
    if (engine::Platform::IsDevelopment()) return true;
    return !engine::Platform::IsPhone() && !AppSource::UsesDesktopApps();
}

void InstalledApps::FindAll() {
    if (HasSampleApps()) {
        AddSampleApps();
        return;
    }
    if (!engine::Platform::IsPhone()) {
        FindDesktopApps();
        return;
    }
    auto activities = engine::PhoneBridge::Current().QueryLauncherActivities();
    if (!activities) {
        engine::Log::Error("AppController.FindAllApps: the launcher activities could not be listed");
        return;
    }
    int count = static_cast<int>(activities->size());
    // The number of activities decides whether the phone's list is built again, as asking for
    // every label and icon is the larger work.
    if (count == cachedAppLength_) return;
    apps_.clear();
    // Counts the activities listed, not the records kept. If 40 are listed and 2 have no readable
    // icon, apps_ holds 38 but 40 is stored, and IsAppCountAccurate compares 40 with 40.
    cachedAppLength_ = count;
    for (const std::string& package : *activities)
        if (auto app = GetAppInfo(package)) apps_.push_back(std::move(app));
    SortByLabel();
}

void InstalledApps::FindDesktopApps() {
    // The locale is set before the labels are asked for, so that they can come in the chosen
    // language.
    engine::DesktopApplications::Shared().SetLocale(
        TextController::LocaleOfLanguage(TextController::GetChosenLanguage()));
    engine::PhoneBridge& desktop = engine::PhoneBridge::Current();
    auto ids = desktop.QueryLauncherActivities();
    if (!ids) return;
    apps_.clear();
    // Set once a listing has succeeded, even an empty one, so that a computer without applications
    // still counts as listed.
    desktopAppsListed_ = true;
    for (const std::string& id : *ids) {
        auto label = desktop.GetApplicationLabel(id);
        if (!label) continue;
        auto app = std::make_shared<AppInfo>(*label, id, defaultIconTexture_);
        // The id is copied into the function because it runs later, after this loop has ended. A
        // missing icon gives empty bytes here, while on a phone the app is left out.
        app->SetIconSource([id] { return engine::PhoneBridge::Current().GetIcon(id).value_or(""); });
        apps_.push_back(std::move(app));
    }
    SortByLabel();
}

void InstalledApps::SortByLabel() {
    // The sort is stable, so apps with equal names stay in the order they were listed.
    std::stable_sort(apps_.begin(), apps_.end(),
                     [](const auto& a, const auto& b) { return CultureOrder::Less(a->name, b->name); });
}

void InstalledApps::AddSampleApps() {
    // The samples are made once; later calls keep the same records. The default count of 12 gives
    // com.test.0 to com.test.11.
    if (!apps_.empty()) return;
    for (int i = 0; i < numberOfApps_; ++i)
        apps_.push_back(std::make_shared<AppInfo>("App nº" + std::to_string(i),
                                                  "com.test." + std::to_string(i), defaultIconTexture_));
}

std::shared_ptr<AppInfo> InstalledApps::GetAppInfo(const std::string& packageName) {
    engine::PhoneBridge& phone = engine::PhoneBridge::Current();
    auto label = phone.GetApplicationLabel(packageName);
    if (!label) {
        engine::Log::Error("AppController.GetAppInfo: no label for " + packageName);
        return nullptr;
    }
    auto bytes = phone.GetIcon(packageName);
    // A missing icon and one that cannot be decoded end the same way, with a null record that
    // FindAll leaves out.
    auto icon = bytes ? engine::Texture::Decode(*bytes) : nullptr;
    if (!icon) {
        engine::Log::Error("AppController.GetAppInfo: no icon for " + packageName);
        return nullptr;
    }
    return std::make_shared<AppInfo>(*label, packageName, std::move(icon));
}

bool InstalledApps::IsAppCountAccurate() const {
    if (HasSampleApps()) return !apps_.empty();
    // The computer's list also goes stale when its applications have changed since they were read,
    // whatever their number.
    if (!engine::Platform::IsPhone())
        return desktopAppsListed_ && !engine::DesktopApplications::Shared().ChangedSinceRead();
    auto activities = engine::PhoneBridge::Current().QueryLauncherActivities();
    // A failed query counts as not accurate.
    return activities && static_cast<int>(activities->size()) == cachedAppLength_;
}

}  // namespace quilby
