// The bot's playout loop.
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

}  // namespace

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
            int choice = chooseSwap(policy, swaps, rng);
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
