// The bot's player models: which of the offered swaps each one makes.
#include "game/bot/Policy.h"

#include <algorithm>

namespace {

// The board's judgement of a swap that lines up three and makes no special gem.
constexpr int kPlainThree = 3;

// One of `indices` drawn uniformly.
int drawOne(const std::vector<int>& indices, std::mt19937& rng) {
    std::uniform_int_distribution<int> pick(0, static_cast<int>(indices.size()) - 1);
    return indices[pick(rng)];
}

// The swaps with a positive judgement: those that match something.
std::vector<int> matching(const std::vector<SwapCandidate>& swaps) {
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(swaps.size()); ++i)
        if (swaps[i].judgement > 0)
            out.push_back(i);
    return out;
}

// One of the highest-judged swaps, drawn at random: the board lists equal swaps in the
// order of its cells, and taking the first would always favour the top-left corner.
int chooseBest(const std::vector<SwapCandidate>& swaps, const std::vector<int>& positive,
               std::mt19937& rng) {
    int top = 0;
    for (int i : positive)
        top = std::max(top, swaps[i].judgement);
    std::vector<int> tied;
    for (int i : positive)
        if (swaps[i].judgement == top)
            tied.push_back(i);
    return drawOne(tied, rng);
}

// A new player's pick: any plain three she sees. Only when none is on offer does she take
// whatever else matches (a bigger match or two specials), because she has to move.
int chooseNovice(const std::vector<SwapCandidate>& swaps, const std::vector<int>& positive,
                 std::mt19937& rng) {
    std::vector<int> threes;
    for (int i : positive)
        if (swaps[i].judgement == kPlainThree)
            threes.push_back(i);
    return drawOne(threes.empty() ? positive : threes, rng);
}

bool chance(double p, std::mt19937& rng) {
    return std::uniform_real_distribution<double>(0.0, 1.0)(rng) < p;
}

}  // namespace

std::optional<AutoplayPolicy> parseAutoplayPolicy(std::string_view name) {
    for (AutoplayPolicy p : {AutoplayPolicy::Best, AutoplayPolicy::Random, AutoplayPolicy::Mixed,
                             AutoplayPolicy::Casual, AutoplayPolicy::Novice})
        if (name == autoplayPolicyName(p))
            return p;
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
        case AutoplayPolicy::Novice:
            return "novice";
    }
    return "mixed";
}

int chooseSwap(AutoplayPolicy policy, const std::vector<SwapCandidate>& swaps, std::mt19937& rng) {
    const std::vector<int> positive = matching(swaps);
    if (positive.empty())
        return -1;
    switch (policy) {
        case AutoplayPolicy::Best:
            return chooseBest(swaps, positive, rng);
        case AutoplayPolicy::Random:
            return drawOne(positive, rng);
        case AutoplayPolicy::Mixed:
            return chance(kMixedBestShare, rng) ? chooseBest(swaps, positive, rng)
                                                : drawOne(positive, rng);
        case AutoplayPolicy::Casual:
            return chance(kCasualBestShare, rng) ? chooseBest(swaps, positive, rng)
                                                 : chooseNovice(swaps, positive, rng);
        case AutoplayPolicy::Novice:
            return chooseNovice(swaps, positive, rng);
    }
    return -1;
}
