#pragma once

#include <concepts>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"
#include "engine/core/Routine.h"

namespace quilby {

class AppInfo;
class Channel;

// The launcher's way to the phone: starts apps and the special targets ("quilby.market", ...), opens the
// phone's settings screens, asks for the package-visibility permission, restarts the launcher and shows
// the store's in-app review. Everything goes through engine::PhoneBridge. On a desktop that lists the
// computer's applications (AppSource) it starts them, and opens the desktop's default application for
// the special targets (the launcher's own settings for "quilby.settings"); otherwise, on a desktop or in
// the development environment, it does nothing, except that RestartApp still writes the preferences out
// (and on a desktop quits). A failed call is logged and the operation returns normally, so callers'
// routines go on.
//
// Layout properties: "ownPackageId" (the launcher's own package id, used to restart it) and
// "ownStoreLink" (its store page; by default the store link of ownPackageId).
class AndroidLinker : public engine::ComponentOf<AndroidLinker, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "AndroidLinker";
    static inline AndroidLinker* _instance = nullptr;

    static constexpr const char* kStoreLinkPrefix = "market://details?id=";
    static constexpr const char* kDefaultPackageId = "com.quilby.launcher";
    static constexpr const char* kPackagesPermission = "android.permission.QUERY_ALL_PACKAGES";

    static void LaunchApp(const Channel& channel);
    // The app or special target of appInfo.packageName.
    static void LaunchApp(const AppInfo& appInfo);
    // Starts the package; when it cannot be started, logs "App not found! Perform action? True/False"
    // and runs actionIfNotAvailable, if any.
    static void LaunchApp(const std::string& bundleId, const std::function<void()>& actionIfNotAvailable);
    // With openInPlayStore, the package's store page opens when it cannot be started. Only a real bool
    // picks this form: a lambda without captures would convert to bool as well.
    template <std::same_as<bool> Bool>
    static void LaunchApp(const std::string& bundleId, Bool openInPlayStore) {
        LaunchAppOrStorePage(bundleId, openInPlayStore);
    }
    static void LaunchCategory(const std::string& categoryId);
    static void LaunchIntent(const std::string& intentId, bool closeApp);
    static void OpenPhoneLauncherSettings();
    static void OpenPhoneGeneralSettings();
    static void OpenContacts();
    static void OpenMessages();
    static void OpenGallery();
    static void OpenMarket();
    static void CheckPackagesPerm();
    static void RestartApp();
    static void OpenQuickReview();

    const std::string& OwnPackageId() const { return ownPackageId_; }
    const std::string& OwnStoreLink() const { return ownStoreLink_; }

    void ReadProperties(const engine::PropertyReader& reader) override;

protected:
    void Awake() override;
    void OnDestroy() override;
    // Lets the bridge finish the calls that complete later (the review request).
    void Update() override;

private:
    // The instance, when there is one and the bridge is to be used now (on a phone, outside the
    // development environment); null otherwise.
    static AndroidLinker* ActiveOnPhone(const char* operation);
    // The instance, when there is one and apps are to be started now: on a phone as above, or on a
    // desktop listing its applications.
    static AndroidLinker* StartingApps(const char* operation);
    static bool LaunchDesktopTarget(AndroidLinker& linker, const std::string& packageName);
    // The settings open once the transition of the channel's start is over.
    engine::Routine OpenLauncherSettingsRoutine();
    static void LaunchAppOrStorePage(const std::string& bundleId, bool openInPlayStore);
    static void OpenStorePage(const std::string& bundleId);
    static void OpenOwnStorePage();
    static void QuitLauncher();
    static void OnReviewRequestCompleted(bool completed);

    std::string ownPackageId_ = kDefaultPackageId;
    std::string ownStoreLink_ = std::string(kStoreLinkPrefix) + kDefaultPackageId;
};

}  // namespace quilby
