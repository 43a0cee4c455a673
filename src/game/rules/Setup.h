// Setup: a level as the rules play it, and the times the screen gives its animations.
//
// The level loader (game/level) reads a pack entry and derives what the board needs; a Setup
// is that definition as plain values, made once per level (rulesSetupOf in
// game/level/LevelRules.h) and copied into every play of it. The rules never read the pack
// themselves. Timings hold the few durations that the shipped art decides (how long a
// butterfly's death or the notice before a reshuffle plays), so that a play on the rules
// alone waits exactly as long as the drawn game; the game reads them from the layout files
// once.
#pragma once

#include <optional>
#include <vector>

#include "game/foundation/CandyKind.h"
#include "game/foundation/Conveyer.h"
#include "game/foundation/IntVec2.h"
#include "game/rules/Grid.h"
#include "game/rules/Targets.h"

namespace rules {

// One position of the 9 × 11 grid as the level defines it.
struct CellSetup {
    bool blank = true;  // a hole
    bool open = true;   // a hole pieces fall through
    bool butterflySpawn = false;
    bool butterflyExit = false;
    bool source = false;  // new pieces enter the board here
    int block = 0;        // block number, 0 for none
    bool pocketCell = false;
    CandyType layer = CandyType::None;  // the fixed piece laid at start (crystal, wall, pocket)
    // The first fill visits the cell (playable, no pocket, not left empty) and places
    // `piece` there; a piece whose colour is None and `randomColour` takes the fill's colour.
    bool filled = false;
    CandyKind piece;
    bool randomColour = false;
    int extraValue = 0;      // a blackhole's counters
    bool blackhole = false;  // the piece code places a blackhole (it heads its block)
    ConveyerType conveyer = ConveyerType::None;
    pro::IntVec2 conveyerNext = pro::IntVec2::MINUS_ONE;  // on the board, or MINUS_ONE
};

struct BlockSetup {
    int number = 0;
    int next = 0;  // 0: a cloud the player drags; > 0: it moves by itself towards block next
};

struct Setup {
    int number = 0;  // the level's number, for messages
    int rows = 0;
    int cols = 0;
    CellSetup cells[kMaxRows][kMaxCols];
    std::vector<BlockSetup> blocks;
    int moves = 0;
    int targetCount = 0;
    Target targets[2];
    int scores[3] = {0, 0, 0};  // one, two and three stars
    std::vector<CandyColor> colours;
    bool butterflies = false;                              // new butterflies come every turn
    float butterflyRate = 1.0f;                            // how many a turn (rounded up)
    bool goldTarget = false;                               // gold lies under every free cell
    std::vector<std::vector<pro::IntVec2>> conveyerPaths;  // every belt ring, in travel order
};

// Durations the art decides, in frames of 1/60 s.
struct Timings {
    // Layout animations run (the game's art is there): an animation with a callback lasts
    // its frames, and a newer animation on a piece cancels the one playing. Without art an
    // animation ends on the next frame and cancels nothing.
    bool animations = true;
    int butterflyDeath = 40;  // a butterfly's "explode", also when it flies off the top
    // The screen's notices before a reshuffle and a scrambler's shuffle; none: no screen, the
    // shuffle starts at once.
    std::optional<int> noMoreSwaps = 100;
    std::optional<int> scrambling = 100;
    int hammer = 24;  // the hammer's blow, until the booster's turn goes on
    // A screen holds play when the level is lost (its failure sequence and offer follow).
    bool screen = true;
};

}  // namespace rules
