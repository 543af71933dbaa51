/*
 * Supplies the launcher's local time through a replaceable source and writes the translated date
 * on the node's Text. Update compares the day with the last one handled and calls Refresh, which
 * passes the same reading of the time to Format.
 */
#include "launcher/Date.h"

#include <array>
#include <cstdio>
#include <utility>

#include "engine/core/Log.h"
#include "engine/core/Node.h"
#include "engine/ui/Text.h"
#include "launcher/TextController.h"

namespace quilby {
namespace {

// By tm_wday: Sunday is 0.
constexpr std::array<const char*, 7> kWeekdays{"sunday",   "monday", "tuesday", "wednesday",
                                               "thursday", "friday", "saturday"};

std::string TwoDigits(int value) {
    std::array<char, 16> digits{};
    std::snprintf(digits.data(), digits.size(), "%02d", value);
    return digits.data();
}

}  // namespace

void Date::SetLocalTimeSource(LocalTimeSource source) {
    // An empty source becomes the system's, since LocalTime calls localTime_ unchecked and an
    // empty std::function would throw.
    localTime_ = source ? std::move(source) : LocalTimeSource(&Date::SystemLocalTime);
}

void Date::ResetLocalTimeSource() {
    localTime_ = &Date::SystemLocalTime;
}

std::tm Date::LocalTime() {
    return localTime_();
}

std::tm Date::SystemLocalTime() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    return local;
}

std::string Date::Format(const std::tm& time) {
    // A weekday out of range counts as Sunday, which keeps the index inside kWeekdays.
    const int weekday = time.tm_wday >= 0 && time.tm_wday < 7 ? time.tm_wday : 0;
    const std::string dayName = TextController::GetTranslation(std::string(kDayPrefix) + kWeekdays[weekday]);
    // tm_mon counts from 0, so March is 2 and shows as "03".
    return TextController::FillPlaceholders(TextController::GetTranslation(kFormatId),
                                            {dayName, TwoDigits(time.tm_mday), TwoDigits(time.tm_mon + 1)});
}

void Date::Update() {
    if (LocalTime().tm_mday != currentDay_) Refresh();
}

void Date::Refresh() {
    const std::tm today = LocalTime();
    // Stored before the Text is looked up, so a node without one logs an error once per change of
    // day, not every frame.
    currentDay_ = today.tm_mday;
    auto* dateText = GetNode() ? GetNode()->GetComponent<engine::Text>() : nullptr;
    if (!dateText) {
        engine::Log::Error("Date: the node " + (GetNode() ? GetNode()->Path() : std::string("(none)")) +
                           " has no Text to show the date");
        return;
    }
    dateText->SetText(Format(today));
}

}  // namespace quilby
