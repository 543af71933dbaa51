/*
 * Draws the local time as sprite tags and redraws it only when something shown has changed. Awake
 * starts the separator's blink, reads the format preference and wires the messages button; from
 * then on Update polls Date::LocalTime and compares it with what was last drawn. The format
 * travels through two flags: CheckPeriodText writes the static shouldUpdatePeriod, and Update
 * copies it into updatedPeriod_, which Redraw reads. OnDestroy ends the blink that Awake began.
 */
#include "launcher/Clock.h"

#include <string>

#include "animations/StaticUtils.h"
#include "engine/assets/PropertyReader.h"
#include "engine/core/CloneMap.h"
#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/tween/Sequence.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Button.h"
#include "engine/ui/LayoutRebuilder.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/RectTweens.h"
#include "engine/ui/Text.h"
#include "launcher/AppController.h"
#include "launcher/Date.h"
#include "launcher/SingleInstance.h"

namespace quilby {
namespace {

std::string SpriteTag(std::string_view index) {
    return "<sprite index=" + std::string(index) + ">";
}

std::string TwoDigits(int value) {
    return (value < 10 ? "0" : "") + std::to_string(value);
}

}  // namespace

// The fields left out fall back to their defaults, so the copy's first Update draws everything
// afresh. Sharing blink_ would let the copy's StopBlink kill the original's sequence.
Clock::Clock(const Clock& other)
    : ComponentOf(other),
      hourText_(other.hourText_),
      minuteText_(other.minuteText_),
      separatorText_(other.separatorText_),
      periodText_(other.periodText_),
      minuteHolder_(other.minuteHolder_) {}

void Clock::CheckPeriodText() {
    shouldUpdatePeriod = StaticUtils::GetSettingBoolean(kFormatPreference, 0);
}

// Each character goes into its tag as it is, so text should hold digits only. A two-digit sprite
// number would be split in two, which is why Redraw builds the period mark with SpriteTag instead.
void Clock::SetNumbers(engine::Text* mesh, std::string_view text) {
    if (!mesh) return;
    std::string sprites;
    for (char c : text) sprites += SpriteTag(std::string_view(&c, 1));
    mesh->SetText(std::move(sprites));
}

// In the 12-hour format 0 gives 12, 12 stays 12 and 15 gives 3.
int Clock::ShownHour(int hour, bool twelveHour) {
    if (!twelveHour) return hour;
    if (hour == 0) return 12;
    return hour > 12 ? hour - 12 : hour;
}

void Clock::ReadProperties(const engine::PropertyReader& reader) {
    if (reader.Has("hourText")) hourText_ = reader.ComponentRef<engine::Text>("hourText");
    if (reader.Has("minuteText")) minuteText_ = reader.ComponentRef<engine::Text>("minuteText");
    if (reader.Has("separatorText")) separatorText_ = reader.ComponentRef<engine::Text>("separatorText");
    if (reader.Has("periodText")) periodText_ = reader.ComponentRef<engine::Text>("periodText");
    if (reader.Has("minuteHolder"))
        minuteHolder_ = reader.ComponentRef<engine::RectTransform>("minuteHolder");
}

void Clock::RemapReferences(const engine::CloneMap& map) {
    hourText_ = map.Remap(hourText_);
    minuteText_ = map.Remap(minuteText_);
    separatorText_ = map.Remap(separatorText_);
    periodText_ = map.Remap(periodText_);
    minuteHolder_ = map.Remap(minuteHolder_);
}

void Clock::Awake() {
    // When the claim fails, no blink starts and no listeners are added.
    if (!SingleInstance<Clock>::Claim(this)) return;
    // A missing part is logged but does not stop the clock, because each use of a part checks for
    // null.
    if (!HasAllParts())
        engine::Log::Error("Clock on " + GetNode()->Path() +
                           " lacks some of hourText, minuteText, separatorText, periodText and minuteHolder");
    StartBlink();
    CheckPeriodText();
    BindMessagesButton();
}

// The messages button sits beside the clock in the clock bar: a tap opens the chosen messaging app, a
// long press asks for one.
void Clock::BindMessagesButton() {
    engine::Node* bar = GetNode()->Parent();
    engine::Node* node = bar ? bar->Find(kMessagesButton) : nullptr;
    auto* button = node ? node->GetComponent<engine::Button>() : nullptr;
    if (!button) {
        engine::Log::Error(std::string("The clock bar has no button \"") + kMessagesButton +
                           "\" beside the clock");
        return;
    }
    // The listeners capture nothing, so they hold no pointer to this clock.
    button->onClick.AddListener([] { AppController::OnClickMessages(); });
    button->onLongPress.AddListener([] { AppController::OnHoldMessages(); });
}

void Clock::OnDestroy() {
    if (!SingleInstance<Clock>::Release(this)) return;
    StopBlink();
}

bool Clock::HasAllParts() const {
    return hourText_ && minuteText_ && separatorText_ && periodText_ && minuteHolder_;
}

void Clock::StartBlink() {
    engine::Text* separator = separatorText_.Get();
    if (!separator) return;
    // One cycle lasts 0.15 + 0.6 + 0.25 + 0.9 = 1.9 seconds.
    blink_ = engine::Tweens::NewSequence();
    blink_->Append(engine::RectTweens::Fade(separator, 0, kBlinkOutSeconds))
        .AppendInterval(kBlinkHiddenSeconds)
        .Append(engine::RectTweens::Fade(separator, 1, kBlinkInSeconds))
        .AppendInterval(kBlinkShownSeconds);
    blink_->SetLoops(-1).SetTarget(*separator);
}

void Clock::StopBlink() {
    // The kill comes first because reset only drops this clock's share of the sequence.
    if (blink_) blink_->Kill();
    blink_.reset();
}

void Clock::Update() {
    const std::tm now = Date::LocalTime();
    // firstLoad_ forces the first draw even when the preference equals updatedPeriod_'s initial
    // false. updatedPeriod_ must be set before Redraw, which picks the hour's format by it.
    if (firstLoad_ || updatedPeriod_ != shouldUpdatePeriod) {
        firstLoad_ = false;
        updatedPeriod_ = shouldUpdatePeriod;
        ShowPeriod(updatedPeriod_);
        Redraw(now);
        return;
    }
    if (now.tm_min != currentMinute_) Redraw(now);
}

void Clock::ShowPeriod(bool shown) {
    if (engine::Text* period = periodText_.Get()) period->GetNode()->SetActive(shown);
}

void Clock::Redraw(const std::tm& now) {
    currentMinute_ = now.tm_min;
    // The mark is chosen from the 24-hour value, so hour 12 is PM and hour 0 is AM: at 00:05 the
    // sprites are 11 for the mark, 1 and 2 for the hour, 0 and 5 for the minutes.
    if (updatedPeriod_) {
        if (engine::Text* period = periodText_.Get())
            period->SetText(SpriteTag(std::to_string(now.tm_hour >= 12 ? kPmSprite : kAmSprite)));
    }
    SetNumbers(hourText_.Get(), std::to_string(ShownHour(now.tm_hour, updatedPeriod_)));
    SetNumbers(minuteText_.Get(), TwoDigits(now.tm_min));
    if (engine::RectTransform* holder = minuteHolder_.Get())
        engine::LayoutRebuilder::ForceRebuildLayoutImmediate(holder);
}

}  // namespace quilby
