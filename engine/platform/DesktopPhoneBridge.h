#pragma once

#include "engine/platform/PhoneBridge.h"

namespace engine {

// A desktop has no phone. Its bridge lists, names, draws and starts the computer's installed
// applications from their desktop entries (DesktopApplications::Shared(), which also offers a
// desktop's own calls: the names' language, the default application of a kind); the package name of
// an application is its desktop file id. Every other call logs a warning and fails. Callers check
// Platform::IsPhone() or the launcher's choice of apps first, so in a run with the sample apps nothing
// reaches it.
class DesktopPhoneBridge : public PhoneBridge {
public:
    bool IsPhone() const override { return false; }

    // The desktop file ids of the applications a menu shows, read again when their folders changed.
    std::optional<std::vector<std::string>> QueryLauncherActivities() override;
    std::optional<std::string> GetApplicationLabel(const std::string& package) override;
    // The icon drawn at the tile's size; nothing when none was found or it cannot be drawn.
    std::optional<std::string> GetIcon(const std::string& package) override;
    LaunchStatus StartPackage(const std::string& package) override;
    bool StartMainSelector(const std::string& category) override;
    bool StartIntentAction(const std::string& action) override;
    bool OpenLink(const std::string& url) override;
    std::optional<bool> IsPermissionGranted(const std::string& permission) override;
    bool RequestPermission(const std::string& permission) override;
    bool Quit() override;
    bool Restart(const std::string& ownPackage) override;
    bool RequestReview(std::function<void(bool completed)> completed) override;
    bool LaunchReview() override;
    // Reaps the programs started that have ended.
    void Poll() override;
};

}  // namespace engine
