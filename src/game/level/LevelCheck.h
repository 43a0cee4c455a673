// LevelCheck: whether a level that loaded is one a player can finish as it is meant.
//
// The loader (Level::init) takes any entry of the right shape; a level can still be one
// that ends at once (no target), never starts (no cell gems enter from), cannot be won (a
// target that asks for more than the board holds, a colour not in play), has parts the game
// ignores (a belt tile with nothing to pass to, a block record without cells, a target slot
// with a code but no count), stars out of order, relics that cannot reach an exit, moss
// without room, or countdown gems that leave too few moves or crowd the board. checkLevel() lists
// each such finding as a LevelIssue. The shipped pack has none
// (tests/game/level/LevelPackTest.cpp); the level editor shows them next to the board as it goes.
#pragma once

#include <vector>

#include "game/foundation/IntVec2.h"

class Level;

struct LevelIssue {
    enum class Kind {
        // The game ignores part of the level:
        IgnoredTarget,       // slot `slot` has code `code` and count `count`; it takes no slot
        LoneBeltTile,        // the belt tile at `cell` has no neighbouring tile: no belt
        BlockWithoutCells,   // the record of block `block` names no cell of the map
        BlockWithoutRecord,  // map cells of block `block` have no record: no block there
        // The level cannot be played as meant:
        NoTarget,             // no target slot is kept: the level is won at once
        NoSource,             // no cell lets new gems in
        ColourNotInPlay,      // slot `slot` collects colour `code`, which the level lacks
        TargetAboveBoard,     // slot `slot` asks `count` of code `code`; the board has `available`
        BlockMovesToMissing,  // automatic block `block` moves onto block `next`, which is absent
        BlockShapeDiffers,    // automatic block `block` and block `next` differ in shape
        StarsOutOfOrder,      // the three star scores do not rise
        RelicNoExit,          // the level has relics and no exit on its bottom row
        RelicOutOfReach,      // a relic starting at `cell` can never reach an exit
        CountdownTooSoon,     // a countdown gem leaves only `count` moves
        // Worth a look:
        TargetBelowBoard,  // slot `slot` asks `count`; the board has `available` of them
        MossNoRoom,        // the moss at start has no free cell to spread to
        MossTooMuch,       // moss covers `count` of the `available` cells, more than half
        CountdownCrowded,  // up to `count` countdown gems at once on `available` cells
    };
    enum class Severity {
        Ignored,  // the game loads the level without that part
        Broken,   // the level loads but does not play as meant
        Note,     // the level plays; the designer may want to know
    };

    Kind kind = Kind::NoTarget;
    int slot = -1;
    int code = 0;
    int count = 0;
    int available = 0;
    int block = 0;
    int next = 0;
    pro::IntVec2 cell = pro::IntVec2::MINUS_ONE;

    Severity severity() const;
};

// The raw "targets" entries of a level, as the file gives them (code, count); the loader
// keeps only the valid ones, so the ignored ones are found from these.
struct RawTarget {
    int code = 0;
    int count = 0;
};

// Every issue of `level` (loaded and derived), in a fixed order: targets, cells, blocks,
// stars, the later ideas (relics, moss, countdown gems). `rawTargets` are the file's two slots
// (empty slots are {0, 0}).
std::vector<LevelIssue> checkLevel(const Level& level, const RawTarget (&rawTargets)[2]);
// The same when the file's slots are not at hand (they are then taken as the kept ones).
std::vector<LevelIssue> checkLevel(const Level& level);
