// Determinism: the same seed, time step and swaps give the same board, score and moves.
#include <gtest/gtest.h>

#include "game/match/MatchHelpers.h"

using namespace match_test;

namespace {

struct Outcome {
    std::vector<std::string> pieces;
    int score;
    int moves;
};

// The swaps, as (row, column, direction) from the player's side.
struct Swap {
    int row, col;
    Direction dir;
};
const Swap kSwaps[] = {
    {0, 3, Direction::Down},  {3, 1, Direction::Down},  {6, 2, Direction::Down},
    {5, 7, Direction::Right}, {2, 6, Direction::Right}, {7, 4, Direction::Down},
    {7, 1, Direction::Right}, {2, 4, Direction::Down},
};

Outcome play() {
    std::vector<std::string> picture(9, "* * * * * * * * *");
    BoardOptions options = BoardOptions().withTarget(8, 999).withSeed(20261223).withoutArt();
    BoardFixture f(picture, options);
    EXPECT_TRUE(settle(f));
    for (const Swap& s : kSwaps) {
        drag(f, s.row, s.col, s.dir);
        EXPECT_TRUE(settle(f));
    }
    return {f.pieces(), f.level().score, f.level().remainMove};
}

}  // namespace

TEST(MatchReplay, SameSwapsGiveTheSameGame) {
    const Outcome first = play();
    const Outcome second = play();
    EXPECT_EQ(first.pieces, second.pieces);
    EXPECT_EQ(first.score, second.score);
    EXPECT_EQ(first.moves, second.moves);
    // Every swap was accepted (20 moves, 8 spent) and the cascades scored the same as
    // when this replay was recorded: a change here means the game no longer plays the same.
    EXPECT_EQ(first.moves, 12);
    EXPECT_EQ(first.score, 59000);
}
