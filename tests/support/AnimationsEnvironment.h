#pragma once

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "engine/platform/Screen.h"

namespace testsupport {

// The local time zone set to a POSIX rule (no zone database needed: "QLB-1" is one hour east of UTC)
// while it lives.
class ScopedTimeZone {
public:
    explicit ScopedTimeZone(const char* rule) {
        if (const char* previous = std::getenv("TZ")) previous_ = previous;
        Apply(rule);
    }
    ~ScopedTimeZone() { Apply(previous_ ? previous_->c_str() : nullptr); }
    ScopedTimeZone(const ScopedTimeZone&) = delete;
    ScopedTimeZone& operator=(const ScopedTimeZone&) = delete;

private:
    static void Apply(const char* rule) {
        if (rule) {
            setenv("TZ", rule, 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    std::optional<std::string> previous_;
};

// The screen's pixel size while it lives.
class ScopedScreenSize {
public:
    ScopedScreenSize(int width, int height)
        : previousWidth_(engine::Screen::Width()), previousHeight_(engine::Screen::Height()) {
        engine::Screen::SetSize(width, height);
    }
    ~ScopedScreenSize() { engine::Screen::SetSize(previousWidth_, previousHeight_); }
    ScopedScreenSize(const ScopedScreenSize&) = delete;
    ScopedScreenSize& operator=(const ScopedScreenSize&) = delete;

private:
    int previousWidth_;
    int previousHeight_;
};

}  // namespace testsupport
