// Butterflies on the rules alone: they climb past the piece above at every swap, fly off
// the top (the level is lost unless it is won at the same settle: RulesTurn), and new ones
// come on the bottom row every turn.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayFixture.h"

TEST(RulesButterflies, AButterflyClimbsPastThePieceAboveAtEverySwap) {
    PlayFixture f(withMove(latin(4, 4, {{2, 3, "Bb"}}), 4));
    ASSERT_TRUE(f.settle());
    const int butterfly = f.game.pieceAt({2, 3});
    const int above = f.game.pieceAt({1, 3});
    ASSERT_TRUE(f.game.swap({4, 2}, Direction::Right));
    EXPECT_EQ(f.game.pieceAt({1, 3}), butterfly) << "it climbs as the swap begins";
    EXPECT_EQ(f.game.pieceAt({2, 3}), above);
    EXPECT_TRUE(f.game.isMoving()) << "both moves hold the turn";
    ASSERT_TRUE(f.settle());
    EXPECT_FALSE(f.level().failed);
}

TEST(RulesButterflies, NewButterfliesComeOnTheBottomRowEveryTurn) {
    PlayFixture f(withMove(latin(4, 4, {}), 4), PlayOptions().withButterflies());
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.count(CandyType::Butterfly), 0);
    ASSERT_TRUE(f.swap(4, 2, Direction::Right));
    EXPECT_EQ(f.count(CandyType::Butterfly), 1) << "one a turn at a rate of 1";
    int onBottom = 0;
    for (int j = 0; j < 4; ++j)
        onBottom += f.at(4, j).size() == 2 && f.at(4, j)[1] == 'b';
    EXPECT_EQ(onBottom, 1) << "on the bottom row";
}
