// The turn cycle on the rules alone: the opening settle, what a swap costs, the end test and
// its order, and a board that never settles.
#include <gtest/gtest.h>

#include "PlayFixture.h"

using rules::FailReason;
using rules::TurnState;

TEST(RulesTurn, OpeningMatchesResolveWithoutCountingATurn) {
    PlayFixture f(latin(4, 4, {{0, 0, "G"}, {0, 1, "G"}, {0, 2, "G"}}));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.cleared(), 3) << "the ready-made line explodes before the player moves";
    EXPECT_EQ(f.level().moves, 20) << "the opening settle is not a turn";
    EXPECT_EQ(f.game.turnsCounted(), 0);
    EXPECT_TRUE(f.game.takesSwap());
}

TEST(RulesTurn, SwapsByCase) {
    // What the player's swap of (1, 1) upwards does, on G Y G over . G .: a match of three
    // costs a move; a refused swap bumps back and costs nothing; a swap into an empty pocket
    // is a free move.
    struct Case {
        const char* name;
        std::vector<std::string> picture;
        bool taken;
        int moves;
        int cleared;
    };
    const Case cases[] = {
        {"a match of three", latin(4, 4, {{0, 0, "G"}, {0, 1, "Y"}, {0, 2, "G"}, {1, 1, "G"}}),
         true, 19, 3},
        {"a swap that matches nothing", latin(4, 4, {}), true, 20, 0},
        {"onto a hole", latin(4, 4, {{0, 1, "#"}}), false, 20, 0},
        {"into an empty pocket", latin(4, 4, {{0, 1, ".U"}}), true, 20, 0},
    };
    for (const Case& c : cases) {
        PlayFixture f(withMove(c.picture, 4));
        ASSERT_TRUE(f.settle()) << c.name;
        const std::vector<std::string> before = f.pieces();
        EXPECT_EQ(f.game.swap({1, 1}, Direction::Up), c.taken) << c.name;
        ASSERT_TRUE(f.settle()) << c.name;
        EXPECT_EQ(f.level().moves, c.moves) << c.name;
        EXPECT_EQ(f.cleared(), c.cleared) << c.name;
        if (c.moves == 20 && c.cleared == 0 && std::string(c.name) != "into an empty pocket") {
            EXPECT_EQ(f.pieces(), before) << c.name << ": nothing moved for good";
        }
    }
}

TEST(RulesTurn, TheWinIsTestedBeforeAButterflyEscapeLoses) {
    // The butterfly stands in the top row: it escapes on the next accepted swap, which
    // collects the last three green gems in one case and not in the other.
    for (bool completes : {true, false}) {
        PlayOptions options;
        options.targets = {{completes ? 2 : 3, 3}};
        PlayFixture f(
            latin(4, 4, {{0, 3, "Bb"}, {3, 0, "G"}, {3, 1, "Y"}, {3, 2, "G"}, {2, 1, "G"}}),
            options);
        ASSERT_TRUE(f.settle());
        ASSERT_TRUE(f.game.swap({2, 1}, Direction::Down));
        EXPECT_TRUE(f.level().failed) << "the butterfly escaped";
        // Until the settle decides (a win goes on into bonus time, so not settle()).
        for (int k = 0; k < 2000 && !f.game.playState().ended && !f.game.playState().paused; ++k)
            f.game.advance();
        if (completes) {
            EXPECT_TRUE(f.game.playState().ended) << "the win counts although it escaped";
            EXPECT_EQ(f.game.turnState(), TurnState::Won);
        } else {
            EXPECT_FALSE(f.game.playState().ended);
            EXPECT_TRUE(f.game.playState().paused) << "held for the screen's failure sequence";
            EXPECT_EQ(f.game.failReason(), FailReason::ButterflyEscaped);
        }
    }
}

TEST(RulesTurn, TheLastMoveLosesOnlyOnceItsCascadeSettlesAndBoughtMovesPlayOn) {
    PlayFixture f(withMove(latin(4, 4, {{0, 0, "G"}, {0, 1, "Y"}, {0, 2, "G"}, {1, 1, "G"}}), 4),
                  PlayOptions().withMoves(1));
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.game.swap({1, 1}, Direction::Up));
    while (!f.game.playState().paused) {
        f.game.step();
        if (f.level().moves == 0 && !f.game.playState().paused) {
            ASSERT_TRUE(f.game.isAtRest()) << "the move is counted only at a settle";
        }
    }
    EXPECT_EQ(f.cleared(), 3) << "the last move's match still exploded";
    EXPECT_EQ(f.game.failReason(), FailReason::NoMoves);

    // Five moves bought: play goes on with all five, the lost turn is not counted again.
    f.game.addMoves(5);
    f.game.release();
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.level().moves, 5);
    EXPECT_TRUE(f.game.takesSwap());
}

TEST(RulesTurn, ABoardThatNeverSettlesIsLost) {
    // One colour (the target wants another) matches wherever it falls: every refill clears
    // again, and the bound ends the level instead of the game hanging.
    PlayOptions options = PlayOptions().withColours(1);
    options.targets = {{3, 5}};
    PlayFixture f({". . .", ". . .", ". . ."}, options);
    ASSERT_TRUE(f.settle(400000));
    EXPECT_TRUE(f.level().failed);
    EXPECT_EQ(f.game.failReason(), FailReason::NeverSettles);
}
