// PlayoutDriver: the seam between the autoplay bot and the game it plays.
//
// The bot (Autoplay.h) only ever talks to a level through this interface: start level N
// with a seed, step frames of a fixed 1/60 s, wait until the board accepts input, read the
// swaps the board itself ranks, make one of them as a player's drag, and read how the level
// ended. The real driver runs the in-level scene headless (null renderer, null audio);
// tests use a small scripted fake. A driver plays one level at a time and is reused for
// every run of that level.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/foundation/Direction.h"
#include "game/foundation/IntVec2.h"

// One swap the board offers: the piece at `cell` moves towards `dir`. `judgement` is the
// board's own value for the swap (positive: the swap is a move that matches).
struct SwapCandidate {
    pro::IntVec2 cell;
    Direction dir = Direction::None;
    int judgement = 0;
};

class PlayoutDriver {
public:
    virtual ~PlayoutDriver() = default;

    // Loads level `level` and starts it with the game's random sequence seeded by `seed`.
    // False when the level cannot be played, with the reason in `error`.
    virtual bool startLevel(int level, std::uint32_t seed, std::string* error) = 0;
    // What loading the started level clamped (one line each, naming the key); empty for a
    // clean entry.
    virtual std::vector<std::string> levelWarnings() const { return {}; }
    // Runs one frame of 1/60 s.
    virtual void stepFrame() = 0;
    // Whether the board takes a touch now: it has settled and no dialog or effect holds
    // play.
    virtual bool isReadyForInput() const = 0;
    // Whether nothing falls, explodes or animates on the board, even while a dialog is up
    // (the offer of more moves when the moves ran out).
    virtual bool isSettled() const = 0;
    // The swaps the board offers now, best-ranked first.
    virtual void candidateSwaps(std::vector<SwapCandidate>& out) = 0;
    // Makes the swap through the touch path: a drag from the piece towards its neighbour.
    virtual void performSwap(const SwapCandidate& swap) = 0;
    // Gives the level up (out of moves); the level counts as lost.
    virtual void quitLevel() = 0;

    virtual bool isLevelOver() const = 0;
    virtual bool isWon() const = 0;
    virtual int movesLeft() const = 0;
    virtual int score() const = 0;
    virtual int stars() const = 0;
    // Frames stepped since startLevel.
    virtual long frames() const = 0;
};
