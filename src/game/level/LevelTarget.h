// LevelTarget: one target slot of a level in play: what it collects (a target code) and
// how many pieces are still to collect (`remaining`) and still unclaimed by pieces already
// dying on their way to it (`unreserved`). Owned by value by its Level.
#pragma once

#include "game/foundation/CandyKind.h"

struct LevelTarget {
    int code = 0;        // target code 1 to 24
    int remaining = 0;   // met at 0
    int unreserved = 0;  // not yet claimed by a dying piece

    // Whether a piece of kind k counts for this target's code.
    bool isAcceptable(const CandyKind& k) const;
    // Counts k when it is acceptable and pieces remain; true when counted.
    bool accept(const CandyKind& k);
    // Claims one unreserved piece for k when it is acceptable; true when claimed.
    bool reserve(const CandyKind& k);

    friend bool operator==(const LevelTarget&, const LevelTarget&) = default;
};
