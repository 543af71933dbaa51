/*
 * Opens apps, store pages and system screens for the launcher, through PhoneBridge or, for the
 * user's default applications on a desktop, through DesktopApplications. The static methods look
 * up the one claimed linker and check the platform before they act, mostly through ActiveOnPhone
 * or StartingApps. A channel is matched by package name, first against the desktop targets where
 * those apply, then against the special targets, and is otherwise started as a plain package.
 * Restarting and the review request follow paths of their own, with a quit and the store page as
 * their fallbacks.
 */
#include "launcher/AndroidLinker.h"

#include <optional>
#include <string_view>
#include <utility>

#include "channels/AppInfo.h"
#include "channels/Channel.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/Log.h"
#include "engine/core/Prefs.h"
#include "engine/platform/PhoneBridge.h"
#include "engine/platform/Platform.h"
#include "engine/platform/desktop/DesktopApplications.h"
#include "engine/runtime/Engine.h"
#include "launcher/AppController.h"
#include "launcher/AppSource.h"
#include "launcher/SingleInstance.h"
#include "settings/SettingsController.h"

namespace quilby {
namespace {

constexpr const char* kContactsCategory = "android.intent.category.APP_CONTACTS";
constexpr const char* kMessagingCategory = "android.intent.category.APP_MESSAGING";
constexpr const char* kGalleryCategory = "android.intent.category.APP_GALLERY";
constexpr const char* kMarketCategory = "android.intent.category.APP_MARKET";
constexpr const char* kHomeSettings = "android.settings.HOME_SETTINGS";
constexpr const char* kGeneralSettings = "android.settings.SETTINGS";
constexpr const char* kPreferredVideoApp = "com.vanced.android.youtube";
constexpr const char* kVideoApp = "com.google.android.youtube";
constexpr const char* kDiscApp = "org.dolphinemu.dolphinemu";

// The channels that open a phone function instead of an app.
struct SpecialTarget {
    std::string_view packageName;
    // A plain function pointer, so a lambda in the table cannot capture anything.
    void (*start)();
};

// The video entry starts the second app only as the first one's fallback, so it runs when the
// first is reported as not started, but not when the query for it failed.
const SpecialTarget kSpecialTargets[] = {
    {"quilby.contacts", &AndroidLinker::OpenContacts},
    {"quilby.youtube",
     [] { AndroidLinker::LaunchApp(kPreferredVideoApp, [] { AndroidLinker::LaunchApp(kVideoApp, true); }); }},
    {"quilby.messaging", &AndroidLinker::OpenMessages},
    {"quilby.gallery", &AndroidLinker::OpenGallery},
    {"quilby.settings", &AndroidLinker::OpenPhoneLauncherSettings},
    {"quilby.disc", [] { AndroidLinker::LaunchApp(kDiscApp, true); }},
    {"quilby.market", &AndroidLinker::OpenMarket},
};

// The special targets on a desktop: the user's default application of a kind.
struct DesktopTarget {
    std::string_view packageName;
    engine::DesktopAppKind kind;
};

// Each special target except settings has an entry here. One added only to kSpecialTargets would
// fall through to its phone action on a desktop, and the category and intent launches do nothing
// there.
constexpr DesktopTarget kDesktopTargets[] = {
    {"quilby.contacts", engine::DesktopAppKind::Contacts},
    {"quilby.youtube", engine::DesktopAppKind::Video},
    {"quilby.messaging", engine::DesktopAppKind::Messaging},
    {"quilby.gallery", engine::DesktopAppKind::Gallery},
    {"quilby.disc", engine::DesktopAppKind::ConsoleEmulator},
    {"quilby.market", engine::DesktopAppKind::SoftwareCentre},
};
// Kept out of the table because it opens the launcher's own settings, not an application of some
// kind.
constexpr std::string_view kSettingsTarget = "quilby.settings";

}  // namespace

void AndroidLinker::Awake() {
    SingleInstance<AndroidLinker>::Claim(this);
}

void AndroidLinker::OnDestroy() {
    SingleInstance<AndroidLinker>::Release(this);
}

void AndroidLinker::ReadProperties(const engine::PropertyReader& reader) {
    ownPackageId_ = reader.String("ownPackageId", ownPackageId_);
    // The package id has to be read before this, since the fallback link is built from it.
    ownStoreLink_ = reader.String("ownStoreLink", kStoreLinkPrefix + ownPackageId_);
}

// Only the claimed instance polls, so a second linker in the scene does not poll the bridge again
// in the same frame.
void AndroidLinker::Update() {
    if (_instance == this && (engine::Platform::IsPhone() || AppSource::UsesDesktopApps()))
        engine::PhoneBridge::Current().Poll();
}

// Gives the linker only on a phone outside development, and null otherwise. Callers treat null as
// "do nothing". The instance is required first, so that lookup is made whatever the platform.
AndroidLinker* AndroidLinker::ActiveOnPhone(const char* operation) {
    AndroidLinker* linker = SingleInstance<AndroidLinker>::Require(operation);
    if (!linker || !engine::Platform::IsPhone() || engine::Platform::IsDevelopment()) return nullptr;
    return linker;
}

// A wider gate than ActiveOnPhone, for starting apps: where desktop apps are in use, the phone and
// development checks do not apply and a claimed linker is enough.
AndroidLinker* AndroidLinker::StartingApps(const char* operation) {
    if (!AppSource::UsesDesktopApps()) return ActiveOnPhone(operation);
    return SingleInstance<AndroidLinker>::Require(operation);
}

void AndroidLinker::LaunchApp(const Channel& channel) {
    LaunchApp(*channel.info);
}

// The order matters: a desktop target has to be caught before the special targets, because both
// tables use the same package names.
void AndroidLinker::LaunchApp(const AppInfo& appInfo) {
    AndroidLinker* linker = StartingApps("LaunchApp");
    if (!linker) return;
    if (AppSource::UsesDesktopApps() && LaunchDesktopTarget(*linker, appInfo.packageName)) return;
    for (const SpecialTarget& target : kSpecialTargets) {
        if (target.packageName == appInfo.packageName) {
            target.start();
            return;
        }
    }
    // The empty function means that no fallback runs when the package does not start.
    LaunchApp(appInfo.packageName, std::function<void()>());
}

// True means the name was recognised, not that something started. A missing default application is
// logged and still gives true, so the caller does not go on to the phone's targets.
bool AndroidLinker::LaunchDesktopTarget(AndroidLinker& linker, const std::string& packageName) {
    if (packageName == kSettingsTarget) {
        linker.StartRoutine(linker.OpenLauncherSettingsRoutine());
        return true;
    }
    for (const DesktopTarget& target : kDesktopTargets) {
        if (target.packageName != packageName) continue;
        engine::DesktopApplications& applications = engine::DesktopApplications::Shared();
        // Refreshed on each launch, before the default is looked up, so that the choice is made
        // from the current list.
        applications.Refresh();
        if (const engine::DesktopApplication* chosen = applications.DefaultFor(target.kind))
            applications.Start(chosen->id);
        else
            engine::Log::Error("No application found for " + packageName);
        return true;
    }
    return false;
}

engine::Routine AndroidLinker::OpenLauncherSettingsRoutine() {
    // Settings open only once no transition is running. The wait is why this is a routine on the
    // linker and not a direct call.
    co_await engine::WaitUntil([] { return !AppController::IsTransitioning(); });
    SettingsController::OpenSettings();
}

// The fallback runs only for NotStarted, and within this call. If the gate refuses, neither the
// app nor the fallback is tried.
void AndroidLinker::LaunchApp(const std::string& bundleId,
                              const std::function<void()>& actionIfNotAvailable) {
    if (!StartingApps("LaunchApp")) return;
    // The bridge logs why a start failed; a failed query of the launch intent ends it there.
    switch (engine::PhoneBridge::Current().StartPackage(bundleId)) {
        case engine::PhoneBridge::LaunchStatus::Started:
        case engine::PhoneBridge::LaunchStatus::QueryFailed:
            return;
        case engine::PhoneBridge::LaunchStatus::NotStarted:
            engine::Log::Error(std::string("App not found! Perform action? ") +
                               (actionIfNotAvailable ? "True" : "False"));
            // Calling an empty std::function throws, so it is tested first.
            if (actionIfNotAvailable) actionIfNotAvailable();
            return;
    }
}

void AndroidLinker::LaunchAppOrStorePage(const std::string& bundleId, bool openInPlayStore) {
    std::function<void()> openStorePage;
    // The id is captured by copy, so the function does not depend on the caller's string. Without
    // the flag it stays empty, and a failed start is only logged.
    if (openInPlayStore) openStorePage = [bundleId] { OpenStorePage(bundleId); };
    LaunchApp(bundleId, openStorePage);
}

// Unlike LaunchCategory this makes no platform check. When it runs as a launch fallback, LaunchApp
// has already made one.
void AndroidLinker::OpenStorePage(const std::string& bundleId) {
    engine::PhoneBridge::Current().OpenLink(kStoreLinkPrefix + bundleId);
}

void AndroidLinker::LaunchCategory(const std::string& categoryId) {
    if (!ActiveOnPhone("LaunchCategory")) return;
    engine::PhoneBridge::Current().StartMainSelector(categoryId);
}

void AndroidLinker::LaunchIntent(const std::string& intentId, bool closeApp) {
    if (!ActiveOnPhone("LaunchIntent")) return;
    // The launcher closes only after the intent has started, so a failure leaves the user in the
    // launcher and not with nothing open.
    if (engine::PhoneBridge::Current().StartIntentAction(intentId) && closeApp) QuitLauncher();
}

void AndroidLinker::QuitLauncher() {
    engine::PhoneBridge::Current().Quit();
    if (engine::Engine* engine = engine::Engine::Instance()) engine->Quit();
}

void AndroidLinker::OpenPhoneLauncherSettings() {
    // Closes the launcher once the home settings are open, while the general settings below leave
    // it running.
    LaunchIntent(kHomeSettings, true);
}

void AndroidLinker::OpenPhoneGeneralSettings() {
    LaunchIntent(kGeneralSettings, false);
}

void AndroidLinker::OpenContacts() {
    LaunchCategory(kContactsCategory);
}

void AndroidLinker::OpenMessages() {
    LaunchCategory(kMessagingCategory);
}

void AndroidLinker::OpenGallery() {
    LaunchCategory(kGalleryCategory);
}

void AndroidLinker::OpenMarket() {
    LaunchCategory(kMarketCategory);
}

void AndroidLinker::CheckPackagesPerm() {
    if (!ActiveOnPhone("CheckPackagesPerm")) return;
    engine::PhoneBridge& bridge = engine::PhoneBridge::Current();
    // A check that fails (logged by the bridge) asks nothing.
    std::optional<bool> granted = bridge.IsPermissionGranted(kPackagesPermission);
    // Asks only on a definite no: a permission already granted leads to no request.
    if (granted && !*granted) bridge.RequestPermission(kPackagesPermission);
}

void AndroidLinker::RestartApp() {
    AndroidLinker* linker = SingleInstance<AndroidLinker>::Require("RestartApp");
    if (!linker) return;
    // Saved before any step that can end the process, and before the development return, so
    // preferences are written even when no restart follows.
    engine::Prefs::Save();
    if (engine::Platform::IsDevelopment()) return;
    // On a phone a successful restart ends this process; the engine's quit stands in for that where the
    // phone is simulated, and is all a desktop does.
    if (engine::Platform::IsPhone() && !engine::PhoneBridge::Current().Restart(linker->ownPackageId_)) return;
    if (engine::Engine* engine = engine::Engine::Instance()) engine->Quit();
}

// The review takes two steps: the request here, then the launch from its callback. If the request
// cannot be made at all, the store page opens at once.
void AndroidLinker::OpenQuickReview() {
    if (!ActiveOnPhone("OpenQuickReview")) return;
    if (!engine::PhoneBridge::Current().RequestReview(&OnReviewRequestCompleted)) OpenOwnStorePage();
}

// Runs with the request's outcome. A failed request ends at the same store page as one that could
// not be made.
void AndroidLinker::OnReviewRequestCompleted(bool completed) {
    if (completed) {
        engine::PhoneBridge::Current().LaunchReview();
        return;
    }
    engine::Log::Error("Error opening Quick Review!");
    OpenOwnStorePage();
}

void AndroidLinker::OpenOwnStorePage() {
    // The static callback carries no linker, so the instance is looked up again here, and without
    // one no page opens.
    if (AndroidLinker* linker = SingleInstance<AndroidLinker>::Require("OpenQuickReview"))
        engine::PhoneBridge::Current().OpenLink(linker->ownStoreLink_);
}

}  // namespace quilby
