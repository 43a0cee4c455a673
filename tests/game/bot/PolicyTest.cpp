// The bot's player models: which of the offered swaps each one makes, and how often.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <vector>

#include "game/bot/Policy.h"

namespace {

std::vector<SwapCandidate> offer(const std::vector<int>& judgements) {
    std::vector<SwapCandidate> out;
    for (int i = 0; i < static_cast<int>(judgements.size()); ++i)
        out.push_back({{i, 0}, Direction::Right, judgements[i]});
    return out;
}

// How often `policy` picks each index of `swaps`, over many draws of one generator.
std::map<int, double> shares(AutoplayPolicy policy, const std::vector<SwapCandidate>& swaps) {
    constexpr int kDraws = 6000;
    std::mt19937 rng(11);
    std::map<int, double> out;
    for (int k = 0; k < kDraws; ++k)
        out[chooseSwap(policy, swaps, rng)] += 1.0 / kDraws;
    return out;
}

double sum(const std::map<int, double>& s, std::initializer_list<int> indices) {
    double total = 0;
    for (int i : indices)
        total += s.count(i) ? s.at(i) : 0.0;
    return total;
}

}  // namespace

// Index:            0  1  2  3  4  5  6  7
// Judgement:       -1  0  3  3  3  4  6  6   (two no-moves, three plain threes, a flame, two
//                                             star gems that tie for the best)
TEST(Policy, EachModelPicksFromItsOwnShareOfTheOfferedSwaps) {
    const auto swaps = offer({-1, 0, 3, 3, 3, 4, 6, 6});
    struct Case {
        AutoplayPolicy policy;
        double best;    // share of the two best swaps
        double threes;  // share of the plain threes
    } cases[] = {
        {AutoplayPolicy::Best, 1.0, 0.0},
        {AutoplayPolicy::Random, 2.0 / 6, 3.0 / 6},
        {AutoplayPolicy::Mixed, kMixedBestShare + (1 - kMixedBestShare) * 2 / 6,
         (1 - kMixedBestShare) * 3 / 6},
        {AutoplayPolicy::Casual, kCasualBestShare, 1 - kCasualBestShare},
        {AutoplayPolicy::Novice, 0.0, 1.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(autoplayPolicyName(c.policy));
        const std::map<int, double> s = shares(c.policy, swaps);
        EXPECT_EQ(sum(s, {-1, 0, 1}), 0.0) << "a swap that matches nothing, or none at all";
        EXPECT_NEAR(sum(s, {6, 7}), c.best, 0.03);
        EXPECT_NEAR(sum(s, {2, 3, 4}), c.threes, 0.03);
        if (c.best > 0.3) {
            // Equal swaps are drawn at random, not taken in the board's order.
            EXPECT_NEAR(sum(s, {6}), sum(s, {7}), 0.05);
        }
        if (c.threes > 0.3) {
            EXPECT_NEAR(sum(s, {2}), sum(s, {4}), 0.05);
        }
    }
}

TEST(Policy, ANoviceWithNoPlainThreeTakesAnyMatchAndNoMatchMeansNoSwap) {
    const std::map<int, double> s = shares(AutoplayPolicy::Novice, offer({0, 4, 10, 5}));
    EXPECT_EQ(sum(s, {-1, 0}), 0.0);
    for (int i : {1, 2, 3})
        EXPECT_NEAR(sum(s, {i}), 1.0 / 3, 0.03) << "index " << i;

    std::mt19937 rng(3);
    for (AutoplayPolicy p : {AutoplayPolicy::Best, AutoplayPolicy::Random, AutoplayPolicy::Mixed,
                             AutoplayPolicy::Casual, AutoplayPolicy::Novice}) {
        EXPECT_EQ(chooseSwap(p, {}, rng), -1) << autoplayPolicyName(p);
        EXPECT_EQ(chooseSwap(p, offer({0, -1}), rng), -1) << autoplayPolicyName(p);
    }
}
