// The bot's playout loop and its policies.
#include "game/bot/Autoplay.h"

#include <algorithm>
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

// How much more a casual player's eye is drawn to a swap: a plain three-in-a-row over one
// that makes a special gem or fires two specials together, and a swap in the lower half of
// the board (nearest the thumb) over one above it. She knows nothing of targets: the
// pieces a level asks for do not weigh in.
constexpr double kCasualThreeWeight = 3.0;
constexpr double kCasualLowerHalfWeight = 2.0;

// The casual player's pick: a draw among the matching swaps by how much each catches her
// eye. The lower half is judged against the lowest row that offers a swap at all.
int chooseCasualSwap(const std::vector<SwapCandidate>& swaps, const std::vector<int>& positive,
                     std::mt19937& rng) {
    int bottom = 0;
    for (const SwapCandidate& s : swaps)
        bottom = std::max(bottom, s.cell.row);
    std::vector<double> weights;
    for (int i : positive) {
        double w = swaps[i].judgement == 3 ? kCasualThreeWeight : 1.0;
        if (2 * swaps[i].cell.row >= bottom)
            w *= kCasualLowerHalfWeight;
        weights.push_back(w);
    }
    std::discrete_distribution<int> pick(weights.begin(), weights.end());
    return positive[pick(rng)];
}

// The candidate the policy takes, or -1 when none has a positive judgement.
int chooseSwap(const std::vector<SwapCandidate>& swaps, AutoplayPolicy policy, std::mt19937& rng) {
    std::vector<int> positive;
    for (int i = 0; i < static_cast<int>(swaps.size()); ++i)
        if (swaps[i].judgement > 0)
            positive.push_back(i);
    if (positive.empty())
        return -1;
    if (policy == AutoplayPolicy::Casual)
        return chooseCasualSwap(swaps, positive, rng);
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
    if (name == "casual")
        return AutoplayPolicy::Casual;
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
        case AutoplayPolicy::Casual:
            return "casual";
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
