/*
 * Checks a piece against the slot's target code; accept and reserve then count down separate
 * counters by one, neither passing below zero.
 */
#include "game/level/LevelTarget.h"

#include "game/foundation/TargetCode.h"

bool LevelTarget::isAcceptable(const CandyKind& k) const {
    return isTargetMetBy(code, k);
}

bool LevelTarget::accept(const CandyKind& k) {
    if (!isAcceptable(k) || remaining <= 0)
        return false;
    --remaining;
    return true;
}

bool LevelTarget::reserve(const CandyKind& k) {
    if (!isAcceptable(k) || unreserved <= 0)
        return false;
    --unreserved;
    return true;
}
