// Hints and reshuffles.
#include <gtest/gtest.h>

#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/match/MatchHelpers.h"
#include "support/RecordingScene.h"

using namespace match_test;

// Four different pieces on 2 × 2 cells can line up nothing, so the hint falls to the hypercube at
// (0, 0) and a neighbour. The G below it would serve as well as the M; the test pins the one to
// the right.
TEST(BoardHints, OnlyASpecialPairLeftIsHinted) {
    BoardFixture f({"H M", "G B"}, quietBoard());
    ASSERT_EQ(f.board().checkAndGetHints(), 1);
    ASSERT_EQ(f.board().hint.candies.count, 2);
    EXPECT_EQ(f.board().hint.candies.items[0], f.at(0, 0));
    EXPECT_EQ(f.board().hint.candies.items[1], f.at(0, 1));
}

TEST(BoardHints, MovingPieceFirstThenThePiecesInPlace) {
    // The red gem at (0, 1) moving down lines up with the two reds below.
    BoardFixture f({"M R G", "G B M", "Y R B", "B R Y"}, quietBoard());
    ASSERT_EQ(f.board().checkAndGetHints(), 1);
    ASSERT_EQ(f.board().hint.candies.count, 3);
    // The hint names cells as they stand before the move. Column 1 reads R B R R, so the B at (1,
    // 1), which only gives up its place, is not listed.
    EXPECT_EQ(f.board().hint.candies.items[0], f.at(0, 1));
    EXPECT_EQ(f.board().hint.candies.items[1], f.at(2, 1));
    EXPECT_EQ(f.board().hint.candies.items[2], f.at(3, 1));
}

TEST(BoardHints, SquareAddsItsCorner) {
    // The green at (1, 2) moving left closes the square with (0, 0), (0, 1) and (1, 0).
    BoardFixture f({"G G B", "G R G", "B M Y"}, quietBoard());
    // After the move row 1 reads G G R and column 1 reads G G M, two of a colour each, so a group
    // of four can come only from the square.
    ASSERT_EQ(f.board().checkAndGetHints(), 1);
    ASSERT_EQ(f.board().hint.candies.count, 4);
    EXPECT_EQ(f.board().hint.candies.items[0], f.at(1, 2)) << "the moving piece first";
    EXPECT_TRUE(f.board().hint.candies.contains(f.at(0, 0))) << "the corner is listed";
}

TEST(BoardHints, PulseAfterThreeIdleSecondsAndSurviveARefusedSwap) {
    BoardFixture f({"M R G Y", "G B M B", "Y R B M", "B R Y G"}, quietBoard());
    ASSERT_TRUE(settle(f));
    const pro::List<CandySprite*> hint = f.board().hint.candies;
    ASSERT_EQ(hint.count, 3);
    drag(f, 0, 3, Direction::Down);  // Y onto B: matches nothing
    f.stepSeconds(0.3f);
    EXPECT_TRUE(f.board().turn.idle) << "the bump gave input back";
    EXPECT_EQ(f.board().hint.candies.count, 3) << "a refused swap keeps the hint";
    // With the 0.3 s above this makes 3.2 s since the drag, so the idle time has to start within
    // about 0.2 s of it.
    f.stepSeconds(2.9f);
    EXPECT_TRUE(f.board().hint.shown) << "three idle seconds show the hint";
    EXPECT_GT(f.at(0, 1)->getNumberOfRunningActions(), 0u);
    f.stepSeconds(1.3f);
    EXPECT_FALSE(f.board().hint.shown) << "the pulse ends after 1.2 s";
    EXPECT_FLOAT_EQ(f.at(0, 1)->getScale(), f.board().pieceScale);
}

TEST(BoardReshuffle, NothingToShuffleLosesTheLevel) {
    BoardFixture f({"K1 K2", "K3 K1"}, quietBoard());
    RecordingScene scene;
    scene.attach(f.board());
    for (int k = 0; k < 600 && scene.failures == 0; ++k)
        f.step();
    EXPECT_EQ(scene.count("no_more_swaps"), 1);
    EXPECT_TRUE(f.level().isFailed);
    EXPECT_EQ(scene.failures, 1);
    // The scene is declared after the fixture and so destroyed before it; the board must drop its
    // pointer while the scene still lives.
    f.board().scene = nullptr;
}

TEST(BoardReshuffle, ABoardThatCanNeverOfferASwapLosesTheLevelInsteadOfShufflingForever) {
    // Four colours, one piece each: no arrangement ever lines up three.
    BoardFixture f({"R G B Y"}, quietBoard());
    RecordingScene scene;
    scene.attach(f.board());
    for (int k = 0; k < 20000 && scene.failures == 0; ++k)
        f.step();
    // These pieces can move, so the message comes once for each fruitless shuffle up to the limit,
    // where the board of rocks gets it a single time.
    EXPECT_EQ(scene.count("no_more_swaps"), Board::kMaxFruitlessShuffles);
    EXPECT_TRUE(f.level().isFailed);
    EXPECT_EQ(scene.failures, 1);
    f.board().scene = nullptr;
}

TEST(BoardReshuffle, TwoPiecesMakeExactlyOneExchangeOneMakesNone) {
    {
        BoardFixture f({"R G K1"}, quietBoard());
        CandySprite* r = f.at(0, 0);
        CandySprite* g = f.at(0, 1);
        f.board().shakeCandiesLatter(nullptr);
        // A second exchange would put both pieces back where they began, so finding them crossed
        // over proves an odd number of exchanges.
        EXPECT_EQ(f.at(0, 0), g);
        EXPECT_EQ(f.at(0, 1), r);
    }
    {
        BoardFixture f({"R K1"}, quietBoard());
        CandySprite* r = f.at(0, 0);
        f.board().shakeCandiesLatter(nullptr);
        EXPECT_EQ(f.at(0, 0), r);
    }
}

TEST(BoardReshuffle, ABoardWithoutMovesShufflesAndPlaysOn) {
    // In this picture no row or column holds a colour twice, and one exchange brings in only one
    // more piece, so no move can match. Unlike quietBoard() these options keep the level's
    // colours.
    BoardFixture f(latin(4, 4, {}), BoardOptions().withTarget(8, 999).withoutArt());
    RecordingScene scene;
    scene.attach(f.board());
    ASSERT_TRUE(settle(f));
    EXPECT_GE(scene.count("no_more_swaps"), 1);
    EXPECT_EQ(scene.failures, 0);
    EXPECT_EQ(f.board().checkAndGetHints(), 1) << "the board offers a move again";
    f.board().scene = nullptr;
}
