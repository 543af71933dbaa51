/*
 * Passes the calls about applications to the one shared DesktopApplications and answers the
 * phone-only calls with a warning and a failure value. QueryLauncherActivities is the call here
 * that asks for a refresh; labels, icons and starts go by the ids it returns. Poll is meant to be
 * called repeatedly, as it collects started programs that have ended.
 */
#include "engine/platform/DesktopPhoneBridge.h"

#include "engine/core/Log.h"
#include "engine/platform/desktop/DesktopApplications.h"

namespace engine {
namespace {

// Takes the call's name so that the log tells which request was turned down.
void NotAvailable(std::string_view call) {
    Log::Warning("Phone bridge: " + std::string(call) + " is not available on a desktop");
}

}  // namespace

std::optional<std::vector<std::string>> DesktopPhoneBridge::QueryLauncherActivities() {
    DesktopApplications& applications = DesktopApplications::Shared();
    // Refreshed before Shown is read, so the ids reflect the present state of the installed
    // applications.
    applications.Refresh();
    std::vector<std::string> ids;
    for (const DesktopApplication* application : applications.Shown()) ids.push_back(application->id);
    return ids;
}

std::optional<std::string> DesktopPhoneBridge::GetApplicationLabel(const std::string& package) {
    const DesktopApplications& applications = DesktopApplications::Shared();
    const DesktopApplication* application = applications.Find(package);
    // An unknown id gives no value, which the caller can tell from an empty name.
    if (!application) return std::nullopt;
    return applications.Name(*application);
}

std::optional<std::string> DesktopPhoneBridge::GetIcon(const std::string& package) {
    std::string png = DesktopApplications::Shared().DrawIcon(package, DesktopApplications::kIconSize);
    // An empty string is taken as no icon and turned into no value, so callers do not try to
    // decode it.
    if (png.empty()) return std::nullopt;
    return png;
}

PhoneBridge::LaunchStatus DesktopPhoneBridge::StartPackage(const std::string& package) {
    return DesktopApplications::Shared().Start(package) ? LaunchStatus::Started : LaunchStatus::NotStarted;
}

bool DesktopPhoneBridge::StartMainSelector(const std::string&) {
    NotAvailable("StartMainSelector");
    return false;
}

bool DesktopPhoneBridge::StartIntentAction(const std::string&) {
    NotAvailable("StartIntentAction");
    return false;
}

bool DesktopPhoneBridge::OpenLink(const std::string&) {
    NotAvailable("OpenLink");
    return false;
}

std::optional<bool> DesktopPhoneBridge::IsPermissionGranted(const std::string&) {
    NotAvailable("IsPermissionGranted");
    // No value instead of false, which would read as a permission refused.
    return std::nullopt;
}

bool DesktopPhoneBridge::RequestPermission(const std::string&) {
    NotAvailable("RequestPermission");
    return false;
}

bool DesktopPhoneBridge::Quit() {
    NotAvailable("Quit");
    return false;
}

bool DesktopPhoneBridge::Restart(const std::string&) {
    NotAvailable("Restart");
    return false;
}

// The callback is dropped without being called, so false is the caller's only answer.
bool DesktopPhoneBridge::RequestReview(std::function<void(bool)>) {
    NotAvailable("RequestReview");
    return false;
}

bool DesktopPhoneBridge::LaunchReview() {
    NotAvailable("LaunchReview");
    return false;
}

void DesktopPhoneBridge::Poll() {
    DesktopApplications::Shared().Reap();
}

}  // namespace engine
