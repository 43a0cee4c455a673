// The later ideas of a level as the pack describes them: where relics come in and how many
// may be on the board at once, how countdown gems start and appear; and the questions about
// moss, relics and countdown gems that the level's definition answers without a playout.
//
// A level has relics when its entry gives "relics", places a relic or asks for relics; only
// then are its bottom-row cells of kind 5 exits (in any other level kind 5 is a plain cell,
// as it always was). "relics" names the columns whose topmost source drops a new relic while
// the target asks for more, and how many relics may be on the board at once. "countdown"
// gives the number a countdown gem starts at and how many new ones appear: `perTurn` gems
// every `every` turns. A countdown gem placed at start counts from its cell's parameter, or
// from the level's start when the parameter is 0.
//
// The checks of a fair level ask these questions: every relic can reach an exit by gravity
// and swaps, moss has room to spread, and countdown gems leave at least kMinFairCountdown
// moves each and no more than one gem in kCellsPerCountdown cells at a time.
#pragma once

#include <vector>

#include "game/foundation/IntVec2.h"

class Level;

struct RelicSource {
    static constexpr int kMaxColumns = 11;
    static constexpr int kMaxAtOnce = 4;

    bool active = false;  // the level has relics (and so its exits)
    int columnCount = 0;  // columns whose topmost source drops new relics
    int columns[kMaxColumns] = {};
    pro::IntVec2 entries[kMaxColumns];  // that topmost source, per column (derived)
    int atOnce = 0;                     // relics on the board at once, at most (1 to 4)
};

struct CountdownRule {
    static constexpr int kMaxStart = 99;
    static constexpr int kMaxPerTurn = 3;

    int start = 0;    // the number a new countdown gem shows; 0: the level has no countdown
    int perTurn = 0;  // new countdown gems ...
    int every = 1;    // ... every this many turns

    bool active() const { return start > 0; }
};

inline constexpr int kMinFairCountdown = 5;    // moves a countdown gem leaves at least
inline constexpr int kCellsPerCountdown = 12;  // cells per countdown gem on the board, at least

// The cells relics leave the board from, in row order.
std::vector<pro::IntVec2> relicExits(const Level& level);
// Where relics start: the cells holding one at start, then each relic column's entry.
std::vector<pro::IntVec2> relicStarts(const Level& level);
// Whether a relic at `from` can ever reach an exit: swaps move it to any playable
// neighbour, gravity down its column (through open holes) and diagonally down.
bool relicReachesExit(const Level& level, const pro::IntVec2& from);
// The cells moss at start can ever spread to, one free neighbour at a time: playable cells
// in use with no layer of their own, outside any block, and none on a gold level (its
// plates cover every free cell).
std::vector<pro::IntVec2> mossRoom(const Level& level);
// Countdown gems the board may hold at once: those placed, and the new ones of a
// countdown's start moves (perTurn every `every` turns) if none were matched.
int countdownsAtOnce(const Level& level);
// The fewest moves any countdown gem leaves before it reaches zero; 0 without any.
int fewestCountdownMoves(const Level& level);
