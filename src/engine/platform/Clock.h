// Clock: the game's wall clock in whole seconds since the epoch.
//
// Everything that counts time in days or minutes (energy regeneration, the daily bonus,
// rate and share prompts, advertisement cool-downs) reads Clock::now(), so tests can set the
// time and move it forward instead of waiting. Days are local: localMidnight() uses the
// local time zone (localtime_r / mktime), so a day may be 23 or 25 hours long around a
// daylight-saving change. Main thread only.
#pragma once

#include <cstdint>

namespace engine {

class Clock {
public:
    // The overridden time when set, else the system clock.
    static std::int64_t now();
    // Tests: fix the time at `t` until clearOverride().
    static void setNow(std::int64_t t);
    // Tests: move the overridden time forward (or back); starts from the system clock when
    // no override is set.
    static void advance(std::int64_t seconds);
    static void clearOverride();
    static bool isOverridden();

    // The start of the local day containing `t`: hours, minutes and seconds set to zero.
    static std::int64_t localMidnight(std::int64_t t);

private:
    static bool _overridden;
    static std::int64_t _now;
};

}  // namespace engine
