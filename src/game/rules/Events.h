// Events: what happened in a play, in the order it happened, for the screen to play back.
//
// Every step of the rules (a frame of the turn cycle, a command) appends what it decided to
// the play's list of events, each with the frame it happened in. Pieces are named by their
// id (stable while a piece lives; a pooled id comes back for a later piece), cells by their
// row and column at that moment. The screen animates them and decides nothing; the bot
// does not record them at all.
#pragma once

#include <cstdint>
#include <vector>

#include "game/foundation/CandyKind.h"
#include "game/foundation/IntVec2.h"
#include "game/rules/FallPath.h"

namespace rules {

enum class EventType : std::uint8_t {
    Placed,       // a piece appeared in `cell`: the first fill, or a source's new piece (`cell` the
                  // source's cell; its Moved follows); a conversion's new piece is Converted's
    Swapped,      // the player's swap of `piece` in `cell` with `other` in `to`
    SwapRefused,  // a swap that matches nothing: the pieces bump and stay
    Cleared,      // a piece started to die in `cell`: `kind`, `score`, flying to `other` if set
    Died,         // its death ended: it left the board (its points and target counted now)
    SpecialMade,  // a match made the special `kind` of `piece` in `cell`
    Converted,    // the piece in `cell` became `kind` (the new piece is `other`)
    Moved,        // `piece` falls along `path` from `cell` (or a source above it) to `to`
    Landed,       // `piece` arrived in `to`
    Carried,      // a belt, a climbing butterfly or a block took `piece` from `cell` to `to`
    ObstacleHit,  // a fixed piece or rock in `cell` was hit: `kind` before, `value` its type after
    Escaped,      // a butterfly in `cell` flies off the top: the level is lost
    Swallowed,    // a blackhole in `to` swallowed `piece` from `cell`
    Reshuffled,   // the pieces were shuffled (every piece's new cell follows as Carried)
    HintShown,    // the hint pulses (pieces in `cells`)
    ScoreChanged,   // the level's score is now `value` (`score` points were added)
    TargetChanged,  // target slot `value` has `score` pieces left
    MovesChanged,   // `value` moves left
    BonusTimeBegan,
    BonusTimeEnded,
    Won,
    Failed,  // the level is lost (`value` a FailReason, Game.h)
};

struct Event {
    EventType type = EventType::Placed;
    std::int64_t frame = 0;
    int piece = -1;
    int other = -1;
    pro::IntVec2 cell = pro::IntVec2::MINUS_ONE;
    pro::IntVec2 to = pro::IntVec2::MINUS_ONE;
    CandyKind kind = {};
    int score = 0;
    int value = 0;
    FallPath path = {};                    // for Moved
    std::vector<pro::IntVec2> cells = {};  // for HintShown
};

}  // namespace rules
