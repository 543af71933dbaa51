#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/platform/PhoneBridge.h"

namespace engine {

// A phone made up in memory: installed packages, the categories and intent actions that something
// answers, the permissions granted, and a record of every call it receives (each also logged, so a
// simulated run's log names every launch). Any kind of call can be switched to fail, for the callers'
// failure paths. Review requests complete at the next Poll, as the store's do some frames later. The file
// picker is answered at a Poll by a queued pick answer (PickAnswers); without one it goes to the picker
// screen when one is set, and otherwise waits for an answer.
class SimulatedPhone : public PhoneBridge {
public:
    struct Package {
        std::string name;
        std::string label;
        // PNG bytes; empty when the icon cannot be read.
        std::string icon;
        // Listed by the launcher query and given a launch intent.
        bool hasLaunchIntent = true;
        // Its activity starts when asked.
        bool canStart = true;
    };

    enum class Call {
        QueryLauncherActivities,
        GetApplicationLabel,
        GetIcon,
        StartPackage,
        StartMainSelector,
        StartIntentAction,
        OpenLink,
        IsPermissionGranted,
        RequestPermission,
        Quit,
        Restart,
        RequestReview,
        // A review request finishing (at Poll); failing it makes the request complete with an error.
        CompleteReview,
        LaunchReview,
        PickFile,
        // A picker answering (at Poll): its argument is the picked path, or "-" for a cancel.
        CompletePick,
    };

    // What stands for the phone's picker screen: it shows the request and answers done later.
    using PickerScreen = std::function<void(const PickRequest& request, PickDone done)>;

    struct Record {
        Call call;
        std::string argument;
        bool ok;
    };

    // A phone with a dozen everyday apps (icons drawn here), the video app "com.google.android.youtube",
    // the usual categories and settings screens, and no permission granted yet.
    static std::unique_ptr<SimulatedPhone> WithSampleApps();

    void AddPackage(Package package);
    void AddCategory(std::string category) { categories_.insert(std::move(category)); }
    void AddIntentAction(std::string action) { intentActions_.insert(std::move(action)); }
    void GrantPermission(std::string permission) { permissions_.insert(std::move(permission)); }
    void SetFailing(Call call, bool failing = true);

    const std::vector<Record>& Calls() const { return calls_; }
    // The arguments of the calls of this kind that worked, in order.
    std::vector<std::string> Succeeded(Call call) const;
    bool ReviewPending() const { return static_cast<bool>(pendingReview_); }
    bool PickPending() const { return static_cast<bool>(pendingPick_.done); }
    void SetPickerScreen(PickerScreen screen) { pickerScreen_ = std::move(screen); }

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
    bool PickFile(const PickRequest& request, PickDone done) override;
    void Poll() override;

    static const char* CallName(Call call);

private:
    const Package* Find(const std::string& package) const;
    bool Failing(Call call) const { return failing_.contains(call); }
    // Answers the open picker from a queued answer, or hands it to the picker screen.
    void PollPick();
    // Records and logs the call; returns ok.
    bool Note(Call call, const std::string& argument, bool ok, const std::string& why = {});

    std::vector<Package> packages_;
    std::set<std::string> categories_;
    std::set<std::string> intentActions_;
    std::set<std::string> permissions_;
    std::set<Call> failing_;
    std::vector<Record> calls_;
    std::function<void(bool)> pendingReview_;
    struct PendingPick {
        PickRequest request;
        PickDone done;
    };
    PendingPick pendingPick_;
    PickerScreen pickerScreen_;
};

}  // namespace engine
