// Autoplay: the bot that plays one level to its end through a PlayoutDriver.
//
// A playout starts the level with its seed, steps frames until the board accepts input,
// picks a swap by the policy and makes it, and repeats until the level is over. Out of
// moves, the bot quits the level. The policy (Policy.h) draws from its own generator, seeded
// from the playout's seed, so the game's random sequence sees the same calls whatever the
// policy does, and a playout repeats exactly with the same seed.
#pragma once

#include <cstdint>
#include <string>

#include "game/bot/PlayoutDriver.h"
#include "game/bot/Policy.h"

// How one playout ended.
struct PlayoutResult {
    bool won = false;
    int movesLeft = 0;
    int score = 0;
    int stars = 0;
    long frames = 0;
    bool stalled = false;  // hit the frame limit without an end (counted as lost)
};

// The seed of run `run` of level `level` under the base seed: the same whichever process
// or order plays it.
std::uint32_t playoutSeed(std::uint32_t base, int level, int run);

struct PlayoutLimits {
    // A playout stuck this long (an hour of game time) is stopped and counted as lost.
    long maxFrames = 60L * 60 * 60;
};

// Plays level `level` once. False (with `error`) when the driver cannot start the level.
bool playOut(PlayoutDriver& driver, int level, std::uint32_t seed, AutoplayPolicy policy,
             PlayoutResult* result, std::string* error, const PlayoutLimits& limits = {});
