// Bonus time on the rules alone.
#include <gtest/gtest.h>

#include <algorithm>

#include "PlayFixture.h"

namespace {

// Green target of three, met by moving the green at (1, 1) up into row 0.
PlayFixture winningPlay(int moves) {
    PlayOptions options = PlayOptions().withColours(5).withMoves(moves);
    options.targets = {{2, 3}};
    return PlayFixture(
        withMove(latin(4, 4, {{0, 0, "G"}, {0, 1, "Y"}, {0, 2, "G"}, {1, 1, "G"}}), 4), options);
}

}  // namespace

TEST(RulesBonusTime, EachMoveLeftBecomesAFlameGemUntilNoneIsLeft) {
    PlayFixture f = winningPlay(4);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.game.swap({1, 1}, Direction::Up));
    while (!f.game.playState().bonusTime)
        f.game.step();
    EXPECT_EQ(f.level().colours.size(), 7u) << "new pieces come in every colour";
    // The win is tested before the winning move is counted: all four moves are left.
    EXPECT_EQ(f.level().moves, 4);
    const int scoreAtWin = f.level().score;
    int flamesSeen = 0;
    while (f.game.playState().bonusTime) {
        f.game.step();
        flamesSeen = std::max(flamesSeen, f.count(CandyType::FlameGem));
    }
    EXPECT_EQ(flamesSeen, 4) << "one flame gem per move left";
    EXPECT_EQ(f.level().moves, 0);
    EXPECT_GT(f.level().score, scoreAtWin);
    EXPECT_EQ(f.level().colours.size(), 5u) << "the level's colours are back";
}

TEST(RulesBonusTime, AWinOnTheLastMoveStillHasItsMoveOfBonusTime) {
    PlayFixture f = winningPlay(1);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.game.swap({1, 1}, Direction::Up));
    while (!f.game.playState().ended)
        f.game.step();
    EXPECT_TRUE(f.game.playState().bonusTime) << "the winning move itself is not spent";
}

TEST(RulesBonusTime, SpecialsGoOffFiveAtATimeAQuarterSecondApart) {
    // Six specials are left when the level is won: five go off, a quarter second apart.
    PlayOptions options = PlayOptions().withMoves(3);
    options.targets = {{2, 3}};
    PlayFixture f(
        withMove({"Mf G Bf Y Mf", "G Bf Y Mf G", "Y M Bf M Y", "G Y G B M", "B G B Y B"}, 5),
        options);
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.game.swap({4, 1}, Direction::Up));
    while (!f.game.playState().bonusTime)
        f.game.step();
    while (f.game.waitingGroups() == 0)
        f.game.step();
    EXPECT_EQ(f.game.waitingGroups(), 5) << "five of the six in this step";
}
