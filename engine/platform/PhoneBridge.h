#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine {

// The program's way to the phone it runs on: its package manager, its activities and intents, its
// permissions, process control and the store's in-app review. A failed call logs the phone's own error
// and returns a failure the caller can test; nothing is thrown. Main thread only.
//
// Forms: the Android one (Java interop, built only for Android), the desktop one (no phone: every call
// fails) and a simulated phone for tests and simulated runs. Current() is the installed form, by default
// the platform's own.
class PhoneBridge {
public:
    enum class LaunchStatus {
        Started,
        // The package has no launch intent (not installed) or its activity would not start.
        NotStarted,
        // The package manager could not even be asked.
        QueryFailed,
    };

    struct PickRequest {
        std::string title;
        std::vector<std::string> mimeTypes;
    };
    using PickDone = std::function<void(std::optional<std::string> path)>;

    PhoneBridge() = default;
    PhoneBridge(const PhoneBridge&) = delete;
    PhoneBridge& operator=(const PhoneBridge&) = delete;
    virtual ~PhoneBridge() = default;

    static PhoneBridge& Current();
    // Makes bridge the current one (null goes back to the platform's own) and hands back the one it
    // replaces (null when that was the platform's own), so that a test can put it back.
    static std::unique_ptr<PhoneBridge> Install(std::unique_ptr<PhoneBridge> bridge);

    // True when this bridge reaches a phone (real or simulated).
    virtual bool IsPhone() const = 0;

    // The package names of the activities answering MAIN/LAUNCHER, in the package manager's order.
    virtual std::optional<std::vector<std::string>> QueryLauncherActivities() = 0;
    virtual std::optional<std::string> GetApplicationLabel(const std::string& package) = 0;
    // The app's icon as PNG or JPEG bytes.
    virtual std::optional<std::string> GetIcon(const std::string& package) = 0;

    // Asks the package manager for the package's launch intent and starts it.
    virtual LaunchStatus StartPackage(const std::string& package) = 0;
    // Starts the selector activity of action MAIN and this category ("android.intent.category.APP_...").
    virtual bool StartMainSelector(const std::string& category) = 0;
    // Starts an activity for a new intent of this action ("android.settings.SETTINGS").
    virtual bool StartIntentAction(const std::string& action) = 0;
    // Opens a link ("market://details?id=...") with whatever the phone has for it.
    virtual bool OpenLink(const std::string& url) = 0;

    virtual std::optional<bool> IsPermissionGranted(const std::string& permission) = 0;
    // Asks the user for the permission; the answer comes later and is not reported.
    virtual bool RequestPermission(const std::string& permission) = 0;

    // Opens the phone's file picker for one file of these MIME types ("application/zip", "image/*").
    // False when no picker opens; otherwise done runs later, on the main thread, with the picked file's
    // path or nothing when the user cancels. The platform's own forms have no picker yet.
    virtual bool PickFile(const PickRequest& request, PickDone done);

    // Tells the phone the program is leaving (the engine's own quit still ends the run).
    virtual bool Quit() = 0;
    // Starts the program again from its own launch intent (of ownPackage) in a new task and ends this
    // process. On a real phone a successful call does not return.
    virtual bool Restart(const std::string& ownPackage) = 0;

    // Asks the store for an in-app review. False when the request cannot be made; otherwise completed
    // runs later, from Poll, with whether the request completed without error.
    virtual bool RequestReview(std::function<void(bool completed)> completed) = 0;
    // Shows the review flow with what the last completed request returned.
    virtual bool LaunchReview() = 0;

    // Once a frame on the main thread: finishes the calls that complete later.
    virtual void Poll() {}
};

}  // namespace engine
