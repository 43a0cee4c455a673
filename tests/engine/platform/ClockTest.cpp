/*
 * Drives the clock through its override and checks local-day arithmetic against fixed timestamps.
 * The override is static state, so the first test clears it before it ends.
 */
#include "engine/platform/Clock.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>

using engine::Clock;

TEST(Clock, OverrideCanBeSetAdvancedAndCleared) {
    std::int64_t before = std::int64_t(std::time(nullptr));
    EXPECT_FALSE(Clock::isOverridden());
    EXPECT_GE(Clock::now(), before);

    Clock::setNow(1700000000);
    EXPECT_EQ(Clock::now(), 1700000000);
    Clock::advance(900);
    EXPECT_EQ(Clock::now(), 1700000900);
    Clock::advance(-86400);
    EXPECT_EQ(Clock::now(), 1699914500);

    Clock::clearOverride();
    EXPECT_FALSE(Clock::isOverridden());
    EXPECT_GE(Clock::now(), before) << "the system clock is back";
}

TEST(Clock, LocalMidnightIsTheStartOfTheLocalDay) {
    struct Case {
        const char* zone;
        std::int64_t t, midnight;
        const char* what;
    };
    // The Berlin rows fail for code that subtracts the wall-clock time from t: at 15:00 on the
    // 23-hour day only 14 hours (50400 s) have passed since midnight, and the 25-hour day ends
    // 89999 s after it.
    const Case cases[] = {
        {"UTC", 1797984000, 1797984000, "midnight itself"},
        {"UTC", 1797984000 + 86399, 1797984000, "the last second of the day"},
        {"UTC", 1797984000 - 1, 1797984000 - 86400, "the second before midnight"},
        {"Europe/Berlin", 1774789200, 1774738800, "afternoon of a 23-hour spring day"},
        {"Europe/Berlin", 1774821600, 1774821600, "the day after the clocks went forward"},
        {"Europe/Berlin", 1792969199, 1792879200, "end of a 25-hour autumn day"},
    };
    const char* oldZone = std::getenv("TZ");
    // Copied because setenv may invalidate the pointer from getenv; later oldZone is only tested
    // for null.
    std::string saved = oldZone ? oldZone : "";
    for (const Case& c : cases) {
        setenv("TZ", c.zone, 1);
        tzset();
        EXPECT_EQ(Clock::localMidnight(c.t), c.midnight) << c.zone << ": " << c.what;
    }
    if (oldZone)
        setenv("TZ", saved.c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
}
