// LevelNote: one thing the loader found in a level entry, as data rather than a log line.
//
// Level::init refuses an entry it cannot read (a required key missing, a value of the wrong
// shape, too few colours) and clamps values of the right shape that lie outside their range.
// Each finding is one LevelNote: init logs its line and hands the note to a caller that asks
// for them, so the level editor can say the same thing in the player's language and the
// level manager can keep the lines. `describe()` is the English text the log line carries
// after "FILE: level N: ".
#pragma once

#include <string>

struct LevelNote {
    enum class Kind {
        // The entry is refused:
        NotAnObject,    // the entry itself is not a JSON object
        Missing,        // `key` is required and absent
        NotAnInteger,   // `key` holds something else
        NotAGrid,       // `key` ("cells", "map") is not 9 arrays of 11 integers
        NotRecords,     // `key` ("blocks", "targets") is not an array of the right records
        NotScores,      // "scores" is not 3 integers
        TooFewColours,  // "color" enables `value` colours, fewer than `low`
        NotABoolean,    // "generateButterflies" is not true or false
        TooManyMoves,   // "movecount" is `value`, more than the `low` the moves box shows
        BadRelics,      // "relics" is not {"columns": [...], "atOnce": n}
        BadCountdown,   // "countdown" is not {"start": s, "perTurn": k, "every": t}
        // The entry loads with a value changed:
        Clamped,                 // `key` was `value`, outside `low` to `high`; `used` is taken
        NegativeValues,          // `key` ("cells", "map") holds negative values, read as 0
        RelicColumnsDropped,     // "relics" names columns that drop nothing
        RelicExitsOffRow,        // relic exits off the bottom row, read as plain cells
        CountdownWithoutNumber,  // countdown gems with no number and no "countdown"
        CountdownAbove99,        // countdown gems above 99, read as 99
    };

    Kind kind = Kind::Missing;
    std::string key;  // the entry's key, as the file spells it ("Height", "movecount")
    int value = 0;
    int low = 0;
    int high = 0;
    int used = 0;

    // Whether the loader refuses the entry for this (otherwise it loads, changed).
    bool refuses() const { return kind < Kind::Clamped; }
    // A refusal for a value, found once every key had its shape (too few colours, too many
    // moves): the entry can still be read whole, to be shown and mended.
    bool refusesValue() const { return kind == Kind::TooFewColours || kind == Kind::TooManyMoves; }
    // The English words of the log line: "\"Height\" 12 is outside 1 to 9, using 9".
    std::string describe() const;
};
