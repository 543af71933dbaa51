/*
 * Plays the phone's side of PhoneBridge from sets and lists in memory. Each bridge call works out
 * whether it succeeds, from the switched failures and the made-up state, and passes that through
 * Note, which records and logs it. Review and file requests just store their callback; Poll
 * completes them later, so a caller that never polls gets no answer. The sample phone's icons are
 * drawn from distance functions and encoded as PNG.
 */
#include "engine/platform/SimulatedPhone.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

#include <glm/glm.hpp>

#include "engine/core/Log.h"
#include "engine/media/Texture.h"
#include "engine/platform/PickAnswers.h"

namespace engine {
namespace {

enum class Glyph { Circle, Ring, Play, Bars, Square, Diamond };

// One sample package: its name and label, the gradient's end colours and the glyph drawn over
// them.
struct SampleApp {
    const char* name;
    const char* label;
    glm::vec3 top, bottom;
    Glyph glyph;
};

// Pixels along each side.
constexpr int kIconSize = 128;

// Signed distance from p to an upright box of these half sizes centred at the origin.
float BoxDistance(glm::vec2 p, glm::vec2 half) {
    // Per axis, how far p lies beyond the side. Outside, the length of the positive parts counts;
    // inside, the larger negative one. With half sizes (1, 1), p = (3, 1) gives 2 and the centre
    // gives -1.
    glm::vec2 d = glm::abs(p) - half;
    return glm::length(glm::max(d, glm::vec2(0))) + std::min(std::max(d.x, d.y), 0.0f);
}

// Signed distance (negative inside) from p to the glyph, in units of the icon's half width.
float GlyphDistance(Glyph glyph, glm::vec2 p) {
    switch (glyph) {
        case Glyph::Circle:
            return glm::length(p) - 0.42f;
        case Glyph::Ring:
            // A band 0.09 to either side of radius 0.36, so from 0.27 to 0.45.
            return std::abs(glm::length(p) - 0.36f) - 0.09f;
        case Glyph::Play: {
            // A triangle pointing right: the largest distance to its three edges.
            glm::vec2 q = p - glm::vec2(0.06f, 0);
            // The absolute y folds the lower slanted edge onto the upper, so one dot product
            // covers both. With the shift of 0.06, the left edge lies at x = -0.28 and the tip at
            // about 0.46.
            float slanted = glm::dot(glm::vec2(std::abs(q.y), q.x), glm::normalize(glm::vec2(0.87f, 0.5f)));
            return std::max(slanted - 0.2f, -q.x - 0.34f);
        }
        case Glyph::Bars: {
            // Three bars rising from one baseline.
            float best = 1e9f;
            for (int i = 0; i < 3; ++i) {
                // Half heights of 0.16, 0.26 and 0.36. Adding each to -0.3 for the centre puts
                // every bottom at -0.3 and the tops at 0.02, 0.22 and 0.42.
                float height = 0.16f + 0.1f * static_cast<float>(i);
                glm::vec2 centre(-0.28f + 0.28f * static_cast<float>(i), -0.3f + height);
                best = std::min(best, BoxDistance(p - centre, {0.08f, height}));
            }
            return best;
        }
        case Glyph::Square:
            // Taking 0.1 off the distance grows the box to 0.36 and rounds its corners.
            return BoxDistance(p, glm::vec2(0.26f)) - 0.1f;
        case Glyph::Diamond:
            // The factor is 1/√2, which turns the sum of the axes into the distance square to a
            // slanted edge.
            return (std::abs(p.x) + std::abs(p.y) - 0.5f) * 0.7071f;
    }
    // Each glyph returns above; 1 would count as well outside, so nothing would be drawn.
    return 1;
}

// A soft rounded square in a vertical gradient with a white glyph, as PNG bytes.
std::string DrawIcon(const SampleApp& app) {
    std::vector<std::uint8_t> rgba(static_cast<size_t>(kIconSize * kIconSize * 4));
    // The icon spans -1 to 1, so one pixel is 1/64 wide.
    const float half = kIconSize / 2.0f, radius = 0.42f, pixel = 1 / half;
    for (int y = 0; y < kIconSize; ++y) {
        for (int x = 0; x < kIconSize; ++x) {
            // Samples the pixel's centre, with y turned to point up: the top-left pixel is at
            // about (-0.992, 0.992).
            glm::vec2 p((static_cast<float>(x) + 0.5f - half) / half,
                        (half - static_cast<float>(y) - 0.5f) / half);
            // A box of half size 0.54 grown by 0.42 reaches 0.96, which leaves a clear margin of
            // about 2.6 pixels around the rounded square.
            float shape = BoxDistance(p, glm::vec2(0.96f - radius)) - radius;
            // Smooths the edge over one pixel: full coverage half a pixel inside, 0.5 on the edge,
            // none half a pixel outside.
            float coverage = std::clamp(0.5f - shape / pixel, 0.0f, 1.0f);
            float glyph = std::clamp(0.5f - GlyphDistance(app.glyph, p) / pixel, 0.0f, 1.0f);
            // The mix goes from 0 at the top (y = 1) to 1 at the bottom (y = -1).
            glm::vec3 colour = glm::mix(app.top, app.bottom, (1 - p.y) / 2);
            // At most 95% white, so a little of the gradient shows through the glyph.
            colour = glm::mix(colour, glm::vec3(1), glyph * 0.95f);
            auto* out = &rgba[(static_cast<size_t>(y) * kIconSize + x) * 4];
            for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(std::lround(colour[c] * 255));
            // Only alpha carries the outer shape; the colour is not multiplied by it.
            out[3] = static_cast<std::uint8_t>(std::lround(coverage * 255));
        }
    }
    auto texture = Texture::FromPixels(kIconSize, kIconSize, std::move(rgba));
    // Without a texture the icon is empty, which GetIcon reports as "no icon".
    return texture ? texture->EncodePng() : std::string();
}

glm::vec3 Hex(unsigned rgb) {
    // 0xff7a8a gives (255, 122, 138) / 255, about (1, 0.48, 0.54).
    return glm::vec3((rgb >> 16) & 0xff, (rgb >> 8) & 0xff, rgb & 0xff) / 255.0f;
}

}  // namespace

std::unique_ptr<SimulatedPhone> SimulatedPhone::WithSampleApps() {
    const SampleApp apps[] = {
        {"com.sample.mail", "Mail", Hex(0x5b9dff), Hex(0x3461d1), Glyph::Square},
        {"com.sample.maps", "Maps", Hex(0x6fd69a), Hex(0x2e9a6b), Glyph::Diamond},
        {"com.sample.camera", "Camera", Hex(0x4a5366), Hex(0x262b36), Glyph::Ring},
        {"com.sample.music", "Music", Hex(0xff7a8a), Hex(0xd13a62), Glyph::Bars},
        {"com.sample.notes", "Notes", Hex(0xffd36b), Hex(0xe8a23a), Glyph::Square},
        {"com.sample.weather", "Weather", Hex(0x7fd3ff), Hex(0x3a8fe0), Glyph::Circle},
        {"com.sample.calendar", "Calendar", Hex(0xff8f6b), Hex(0xe0553a), Glyph::Square},
        {"com.sample.chat", "Chat", Hex(0x7be07b), Hex(0x35a853), Glyph::Circle},
        {"com.sample.browser", "Browser", Hex(0x8a9bff), Hex(0x5a4fd1), Glyph::Ring},
        {"com.sample.photos", "Photos", Hex(0xffb35c), Hex(0xe06a8a), Glyph::Diamond},
        {"com.sample.podcasts", "Podcasts", Hex(0xc08aff), Hex(0x7c4fd1), Glyph::Bars},
        {"com.sample.calculator", "Calculator", Hex(0x9aa3b5), Hex(0x5d6678), Glyph::Square},
        {"com.google.android.youtube", "Video", Hex(0xff6b6b), Hex(0xc92a3a), Glyph::Play},
    };
    auto phone = std::make_unique<SimulatedPhone>();
    // The two flags keep their defaults, so each sample app is listed by the launcher query and
    // can start.
    for (const SampleApp& app : apps) phone->AddPackage({app.name, app.label, DrawIcon(app)});
    for (const char* category :
         {"android.intent.category.APP_CONTACTS", "android.intent.category.APP_MESSAGING",
          "android.intent.category.APP_GALLERY", "android.intent.category.APP_MARKET"})
        phone->AddCategory(category);
    phone->AddIntentAction("android.settings.HOME_SETTINGS");
    phone->AddIntentAction("android.settings.SETTINGS");
    return phone;
}

const char* SimulatedPhone::CallName(Call call) {
    // With no default case, compilers can warn when a new call has no name here.
    switch (call) {
        case Call::QueryLauncherActivities:
            return "QueryLauncherActivities";
        case Call::GetApplicationLabel:
            return "GetApplicationLabel";
        case Call::GetIcon:
            return "GetIcon";
        case Call::StartPackage:
            return "StartPackage";
        case Call::StartMainSelector:
            return "StartMainSelector";
        case Call::StartIntentAction:
            return "StartIntentAction";
        case Call::OpenLink:
            return "OpenLink";
        case Call::IsPermissionGranted:
            return "IsPermissionGranted";
        case Call::RequestPermission:
            return "RequestPermission";
        case Call::Quit:
            return "Quit";
        case Call::Restart:
            return "Restart";
        case Call::RequestReview:
            return "RequestReview";
        case Call::CompleteReview:
            return "CompleteReview";
        case Call::LaunchReview:
            return "LaunchReview";
        case Call::PickFile:
            return "PickFile";
        case Call::CompletePick:
            return "CompletePick";
    }
    return "?";
}

// A package with a known name replaces the old one and moves to the end of the list, so names stay
// unique for Find.
void SimulatedPhone::AddPackage(Package package) {
    std::erase_if(packages_, [&](const Package& known) { return known.name == package.name; });
    packages_.push_back(std::move(package));
}

void SimulatedPhone::SetFailing(Call call, bool failing) {
    if (failing) {
        failing_.insert(call);
    } else {
        failing_.erase(call);
    }
}

// Gives the arguments as Note received them: an empty string for a call without one, the joined
// types for PickFile.
std::vector<std::string> SimulatedPhone::Succeeded(Call call) const {
    std::vector<std::string> arguments;
    for (const Record& record : calls_) {
        if (record.call == call && record.ok) arguments.push_back(record.argument);
    }
    return arguments;
}

// Null when there is no such package. The pointer leads into packages_, so it must not be kept
// across AddPackage.
const SimulatedPhone::Package* SimulatedPhone::Find(const std::string& package) const {
    auto it = std::find_if(packages_.begin(), packages_.end(),
                           [&](const Package& known) { return known.name == package; });
    return it == packages_.end() ? nullptr : &*it;
}

// Failed calls are recorded too, with ok false. An empty reason is logged as "switched to fail",
// so callers pass a reason only when something else is the cause.
bool SimulatedPhone::Note(Call call, const std::string& argument, bool ok, const std::string& why) {
    calls_.push_back({call, argument, ok});
    std::string line =
        std::string("Simulated phone: ") + CallName(call) + (argument.empty() ? "" : " ") + argument;
    if (!ok) {
        Log::Error(line + " failed: " + (why.empty() ? "switched to fail" : why));
        return false;
    }
    // These reads are recorded but not logged when they succeed; their failures were logged above.
    const bool quietRead = call == Call::QueryLauncherActivities || call == Call::GetApplicationLabel ||
                           call == Call::GetIcon || call == Call::IsPermissionGranted;
    if (!quietRead) Log::Info(line);
    return true;
}

std::optional<std::vector<std::string>> SimulatedPhone::QueryLauncherActivities() {
    // A failed query gives nothing, which callers can tell from the empty list of a phone without
    // launchable packages.
    if (!Note(Call::QueryLauncherActivities, {}, !Failing(Call::QueryLauncherActivities)))
        return std::nullopt;
    std::vector<std::string> names;
    for (const Package& package : packages_) {
        if (package.hasLaunchIntent) names.push_back(package.name);
    }
    return names;
}

std::optional<std::string> SimulatedPhone::GetApplicationLabel(const std::string& package) {
    const Package* found = Find(package);
    if (!Note(Call::GetApplicationLabel, package, found && !Failing(Call::GetApplicationLabel),
              found ? "" : "no such package"))
        return std::nullopt;
    // Note returns the ok it was given, which required found, so the pointer is not null here.
    return found->label;
}

std::optional<std::string> SimulatedPhone::GetIcon(const std::string& package) {
    const Package* found = Find(package);
    // An unknown package, a missing icon and a switched failure all give nothing; the log line
    // tells them apart.
    const bool ok = found && !found->icon.empty() && !Failing(Call::GetIcon);
    if (!Note(Call::GetIcon, package, ok, !found ? "no such package" : found->icon.empty() ? "no icon" : ""))
        return std::nullopt;
    return found->icon;
}

PhoneBridge::LaunchStatus SimulatedPhone::StartPackage(const std::string& package) {
    // Comes before the package is looked up, so a switched failure gives QueryFailed even for an
    // unknown name. NotStarted is kept for a package that has no launch intent or whose activity
    // does not start.
    if (Failing(Call::StartPackage)) {
        Note(Call::StartPackage, package, false);
        return LaunchStatus::QueryFailed;
    }
    const Package* found = Find(package);
    if (!found || !found->hasLaunchIntent) {
        Note(Call::StartPackage, package, false, "no launch intent");
        return LaunchStatus::NotStarted;
    }
    if (!Note(Call::StartPackage, package, found->canStart, "the activity would not start"))
        return LaunchStatus::NotStarted;
    return LaunchStatus::Started;
}

bool SimulatedPhone::StartMainSelector(const std::string& category) {
    // Handled apart so that the log says "switched to fail" and does not blame a missing activity.
    if (Failing(Call::StartMainSelector)) return Note(Call::StartMainSelector, category, false);
    return Note(Call::StartMainSelector, category, categories_.contains(category), "no activity for it");
}

bool SimulatedPhone::StartIntentAction(const std::string& action) {
    if (Failing(Call::StartIntentAction)) return Note(Call::StartIntentAction, action, false);
    return Note(Call::StartIntentAction, action, intentActions_.contains(action), "no activity for it");
}

bool SimulatedPhone::OpenLink(const std::string& url) {
    return Note(Call::OpenLink, url, !Failing(Call::OpenLink));
}

std::optional<bool> SimulatedPhone::IsPermissionGranted(const std::string& permission) {
    // Nothing means that the check itself failed; a permission that is not granted gives false.
    if (!Note(Call::IsPermissionGranted, permission, !Failing(Call::IsPermissionGranted)))
        return std::nullopt;
    return permissions_.contains(permission);
}

bool SimulatedPhone::RequestPermission(const std::string& permission) {
    // Records the request and no more: the permission stays as it was until GrantPermission adds
    // it.
    return Note(Call::RequestPermission, permission, !Failing(Call::RequestPermission));
}

bool SimulatedPhone::Quit() {
    // Nothing is shut down here; the record is the whole effect, as with Restart.
    return Note(Call::Quit, {}, !Failing(Call::Quit));
}

bool SimulatedPhone::Restart(const std::string& ownPackage) {
    return Note(Call::Restart, ownPackage, !Failing(Call::Restart));
}

bool SimulatedPhone::RequestReview(std::function<void(bool)> completed) {
    // One review request at a time: the stored callback marks it as running, and a second one is
    // refused until Poll has taken it.
    if (!Note(Call::RequestReview, {}, !Failing(Call::RequestReview) && !pendingReview_,
              pendingReview_ ? "a request is already running" : ""))
        return false;
    pendingReview_ = std::move(completed);
    return true;
}

bool SimulatedPhone::LaunchReview() {
    return Note(Call::LaunchReview, {}, !Failing(Call::LaunchReview));
}

bool SimulatedPhone::PickFile(const PickRequest& request, PickDone done) {
    std::string types;
    // Joins the types with commas for the record, as in "image/png,image/jpeg".
    for (const auto& type : request.mimeTypes) types += (types.empty() ? "" : ",") + type;
    if (!Note(Call::PickFile, types, !Failing(Call::PickFile) && !pendingPick_.done,
              pendingPick_.done ? "a picker is already open" : ""))
        return false;
    // A non-empty done is what marks the picker as open, for PickPending, PollPick and the check
    // above.
    pendingPick_ = {request, std::move(done)};
    return true;
}

void SimulatedPhone::Poll() {
    if (pendingReview_) {
        // Emptied before the callback runs, so the callback may ask for another review, which then
        // completes at the next Poll.
        auto completed = std::exchange(pendingReview_, nullptr);
        const bool ok =
            Note(Call::CompleteReview, {}, !Failing(Call::CompleteReview), "the store gave an error");
        if (completed) completed(ok);
    }
    // Comes after the review, so a file picker opened by the review callback can be answered in
    // this same Poll.
    PollPick();
}

void SimulatedPhone::PollPick() {
    if (!pendingPick_.done) return;
    // Reached only with a picker open, so an answer queued early stays in the queue until one
    // asks. A queued answer goes before the picker screen.
    if (auto answer = PickAnswers::Take()) {
        // Cleared before done is called, so that done may open the next picker.
        PickDone done = std::exchange(pendingPick_.done, nullptr);
        std::optional<std::string> path;
        // The outer optional says that an answer was waiting, the inner one whether it is a path;
        // for a cancel, path stays empty and is recorded as "-".
        if (*answer) path = (*answer)->string();
        Note(Call::CompletePick, path.value_or("-"), true);
        done(std::move(path));
    } else if (pickerScreen_) {
        // The whole pick moves to the screen, so PickPending turns false and a new PickFile is
        // accepted while the screen is still choosing. No CompletePick is recorded here on this
        // route.
        PendingPick pick = std::exchange(pendingPick_, {});
        pickerScreen_(pick.request, std::move(pick.done));
    }
}

}  // namespace engine
