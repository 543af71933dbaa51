#pragma once

#include <jni.h>

#include "engine/platform/PhoneBridge.h"

namespace engine {

// The phone bridge of an Android build, through Java interop on the activity SDL runs in. It takes global
// references to the activity and its package manager when made, and keeps them for the whole run. A Java
// exception from any call is logged and cleared, and the call fails.
class AndroidPhoneBridge : public PhoneBridge {
public:
    AndroidPhoneBridge();
    ~AndroidPhoneBridge() override;

    bool IsPhone() const override { return true; }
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
    // Checks whether the running review request has finished.
    void Poll() override;

private:
    bool StartActivity(JNIEnv* env, jobject intent, const char* what);
    void Forget(JNIEnv* env, jobject& global);

    jobject activity_ = nullptr;
    jobject packageManager_ = nullptr;
    jobject reviewManager_ = nullptr;
    // The running review request (a Task) and the review information of the last completed one.
    jobject reviewTask_ = nullptr;
    jobject reviewInfo_ = nullptr;
    std::function<void(bool)> reviewCompleted_;
};

}  // namespace engine
