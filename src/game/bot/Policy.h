// Policy: the bot's player models, each a rule for picking one of the swaps a board offers.
//
// A policy sees nothing but the candidate swaps (cell, direction and the board's judgement:
// 3 a plain three, 4 and up a match that leaves a special gem, 10 two specials fired
// together) and a random generator of its own, seeded from the playout's seed, so a
// playout repeats exactly with its seed whatever drives the board underneath. The family,
// from the least to the most practised player:
//   novice  any plain three she sees, never aiming for specials, no look-ahead
//   casual  a novice who goes for the biggest swap on offer now and then
//   mixed   the main policy: the biggest swap seven times in ten, any matching one otherwise
//   best    always the biggest swap; random: any matching swap (both for measurements)
// "The biggest swap" is the highest judgement; ties between equal swaps are drawn at random,
// so no corner of the board is favoured.
#pragma once

#include <optional>
#include <random>
#include <string_view>
#include <vector>

#include "game/bot/PlayoutDriver.h"

enum class AutoplayPolicy {
    Best,    // the highest judgement, ties drawn at random
    Random,  // any swap with a positive judgement
    Mixed,   // the best one with probability 0.7, a random one otherwise
    Casual,  // the best one with probability 0.35, a novice's pick otherwise
    Novice,  // any plain three (any match when there is none)
};

std::optional<AutoplayPolicy> parseAutoplayPolicy(std::string_view name);
const char* autoplayPolicyName(AutoplayPolicy policy);

// The share of moves on which the mixed and the casual player take the best swap.
inline constexpr double kMixedBestShare = 0.7;
inline constexpr double kCasualBestShare = 0.35;

// The index in `swaps` of the swap `policy` makes, or -1 when none matches anything.
int chooseSwap(AutoplayPolicy policy, const std::vector<SwapCandidate>& swaps, std::mt19937& rng);
