/*
 * Reads the system clock unless a fixed time is set, and finds local midnight through the C
 * library.
 */
#include "engine/platform/Clock.h"

#include <ctime>

namespace engine {

bool Clock::_overridden = false;
std::int64_t Clock::_now = 0;

std::int64_t Clock::now() {
    return _overridden ? _now : std::int64_t(std::time(nullptr));
}

void Clock::setNow(std::int64_t t) {
    _overridden = true;
    _now = t;
}

void Clock::advance(std::int64_t seconds) {
    // now() supplies the system time when no override is set, so the first advance also freezes
    // the clock.
    setNow(now() + seconds);
}

void Clock::clearOverride() {
    _overridden = false;
}

bool Clock::isOverridden() {
    return _overridden;
}

std::int64_t Clock::localMidnight(std::int64_t t) {
    std::time_t time = std::time_t(t);
    std::tm local{};
    if (!localtime_r(&time, &local))
        return t;  // out of the C library's range
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;  // let mktime decide whether midnight was in summer time
    std::time_t midnight = std::mktime(&local);
    // mktime reports failure as -1; `t` itself is then returned.
    return midnight == std::time_t(-1) ? t : std::int64_t(midnight);
}

}  // namespace engine
