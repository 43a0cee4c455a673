// The bot's playout loop and its policies.
#include "game/bot/Autoplay.h"

#include <random>
#include <vector>

namespace {

// splitmix64: a full-period mixer, so nearby (seed, level, run) give unrelated seeds.
std::uint64_t mix(std::uint64_t x) {
    x += 0x9e3779b97f4a7c15ULL;
    x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ULL;
    x = (x ^ (x >> 27)) * 0x94d049bb133111ebULL;
    return x ^ (x >> 31);
}

constexpr double kMixedBestShare = 0.7;

// The candidate the policy takes, or -1 when none has a positive judgement.
int chooseSwap(const std::vector<SwapCandidate>& swaps, AutoplayPolicy policy, std::mt19937& rng) {
    std::vector<int> positive;
    for (int i = 0; i < static_cast<int>(swaps.size()); ++i)
        if (swaps[i].judgement > 0)
            positive.push_back(i);
    if (positive.empty())
        return -1;
    bool best = policy == AutoplayPolicy::Best;
    if (policy == AutoplayPolicy::Mixed)
        best = std::uniform_real_distribution<double>(0.0, 1.0)(rng) < kMixedBestShare;
    if (best)
        return positive.front();
    std::uniform_int_distribution<int> pick(0, static_cast<int>(positive.size()) - 1);
    return positive[pick(rng)];
}

}  // namespace

std::optional<AutoplayPolicy> parseAutoplayPolicy(std::string_view name) {
    if (name == "best")
        return AutoplayPolicy::Best;
    if (name == "random")
        return AutoplayPolicy::Random;
    if (name == "mixed")
        return AutoplayPolicy::Mixed;
    return std::nullopt;
}

const char* autoplayPolicyName(AutoplayPolicy policy) {
    switch (policy) {
        case AutoplayPolicy::Best:
            return "best";
        case AutoplayPolicy::Random:
            return "random";
        case AutoplayPolicy::Mixed:
            return "mixed";
    }
    return "mixed";
}

std::uint32_t playoutSeed(std::uint32_t base, int level, int run) {
    std::uint64_t h = mix(base);
    h = mix(h ^ static_cast<std::uint32_t>(level));
    h = mix(h ^ static_cast<std::uint32_t>(run));
    return static_cast<std::uint32_t>(h >> 32);
}

bool playOut(PlayoutDriver& driver, int level, std::uint32_t seed, AutoplayPolicy policy,
             PlayoutResult* result, std::string* error, const PlayoutLimits& limits) {
    *result = PlayoutResult{};
    if (!driver.startLevel(level, seed, error))
        return false;
    // The policy's own generator: the game's sequence is the driver's alone.
    std::mt19937 rng(seed ^ 0x5bd1e995u);
    std::vector<SwapCandidate> swaps;
    while (!driver.isLevelOver()) {
        if (driver.frames() >= limits.maxFrames) {
            result->stalled = true;
            driver.quitLevel();
            break;
        }
        // A move that brings the last target can still land while the board settles, so
        // the bot gives up only once everything has come to rest.
        if (driver.movesLeft() <= 0 && driver.isSettled()) {
            driver.quitLevel();
            break;
        }
        if (driver.isReadyForInput()) {
            driver.candidateSwaps(swaps);
            int choice = chooseSwap(swaps, policy, rng);
            // With no move on offer the board reshuffles by itself; keep stepping.
            if (choice >= 0)
                driver.performSwap(swaps[choice]);
        }
        driver.stepFrame();
    }
    result->won = driver.isWon() && !result->stalled;
    result->movesLeft = driver.movesLeft();
    result->score = driver.score();
    result->stars = driver.stars();
    result->frames = driver.frames();
    return true;
}
