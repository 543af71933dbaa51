#include "engine/platform/DesktopPhoneBridge.h"

#include "engine/core/Log.h"

namespace engine {
namespace {

void NotAvailable(std::string_view call) {
    Log::Warning("Phone bridge: " + std::string(call) + " is not available on a desktop");
}

}  // namespace

std::optional<std::vector<std::string>> DesktopPhoneBridge::QueryLauncherActivities() {
    NotAvailable("QueryLauncherActivities");
    return std::nullopt;
}

std::optional<std::string> DesktopPhoneBridge::GetApplicationLabel(const std::string&) {
    NotAvailable("GetApplicationLabel");
    return std::nullopt;
}

std::optional<std::string> DesktopPhoneBridge::GetIcon(const std::string&) {
    NotAvailable("GetIcon");
    return std::nullopt;
}

PhoneBridge::LaunchStatus DesktopPhoneBridge::StartPackage(const std::string&) {
    NotAvailable("StartPackage");
    return LaunchStatus::QueryFailed;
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

bool DesktopPhoneBridge::RequestReview(std::function<void(bool)>) {
    NotAvailable("RequestReview");
    return false;
}

bool DesktopPhoneBridge::LaunchReview() {
    NotAvailable("LaunchReview");
    return false;
}

}  // namespace engine
