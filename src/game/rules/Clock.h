// Clock: the time of a play as frames of 1/60 s, and the order of what is due in one frame.
//
// The rules keep every duration the written rules give (a fall of n rows, a special's
// delay, a death) as the frame it ends in, and jump from one such frame to the next instead
// of stepping through the frames between. The frame an animation of t seconds ends in is
// the first frame k >= 1 after its start at which k frame times, added up, reach t within a
// microsecond: the same frame in which the screen's own animation ends, so a play on the
// rules alone settles exactly when the drawn game does.
//
// Within one frame things happen in a fixed order: first what the player did (the input),
// then the animations due now, each piece's in the order that piece began to animate (a
// piece that keeps animating keeps its place), then the turn cycle's own step. A `Track`
// is one animated thing (a piece, its layout, the board, a block): its place in that order
// (`seq`) and the last frame any of its animations runs to (`end`). A timer belongs to a
// track and fires only while that track has not been stopped since.
#pragma once

#include <cstdint>

namespace rules {

inline constexpr float kFrameTime = 1.0f / 60.0f;

// Frames an animation of `seconds` takes: at least one.
int framesFor(double seconds);

// The phase of the frame being run.
enum class Phase : std::uint8_t { Input, Animations, Turn };

struct Track {
    std::uint32_t seq = 0;  // place in the frame's order; 0: never animated
    std::int64_t end = -1;  // the frame its last animation ends in; -1: none running
};

// What a timer does when it fires (Game::fire).
enum class TimerKind : std::uint8_t {
    Land,          // a piece's fall ends in cell `a`
    DeathEnds,     // a piece's death animation ends
    SwapDone,      // the swap's animation ends
    ClimbDone,     // a butterfly's climb (a = 1) or its partner's (a = 0) ends
    BeltDone,      // a piece carried by a belt arrives in cell `a`
    BlockDone,     // block `a` arrives `b` rows and `c` columns away
    ShuffleOut,    // the notice before a reshuffle ended: the pieces vanish
    ShuffleSwap,   // the pieces are shuffled and come back
    ShuffleDone,   // the reshuffle is over
    BonusConvert,  // bonus time turns piece into a flame gem
    Escape,        // a butterfly's flight off the board ends
    CopyScore,     // the copy of a hypercube shown at the beams' centre: its points (a)
    BeamLands,     // beam `b` of group `a` reaches its piece (convert to c)
    HintOver,      // the hint's pulse ends
    HammerDone,    // the hammer's blow ends: the booster's turn goes on
    GloveDone,     // the glove's exchange of two pieces ends
    ScramblerOut,  // the scrambler's notice ended: its shuffle starts
};

struct Timer {
    std::int64_t frame = 0;
    std::uint32_t seq = 0;    // the track's place when the timer was set
    std::uint32_t order = 0;  // the order timers of one track were set in
    TimerKind kind = TimerKind::Land;
    std::int8_t trackKind = 0;  // see Game::trackOf
    int trackId = -1;
    int piece = -1;
    int generation = 0;  // for a layout animation: the animation it belongs to
    int a = 0, b = 0, c = 0;

    // Sooner first; within a frame by the track's place, then as set.
    bool after(const Timer& o) const {
        if (frame != o.frame)
            return frame > o.frame;
        if (seq != o.seq)
            return seq > o.seq;
        return order > o.order;
    }
};

}  // namespace rules
