// Target slots and stars.
#include "game/rules/Targets.h"

#include "game/foundation/TargetCode.h"

namespace rules {

// Two separate countdowns share one code test: reserving lowers only `unreserved`, accepting
// lowers only `remaining`. The array functions scan from index 0 and change at most one slot a
// call, so where two slots take the same piece, the earlier fills first.
bool Target::isAcceptable(const CandyKind& k) const {
    return isTargetMetBy(code, k);
}

bool Target::accept(const CandyKind& k) {
    if (!isAcceptable(k) || remaining <= 0)
        return false;
    --remaining;
    return true;
}

bool Target::reserve(const CandyKind& k) {
    // The check before the decrement keeps the count from going below zero.
    if (!isAcceptable(k) || unreserved <= 0)
        return false;
    --unreserved;
    return true;
}

int reserveTarget(Target* targets, int count, const CandyKind& k) {
    for (int i = 0; i < count; ++i) {
        if (targets[i].unreserved > 0 && targets[i].reserve(k))
            return i;
    }
    return -1;
}

bool allTargetsReserved(const Target* targets, int count) {
    for (int i = 0; i < count; ++i) {
        if (targets[i].unreserved > 0)
            return false;
    }
    return true;
}

int acceptTarget(Target* targets, int count, const CandyKind& k) {
    for (int i = 0; i < count; ++i) {
        if (targets[i].remaining > 0 && targets[i].accept(k))
            return i;
    }
    return -1;
}

// With `count` 0 the loop finds nothing open and the answer is true.
bool allTargetsMet(const Target* targets, int count) {
    for (int i = 0; i < count; ++i) {
        if (targets[i].remaining > 0)
            return false;
    }
    return true;
}

// Tested from the top down, so thresholds must ascend: with {100, 200, 300}, 250 misses 300,
// reaches 200 and gives 2. An exact hit earns the star.
int starsFor(int score, const int (&thresholds)[3]) {
    if (score >= thresholds[2])
        return 3;
    if (score >= thresholds[1])
        return 2;
    if (score >= thresholds[0])
        return 1;
    return 0;
}

}  // namespace rules
