#pragma once

#include "engine/platform/PhoneBridge.h"

namespace engine {

// A desktop has no phone: every call logs a warning and fails. Callers check Platform::IsPhone() first,
// so in a normal run nothing reaches it.
class DesktopPhoneBridge : public PhoneBridge {
public:
    bool IsPhone() const override { return false; }

    std::optional<std::vector<std::string>> QueryLauncherActivities() override;
    std::optional<std::string> GetApplicationLabel(const std::string& package) override;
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
};

}  // namespace engine
