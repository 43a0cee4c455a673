// The ranking the board's searches take their candidates in: largest first, ties moved by
// the exchange sort's swaps (what the hint and the bot's best swap depend on).
#include "game/rules/Ranking.h"

#include <gtest/gtest.h>

#include <vector>

TEST(Ranking, LargestFirstWithTiesInTheOrderTheExchangesLeave) {
    struct Case {
        std::vector<int> values;
        std::vector<int> order;
    };
    const Case cases[] = {
        {{3, 1, 2}, {0, 2, 1}},
        {{1, 1, 2}, {2, 1, 0}},  // entry 2 swaps with 0, then 1 stays
                                 // ahead of 0
        {{2, 2, 2}, {0, 1, 2}},  // equal values never swap
        {{0, 5, 0, 5}, {1, 3, 2, 0}},
        {{-1, 0, -1}, {1, 0, 2}},
        {{}, {}},
    };
    for (const Case& c : cases) {
        std::vector<int> order(c.values.size(), -1);
        rules::rankByValue(c.values.data(), order.data(), static_cast<int>(c.values.size()));
        EXPECT_EQ(order, c.order) << "values " << ::testing::PrintToString(c.values);
    }
}
