/*
 * Turns document time into start, stop and step calls for one effect. Update folds the time into
 * the loop period, compares it with the window and calls the hooks that concrete classes override,
 * with isActive remembering the state between frames.
 */
#include "animations/Animation.h"

#include <cmath>
#include <exception>
#include <string>

#include "animations/FieldOptions.h"
#include "engine/core/Log.h"

namespace quilby {
namespace {

void LogFailure(std::string_view typeName, std::string_view action, const std::exception& error) {
    engine::Log::Error(std::string(typeName) + " could not " + std::string(action) + ": " + error.what());
}

}  // namespace

void Animation::Update(float documentTime, const EffectHolders& holders) {
    const bool inTime = IsInTime(documentTime);
    if (inTime && !isActive) {
        Start(holders);
    } else if (isActive && !inTime) {
        Stop();
    }
    // Also runs in the frame that started the effect, even when StartEffect threw.
    if (isActive) UpdateEffect(holders);
}

void Animation::Start(const EffectHolders& holders) {
    // Set before the attempt, so an effect that fails to start is not started again every frame.
    isActive = true;
    try {
        StartEffect(holders);
    } catch (const std::exception& error) {
        LogFailure(TypeName(), "start", error);
    }
}

void Animation::Stop() {
    isActive = false;
    try {
        StopEffect();
    } catch (const std::exception& error) {
        LogFailure(TypeName(), "stop", error);
    }
}

bool Animation::IsInTime(float documentTime) const {
    const float t = GetTimelineTime(documentTime, loops);
    return t > startTime && (t < endTime || StaysOnWithItsLayer());
}

bool Animation::IsInWindowIncludingStart(float documentTime) const {
    const float t = GetTimelineTime(documentTime, loops);
    return t >= startTime && t < endTime;
}

float Animation::GetTimelineTime(float documentTime, bool isLoopTime) const {
    const float period = GetDuration(true);
    // A period of no length (a new effect, or one that never ends) has nothing to repeat.
    if (!isLoopTime || period <= 0) return documentTime;
    // With start 1, end 3 and delay 1 the period is 3: time 8 folds to 2, inside the window, and
    // 6.5 to 3.5, in the delay. fmod keeps the sign, so 0 stays 0, before the start.
    return startTime + std::fmod(documentTime - startTime, period);
}

float Animation::GetDuration(bool countDelay) const {
    return endTime - startTime + (countDelay ? loopDelay : 0);
}

void Animation::VisitFields(FieldVisitor& visitor) {
    visitor.Visit({"startTime", "editor.title.starttime"}, startTime);
    visitor.Visit({"endTime", "editor.title.endtime.simple"}, endTime);
    visitor.Visit({"loops", "editor.title.shouldloop"}, loops);
    visitor.Visit({"loopDelay", "editor.title.loopdelay"}, loopDelay);
}

OptionList Animation::GetOptions() {
    return FieldOptions(*this);
}

}  // namespace quilby
