/*
 * Finds layers and effects that can never be seen by comparing time spans, without playing
 * anything. Check clips each enabled layer's span to the timeline; an empty result reports the
 * layer, otherwise CheckEffects holds the layer's effects against that span. A fade-in that does
 * run is tested once more, for whether its rise would be visible. The effect tests return the
 * reason as text, or nullopt when there is nothing to report.
 */
#include "app/TimelineCheck.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "animations/AnimatedImage.h"
#include "animations/ChannelAnimation.h"
#include "animations/FadeInAnimation.h"
#include "animations/FadeOutAnimation.h"
#include "app/ReportText.h"

namespace quilby {
namespace {

// Infinity orders after every finite time, so min, max and < need no special case for an open end.
constexpr float kForever = std::numeric_limits<float>::infinity();
constexpr const char* kNeverShows = "never shows";
constexpr const char* kNeverRuns = "never runs";

// Timeline time from `from` (included) to `to` (excluded).
struct Span {
    float from;
    float to;

    // Negated so that a span with a NaN bound counts as empty too.
    bool Empty() const { return !(from < to); }
    // Spans that do not meet give a reversed one, which Empty catches: 0 to 2 within 3 to 5
    // becomes 3 to 2.
    Span Within(Span other) const { return {std::max(from, other.from), std::min(to, other.to)}; }
};

std::string Describe(Span span) {
    return "from " + ReportSeconds(span.from) +
           (span.to == kForever ? " on" : " to " + ReportSeconds(span.to));
}

// Where the document's time can be: a banner's runs on from 0, an icon's wraps at its duration.
Span Timeline(const ChannelAnimation& animation) {
    // An icon with a duration of zero or less gets an empty timeline, so each of its enabled
    // layers is reported.
    return {0, animation.type == CHANNELTYPE::ICON ? animation.duration : kForever};
}

Span Shown(const AnimatedImage& layer, Span timeline) {
    // A negative end means the layer stays on. On an icon the clipping still ends it with the
    // loop: start 1, end -1 and duration 4 give 1 to 4.
    return Span{layer.startTime, layer.endTime < 0 ? kForever : layer.endTime}.Within(timeline);
}

// Expects a layer whose shown span is empty, which is why the last case needs no test: once the
// others are ruled out, what remains is a layer such as start -1, end 0.
std::string WhyLayerNeverShows(const AnimatedImage& layer, const ChannelAnimation& animation) {
    if (animation.type == CHANNELTYPE::ICON && !(animation.duration > 0))
        return "the icon's loop lasts " + ReportSeconds(animation.duration);
    if (layer.endTime >= 0 && layer.endTime <= layer.startTime)
        return "it ends at " + ReportSeconds(layer.endTime) + ", not after its start at " +
               ReportSeconds(layer.startTime);
    if (animation.type == CHANNELTYPE::ICON && layer.startTime >= animation.duration)
        return "it starts at " + ReportSeconds(layer.startTime) + ", after the icon's loop of " +
               ReportSeconds(animation.duration) + " ends";
    return "it ends at " + ReportSeconds(layer.endTime) + ", before the timeline starts";
}

// The first window of the effect that ends after the layer comes on screen. A looping effect repeats
// its window every period from its start on.
Span FirstWindowAfter(const Animation& effect, float end, float appears) {
    Span window{effect.startTime, end};
    const float period = effect.GetDuration(true);
    // A period of zero or less cannot be divided by, and an open end never needs moving.
    if (effect.loops && period > 0 && window.to <= appears) {
        // The fewest whole periods that push the end past appears. With a window of 0 to 1, a
        // period of 2 and appears at 5, floor(4 / 2) + 1 = 3 gives 6 to 7; the repeat from 4 to 5
        // does not count, as ends are excluded.
        const float skipped = std::floor((appears - window.to) / period) + 1;
        window.from += skipped * period;
        window.to += skipped * period;
    }
    return window;
}

std::optional<std::string> WhyEffectNeverRuns(const Animation& effect, Span shown) {
    const float end = effect.StaysOnWithItsLayer() ? kForever : effect.endTime;
    if (!(effect.startTime < end)) {
        std::string reason = "it ends at " + ReportSeconds(effect.endTime) + ", not after its start at " +
                             ReportSeconds(effect.startTime);
        if (effect.endTime < 0) reason += " (a negative end does not run it to the layer's end)";
        return reason;
    }
    // Testing one window is enough: earlier ones are over when the layer appears, and later ones
    // start later still.
    if (!FirstWindowAfter(effect, end, shown.from).Within(shown).Empty()) return std::nullopt;
    return "its window lies outside the time its layer is shown, " + Describe(shown);
}

// A fade-in rises from transparent only when its layer comes on screen inside the fade's window; later,
// it fades to the opacity the layer already has, unless a fade-out lowered it first.
std::optional<std::string> WhyFadeInNeverShows(const Animation& fadeIn, const AnimatedImage& layer,
                                               float appears) {
    // A layer that begins transparent, or appears inside the window, gives the fade something to
    // raise.
    if (layer.initialColor.a <= 0 || fadeIn.IsInWindowIncludingStart(appears)) return std::nullopt;
    const bool fadedOutBefore =
        std::any_of(layer.animationList.begin(), layer.animationList.end(), [&](const auto& effect) {
            // Only start times are compared, so a fade-out still under way when the fade-in starts
            // counts as well.
            return dynamic_cast<const FadeOutAnimation*>(effect.get()) &&
                   effect->startTime < fadeIn.startTime;
        });
    if (fadedOutBefore) return std::nullopt;
    return "its layer appears at " + ReportSeconds(appears) +
           ", outside the fade's window, already at its "
           "full opacity; start the layer with the fade";
}

void CheckEffects(const AnimatedImage& layer, std::size_t index, Span shown,
                  std::vector<TimelineCheck::Finding>& findings) {
    for (std::size_t i = 0; i < layer.animationList.size(); ++i) {
        const Animation& effect = *layer.animationList[i];
        // An effect that never runs gets this finding alone; the fade-in test is for effects that
        // do run.
        if (auto reason = WhyEffectNeverRuns(effect, shown)) {
            findings.push_back({index, i, kNeverRuns, std::move(*reason)});
        } else if (!dynamic_cast<const FadeInAnimation*>(&effect)) {
            continue;
        } else if (auto hidden = WhyFadeInNeverShows(effect, layer, shown.from)) {
            findings.push_back({index, i, kNeverShows, std::move(*hidden)});
        }
    }
}

}  // namespace

std::vector<TimelineCheck::Finding> TimelineCheck::Check(const ChannelAnimation& animation) {
    std::vector<Finding> findings;
    const Span timeline = Timeline(animation);
    for (std::size_t i = 0; i < animation.images.size(); ++i) {
        const AnimatedImage& layer = *animation.images[i];
        // Disabled layers are skipped but still counted, so a finding's index is the layer's place
        // in images.
        if (!layer.enabled) continue;
        const Span shown = Shown(layer, timeline);
        if (shown.Empty()) {
            // No effect index marks a finding about the layer itself; its effects are not checked,
            // as they have no time to run in.
            findings.push_back({i, std::nullopt, kNeverShows, WhyLayerNeverShows(layer, animation)});
        } else {
            CheckEffects(layer, i, shown, findings);
        }
    }
    return findings;
}

}  // namespace quilby
