/*
 * Checks the text form of instants in both directions: FormatDateTime writes local time with its
 * offset, and ParseDateTime returns an optional that is empty for text it rejects. Instants count
 * ticks of 100 ns. The local zone is part of the input, so tests that depend on it set one before
 * they format or parse.
 */
#include <gtest/gtest.h>

#include <string>

#include "animations/DateTime.h"
#include "support/AnimationsEnvironment.h"

namespace {

using quilby::DateTime;
using quilby::DateTimeTicks;
using quilby::FormatDateTime;
using quilby::ParseDateTime;

// 2024-03-05T13:07:09Z plus a fraction in ticks of 100 ns.
DateTime March5th(std::int64_t fractionTicks) {
    using namespace std::chrono;
    const sys_seconds instant = sys_days{2024y / March / 5} + hours{13} + minutes{7} + seconds{9};
    return time_point_cast<DateTimeTicks>(instant) + DateTimeTicks{fractionTicks};
}

TEST(DateTimeTest, WritesLocalTimeWithSevenDigitFractionAndOffset) {
    struct Case {
        const char* zone;
        std::int64_t fraction;
        const char* expected;
    };
    // POSIX zone strings count hours west of UTC, so "QLB-1" is one hour ahead and prints +01:00.
    // "QLB+5:30" turns 13:07:09 into 07:37:09. Trailing zeros of the fraction are dropped: 1200000
    // ticks print as .12, and zero ticks print no fraction or point.
    const Case cases[] = {
        {"QLB-1", 1234567, "2024-03-05T14:07:09.1234567+01:00"},
        {"QLB-1", 1200000, "2024-03-05T14:07:09.12+01:00"},
        {"QLB-1", 0, "2024-03-05T14:07:09+01:00"},
        {"QLB-1", 1, "2024-03-05T14:07:09.0000001+01:00"},
        {"UTC0", 5000000, "2024-03-05T13:07:09.5+00:00"},
        {"QLB+5:30", 0, "2024-03-05T07:37:09-05:30"},
    };
    for (const Case& c : cases) {
        testsupport::ScopedTimeZone zone(c.zone);
        EXPECT_EQ(FormatDateTime(March5th(c.fraction)), c.expected) << c.zone;
    }
}

TEST(DateTimeTest, OffsetIsTheOneInForceAtThatInstant) {
    // Summer time runs here from the last Sunday of March to the last Sunday of October. July is
    // therefore two hours ahead and 5 March still one, whatever the date of the run.
    testsupport::ScopedTimeZone zone("QLB-1QLS,M3.5.0,M10.5.0/3");
    using namespace std::chrono;
    const auto july = time_point_cast<DateTimeTicks>(sys_days{2024y / July / 1} + hours{10});
    EXPECT_EQ(FormatDateTime(july), "2024-07-01T12:00:00+02:00");
    EXPECT_EQ(FormatDateTime(March5th(0)), "2024-03-05T14:07:09+01:00");
}

TEST(DateTimeTest, ReadsBackTheSameInstant) {
    testsupport::ScopedTimeZone zone("QLB-1");
    const DateTime written = March5th(1234567);
    EXPECT_EQ(ParseDateTime(FormatDateTime(written)), written);

    const char* sameInstant[] = {
        "2024-03-05T14:07:09.1234567+01:00",
        "2024-03-05T13:07:09.1234567Z",
        "2024-03-05T08:07:09.1234567-0500",
        "2024-03-05T14:07:09.12345670+01:00",
        // Without an offset the text is local time.
        "2024-03-05T14:07:09.1234567",
    };
    for (const char* text : sameInstant) EXPECT_EQ(ParseDateTime(text), written) << text;
    // Fraction digits are scaled by their place, so .5 is 5000000 ticks and not 5.
    EXPECT_EQ(ParseDateTime("2024-03-05T13:07:09.5Z"), March5th(5000000));
}

// Past the years a nanosecond clock covers, in both directions and as local time.
TEST(DateTimeTest, DatesFarFromNowRoundTrip) {
    testsupport::ScopedTimeZone zone("QLB-1");
    struct Case {
        const char* text;
        const char* written;
    };
    // The last instant of year 9999 is given as 22:59:59 UTC so that the added hour keeps the
    // local year at four digits.
    const Case cases[] = {
        {"1601-01-01T00:00:00Z", "1601-01-01T01:00:00+01:00"},
        {"0001-01-01T12:00:00.5Z", "0001-01-01T13:00:00.5+01:00"},
        {"2300-06-15T08:30:00Z", "2300-06-15T09:30:00+01:00"},
        {"9999-12-31T22:59:59.9999999Z", "9999-12-31T23:59:59.9999999+01:00"},
        {"1500-03-01T10:00:00", "1500-03-01T10:00:00+01:00"},
    };
    for (const Case& c : cases) {
        const auto time = ParseDateTime(c.text);
        // Stops the test before the empty optional would be dereferenced below.
        ASSERT_TRUE(time.has_value()) << c.text;
        EXPECT_EQ(FormatDateTime(*time), c.written) << c.text;
        EXPECT_EQ(ParseDateTime(FormatDateTime(*time)), time) << c.text;
    }
}

TEST(DateTimeTest, RejectsMalformedTexts) {
    // Covers missing parts, a wrong separator, out-of-range fields, a point without digits, a
    // short offset and trailing characters. 30 February has a day within 1 to 31, so the month's
    // length has to be checked too.
    const char* malformed[] = {
        "",
        "yesterday",
        "2024-03-05",
        "2024-03-05 14:07:09+01:00",
        "2024-13-05T14:07:09Z",
        "2024-02-30T14:07:09Z",
        "2024-03-05T24:00:00Z",
        "2024-03-05T14:60:00Z",
        "2024-03-05T14:07:09.Z",
        "2024-03-05T14:07:09+1",
        "2024-03-05T14:07:09+01:00 ",
        "2024-03-05T14:07:09Zulu",
    };
    for (const char* text : malformed) EXPECT_FALSE(ParseDateTime(text).has_value()) << '"' << text << '"';
}

}  // namespace
