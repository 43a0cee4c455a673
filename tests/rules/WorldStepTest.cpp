// The world step on the rules alone: once per turn, after the player's move has settled,
// belts carry their pieces a tile, blackholes swallow or open their block, and blocks that
// move by themselves move to their next block's place.
#include <gtest/gtest.h>

#include "PlayFixture.h"

namespace {

// Column 4 holds B W W over O: the W at (3, 3) moving right completes W W W in column 4,
// which clears without touching columns 0 to 3.
void moveInColumnFour(PlayFixture& f) {
    ASSERT_TRUE(f.settle());
    ASSERT_TRUE(f.game.swap({3, 3}, Direction::Right));
    ASSERT_TRUE(f.settle());
}

}  // namespace

TEST(RulesWorldStep, ABeltCarriesItsPiecesOneTileAfterTheMove) {
    // A ring of four tiles in the top right: right, down, left, up. The bottom row keeps a
    // move on offer after the swap (else the board reshuffles before the belt moves).
    PlayFixture f({"M G B R~1 G~9", "B Y M B~11 Y~10", "W W O W M", "Y R Y Y B"});
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.pieces()[0], "M G B R G") << "the opening settle does not move the belt";
    ASSERT_TRUE(f.game.swap({2, 2}, Direction::Right));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.pieces(),
              (std::vector<std::string>{". . . B R", "M G B Y G", "B Y M O M", "Y R Y Y B"}));
    EXPECT_EQ(f.level().moves, 19);
}

TEST(RulesWorldStep, ABlackholeSwallowsItsBlockWhenItsCounterRunsOutThenRests) {
    // Block 1: the blackhole and two gems; one turn of swallowing, one of rest.
    PlayFixture f({"@100:1 R:1 G:1 M B", "B Y M G W", "G B Y B W", "Y M B W O"},
                  PlayOptions().withBlock(1, 0));
    moveInColumnFour(f);
    EXPECT_EQ(f.cleared(), 3 + 2) << "the move's three and the two swallowed gems";
    EXPECT_EQ(f.at(0, 1), "#") << "the block's cells are closed while it rests";
    EXPECT_EQ(f.at(0, 2), "#");
    const rules::Piece& hole = f.game.piece(f.game.pieceAt({0, 0}));
    EXPECT_EQ(hole.counter, -1) << "one turn of rest follows";
}

TEST(RulesWorldStep, BlocksThatMoveByThemselvesTakeTheirNextBlocksPlace) {
    // Block 1 (R) moves to block 2 (Y), which moves to block 1.
    PlayFixture f({"R:1 G M B B", "B Y:2 G M W", "G B Y B W", "Y M B W O"},
                  PlayOptions().withBlock(1, 2).withBlock(2, 1));
    moveInColumnFour(f);
    EXPECT_EQ(f.at(0, 0), "Y");
    EXPECT_EQ(f.at(1, 1), "R");
}

TEST(RulesWorldStep, ACloudDroppedOnItsParkingPlaceExchangesPlacesForNoMove) {
    // Cloud 1 (M G) on top, its parking place 2 (two closed cells) three rows below.
    PlayFixture f(withMove({"M:1 G:1 B", "G B M", "B M G", "#:2 #:2 Y"}, 3),
                  PlayOptions().withBlock(1, 0).withBlock(2, 0));
    ASSERT_TRUE(f.settle());
    EXPECT_FALSE(f.game.exchangeBlocks(1, 1)) << "a cloud onto itself";
    EXPECT_FALSE(f.game.exchangeBlocks(1, 7)) << "onto no block";
    ASSERT_TRUE(f.game.exchangeBlocks(1, 2));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.at(3, 0), "M") << "the cloud took the parking place with its pieces";
    EXPECT_EQ(f.at(3, 1), "G");
    EXPECT_EQ(f.at(0, 0), "#") << "the parking place took the cloud's";
    EXPECT_EQ(f.at(0, 1), "#");
    EXPECT_EQ(f.level().moves, 20) << "a cloud drop costs no move";
}
