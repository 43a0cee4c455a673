// Targets: what a level asks the player to collect, and the rules that count it.
//
// A target slot holds a target code (what it collects), how many pieces are still to collect
// (`remaining`) and how many are still unclaimed by pieces already dying on their way to it
// (`unreserved`). A dying piece claims the first slot that accepts it and has an unclaimed
// piece left; once dead it counts for the first slot that accepts it and still needs one.
// The level is won when every slot is met; its stars come from the score against three
// thresholds.
#pragma once

#include "game/foundation/CandyKind.h"

namespace rules {

struct Target {
    int code = 0;        // target code 1 to 24
    int remaining = 0;   // met at 0
    int unreserved = 0;  // not yet claimed by a dying piece

    // Whether a piece of kind k counts for this target's code.
    bool isAcceptable(const CandyKind& k) const;
    // Counts k when it is acceptable and pieces remain; true when counted.
    bool accept(const CandyKind& k);
    // Claims one unreserved piece for k when it is acceptable; true when claimed.
    bool reserve(const CandyKind& k);

    friend bool operator==(const Target&, const Target&) = default;
};

// The slot of the first of `count` targets that claims a dying piece of kind k, or -1.
int reserveTarget(Target* targets, int count, const CandyKind& k);
// Whether every one of `count` targets has all its pieces claimed.
bool allTargetsReserved(const Target* targets, int count);
// The slot that counts a dead piece of kind k (the first that still needs it), or -1.
int acceptTarget(Target* targets, int count, const CandyKind& k);
// Whether every one of `count` targets is met.
bool allTargetsMet(const Target* targets, int count);
// 0 to 3 stars for `score` against the one-, two- and three-star thresholds.
int starsFor(int score, const int (&thresholds)[3]);

}  // namespace rules
