// pro::Math: the game's two random sequences, and direction angles.
//
// Every random choice of the rules (new gem colours, reshuffles, bonus-time targets, the
// gem a match turns special) draws from the one process-wide lrand48 sequence (a
// pro::Random, the same draws as the C library's), in the order the callers ask, so a
// single seed at start-up drives a whole play. What only the screen shows at random (the
// board's wobble, fireworks, the frame an effect or a cloud's border starts its loop on, the
// wait before an advertisement) draws from a second sequence of its own, `presentation()`:
// a level then plays the same from its seed whether it is drawn or not, and a rules-only
// playout of the bot replays what a player sees. Each call below states how many draws it
// consumes; replays depend on it. All operations are static.
#pragma once

#include <cmath>

#include "game/foundation/Random.h"

namespace pro {

class Math {
public:
    // Seeds both sequences from the current time in whole seconds.
    static void randomize();
    // Seeds both sequences with a fixed value (the --seed option, tests, the bot's playouts),
    // so pictures of a seeded run are the same every time.
    static void setSeed(long seed);

    // A coin flip, 0 or 1; one draw.
    static int random();
    // A value in [a, b); one draw, or none (result a) when a >= b.
    static int random(int a, int b);
    // A value in [0, n); one draw, or none (result 0) when n <= 0.
    static int random(int n) { return random(0, n); }
    // One of 4096 evenly spaced values from a to b, both ends included; one draw.
    static float random(float a, float b);
    static float random(double a, double b) {
        return random(static_cast<float>(a), static_cast<float>(b));
    }

    // The process's sequence itself, for the rules' functions that draw from the sequence
    // they are given.
    static Random& sequence();
    // The presentation's sequence: draws for what is only shown, never for a rule.
    static Random& presentation();
    // The next raw value of the sequence, in [0, 2^31) as lrand48 gives it; one draw. For
    // tests that count the draws the calls above take.
    static long nextRaw();

    // Degrees from the positive y axis towards the positive x axis for the vector
    // (dx, dy): up 0, right 90, down 180, left -90. The engine's rotation for a sprite
    // drawn pointing up.
    static float rotationOf(float dx, float dy) { return std::atan2(dx, dy) * 180.0f / 3.1415927f; }
    // The same for the direction from `from` to `to` (any point type with x and y).
    template <typename P>
    requires requires(const P& p) { p.x + p.y; }
    static float getRotation(const P& from, const P& to) {
        return rotationOf(static_cast<float>(to.x - from.x), static_cast<float>(to.y - from.y));
    }
    template <typename P>
    requires requires(const P& p) { p.x + p.y; }
    static float getRotation(const P& v) {
        return rotationOf(static_cast<float>(v.x), static_cast<float>(v.y));
    }
};

}  // namespace pro
