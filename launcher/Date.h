#pragma once

#include <ctime>
#include <functional>
#include <string>

#include "engine/core/Behaviour.h"

namespace quilby {

// The date under the clock, in the chosen language's format ("general.dateformat": {0} the day's name,
// {1} the day of the month and {2} the month, both with two digits), on the Text of its node. It is
// redrawn whenever the day of the month changes, so it turns over at midnight.
class Date : public engine::ComponentOf<Date, engine::Behaviour> {
public:
    static constexpr const char* kTypeName = "Date";
    static constexpr const char* kFormatId = "general.dateformat";
    static constexpr const char* kDayPrefix = "day.";

    // Where the local time comes from; tests set their own and reset it to the system's.
    using LocalTimeSource = std::function<std::tm()>;
    static void SetLocalTimeSource(LocalTimeSource source);
    static void ResetLocalTimeSource();
    static std::tm LocalTime();

    // The date of a moment as the format shows it.
    static std::string Format(const std::tm& time);

    int CurrentDay() const { return currentDay_; }
    // Draws today's date.
    void Refresh();

protected:
    void Update() override;

private:
    static std::tm SystemLocalTime();
    static inline LocalTimeSource localTime_ = &Date::SystemLocalTime;

    // 0 until the first frame draws the date.
    int currentDay_ = 0;
};

}  // namespace quilby
