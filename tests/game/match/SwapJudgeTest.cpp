// Match shapes, the swap judgement and the board-wide search.
#include <gtest/gtest.h>

#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/match/CandyList.h"
#include "game/match/MatchHelpers.h"

using match_test::quietBoard;

namespace {

// `row` and `col` name the piece the match is examined from, which matters because one picture can
// give different groups from different pieces. A `size` of 0 means no group, and the shape is then
// not compared.
struct ShapeCase {
    const char* name;
    std::vector<std::string> picture;
    int row, col;
    MatchShape shape;
    int size;
};

}  // namespace

TEST(MatchShapes, EachShapeHasItsSizeAndSpecial) {
    // A row and a column count together only when each has at least three pieces, and the shared
    // piece counts once: the L gives 3 + 3 - 1 = 5 at its corner, and four crossing three gives 4
    // + 3 - 1 = 6. From the arm's end the L is only a line of three. Size alone does not decide
    // the shape, since six in a row is a Darksphere while six in a cross is a Star. A crossing run
    // of two adds nothing, so five plus one stays at 5.
    const ShapeCase cases[] = {
        {"three in a row", {"R R R G"}, 0, 1, MatchShape::None, 3},
        {"three in a column", {"R", "R", "R"}, 2, 0, MatchShape::None, 3},
        {"four in a row, second piece", {"R R R R"}, 0, 1, MatchShape::Flame, 4},
        {"four in a column", {"B", "B", "B", "B"}, 0, 0, MatchShape::Flame, 4},
        {"square", {"R R", "R R"}, 1, 1, MatchShape::Flame, 4},
        {"L at its corner", {"R G B", "R G B", "R R R"}, 2, 0, MatchShape::Star, 5},
        {"L from an arm's end", {"R G B", "R G B", "R R R"}, 0, 0, MatchShape::None, 3},
        {"T at its foot", {"R R R", "G R G", "B R B"}, 0, 1, MatchShape::Star, 5},
        {"plus", {"G R G", "R R R", "G R G"}, 1, 1, MatchShape::Star, 5},
        {"five in a row", {"R R R R R"}, 0, 2, MatchShape::Hypercube, 5},
        {"six in a row", {"R R R R R R"}, 0, 0, MatchShape::Darksphere, 6},
        {"four in a row crossing a column of three",
         {"G R G G", "R R R R", "G R G G"},
         1,
         1,
         MatchShape::Star,
         6},
        {"four in a column crossing a row of three",
         {"G R G", "R R R", "G R G", "G R G"},
         1,
         1,
         MatchShape::Star,
         6},
        {"five plus a crossing piece", {"G G R G G", "R R R R R"}, 1, 2, MatchShape::Hypercube, 5},
        {"two only", {"R R G"}, 0, 0, MatchShape::None, 0},
        {"hypercube is no colour", {"H R R"}, 0, 0, MatchShape::None, 0},
        {"hypercube breaks the line", {"R R H R"}, 0, 0, MatchShape::None, 0},
        {"flame gem of the colour counts", {"R Rf R"}, 0, 0, MatchShape::None, 3},
    };
    for (const ShapeCase& c : cases) {
        BoardFixture f(c.picture, quietBoard());
        CandyList list(0);
        int n = f.board().canBeBroken({c.row, c.col}, &list, false, nullptr);
        EXPECT_EQ(n, c.size) << c.name << ": wrong size";
        EXPECT_EQ(list.candies.count, c.size) << c.name << ": the group has the wrong pieces";
        if (c.size > 0) {
            EXPECT_EQ(list.shape, c.shape) << c.name << ": wrong shape";
            EXPECT_EQ(list.candies.items[0], f.at(c.row, c.col))
                << c.name << ": the examined piece comes first";
        }
        // The short overload must agree with the full one, although it gives back no group.
        EXPECT_EQ(f.board().canBeBroken(c.row, c.col), c.size) << c.name;
    }
}

TEST(MatchShapes, FourInARowMatchesThroughEveryPiece) {
    BoardFixture f({"R R R R"}, quietBoard());
    for (int col = 0; col < 4; ++col) {
        // The array receives the extent of the group around the examined piece: index 3 to the
        // left, 5 to the right, 2 and 4 vertically. From column 1 that is 1 left and 2 right, and
        // with the piece itself 4.
        int hint[7] = {};
        EXPECT_EQ(f.board().canBeBroken({0, col}, nullptr, false, hint), 4) << "column " << col;
        EXPECT_EQ(hint[3], col) << "pieces to the left of column " << col;
        EXPECT_EQ(hint[5], 3 - col) << "pieces to the right of column " << col;
        EXPECT_EQ(hint[2] + hint[4], 0) << "a row group has no vertical extent";
    }
}

TEST(MatchShapes, SquareBeatsTheLineThroughTheSamePiece) {
    BoardFixture f({"R R G", "R R R"}, quietBoard());
    CandyList list(0);
    // Row 1 alone would give a line of three through this piece; the square gives four and wins.
    ASSERT_EQ(f.board().canBeBroken({1, 1}, &list, false, nullptr), 4);
    EXPECT_EQ(list.shape, MatchShape::Flame);
    EXPECT_FALSE(list.candies.contains(f.at(1, 2))) << "the right end is not part of the square";
    EXPECT_EQ(list.candies.items[1], f.at(0, 1)) << "square order: above, left, corner";
    EXPECT_EQ(list.candies.items[2], f.at(1, 0));
    EXPECT_EQ(list.candies.items[3], f.at(0, 0));

    // The search claims the square first; the right end is then left with nothing.
    f.board().queueMatchGroups();
    ASSERT_EQ(f.board().pendingLists.count, 1);
    EXPECT_EQ(f.board().pendingLists.items[0]->candies.count, 4);
    // The mark stops a line wherever it is set, so one left behind would hide later matches of
    // this piece.
    EXPECT_FALSE(f.at(0, 0)->isNewlyConverted) << "claim marks are cleared after the search";
}

TEST(MatchShapes, MovingAndClaimedPiecesBreakALine) {
    BoardFixture f({"R R R R"}, quietBoard());
    f.at(0, 2)->isMoving = true;
    // From column 0 only two reds are left before the moving one, too few for a group. The claimed
    // piece further down stands one cell later, so three remain and still match.
    EXPECT_EQ(f.board().canBeBroken(0, 0), 0) << "a moving piece stops the line";
    f.at(0, 2)->isMoving = false;
    f.at(0, 3)->isNewlyConverted = true;
    EXPECT_EQ(f.board().canBeBroken(0, 0), 3) << "a claimed piece stops the line";
}

TEST(MatchShapes, GoldTargetAddsTheLineCellsUpToABlocker) {
    BoardFixture f({"R R R . K1 ."}, quietBoard().withTarget(19, 1));
    ASSERT_TRUE(f.level().hasGoldTarget);
    CandyList list(0);
    ASSERT_EQ(f.board().canBeBroken({0, 0}, &list, false, nullptr), 3);
    // The empty cell at column 3 continues the line and is added; K1 ends it, so the empty cell at
    // column 5 stays out. Such cells are kept apart from the pieces, and the returned size remains
    // 3.
    ASSERT_EQ(list.extraCells.count, 1) << "only the empty cell before the rock";
    EXPECT_EQ(list.extraCells.items[0], f.cell(0, 3));
}

TEST(MatchSearch, LargerGroupsClaimTheirPiecesFirst) {
    // An L whose arm end alone would be a line of three.
    BoardFixture f({"R G B", "R G B", "R R R"}, quietBoard());
    // Examined first, the arm end at (0, 0) would claim column 0 as a plain three and leave two
    // reds in row 2 that match nothing. Taking the larger group first keeps all five together.
    f.board().queueMatchGroups();
    ASSERT_EQ(f.board().pendingLists.count, 1) << "the arm end makes no group of its own";
    const CandyList* l = f.board().pendingLists.items[0];
    EXPECT_EQ(l->candies.count, 5);
    EXPECT_EQ(l->shape, MatchShape::Star);
    EXPECT_EQ(l->candies.items[0], f.at(2, 0)) << "the corner examines the L";
}

namespace {

// `expected` is the judgement's return value: -1 for a swap that cannot be made, 0 for one that
// matches nothing, 1 for a move into an empty pocket, 10 for a special pair, and otherwise the
// size of the match. `pocketMoves` is handed to the judgement and decides whether an empty pocket
// is accepted or refused.
struct SwapCase {
    const char* name;
    std::vector<std::string> picture;
    int row, col;
    Direction dir;
    bool pocketMoves;
    int expected;
};

}  // namespace

TEST(SwapJudge, JudgementsByCase) {
    const SwapCase cases[] = {
        {"off the edge", {"R G"}, 0, 0, Direction::Up, true, -1},
        {"into a hole", {"R #"}, 0, 0, Direction::Right, true, -1},
        {"no direction", {"R G"}, 0, 0, Direction::None, true, -1},
        {"rock cannot move", {"K1 R"}, 0, 0, Direction::Right, true, -1},
        {"onto a rock", {"R K1"}, 0, 0, Direction::Right, true, -1},
        {"into an empty cell", {"R ."}, 0, 0, Direction::Right, false, -1},
        {"no match", {"R G B"}, 0, 0, Direction::Right, true, 0},
        {"makes three", {"G R G G"}, 0, 0, Direction::Right, true, 3},
        {"makes four", {"G R G G", "B G B B"}, 1, 1, Direction::Up, true, 4},
        {"both sides match, larger counts", {"G R G G R R"}, 0, 0, Direction::Right, true, 3},
        {"hypercube with a gem", {"H R"}, 0, 0, Direction::Right, true, 10},
        {"gem with a darksphere", {"R D"}, 0, 0, Direction::Right, true, 10},
        {"two flame gems", {"Rf Gf"}, 0, 0, Direction::Right, true, 10},
        {"flame and star", {"Rf Gx"}, 0, 0, Direction::Right, true, 10},
        {"two hypercubes", {"H H"}, 0, 0, Direction::Right, true, 10},
        {"flame gem with a gem is an ordinary swap", {"Rf G"}, 0, 0, Direction::Right, true, 0},
        {"into an empty pocket", {"R .U"}, 0, 0, Direction::Right, true, 1},
        {"into a pocket without pocket moves", {"R .U"}, 0, 0, Direction::Right, false, -1},
    };
    for (const SwapCase& c : cases) {
        BoardFixture f(c.picture, quietBoard());
        const auto before = f.pieces();
        // An address that no piece can have tells "not written" apart from "written as null",
        // which a null start value could not.
        CandySprite* partner = reinterpret_cast<CandySprite*>(1);
        int r = f.board().canSwapCandies({c.row, c.col}, c.dir, &partner, false, c.pocketMoves,
                                         nullptr, nullptr);
        EXPECT_EQ(r, c.expected) << c.name;
        // A match is judged with the pieces in their new places, so whatever the judgement
        // exchanges has to be put back before it returns.
        EXPECT_EQ(f.pieces(), before) << c.name << ": the judgement left the board changed";
        if (r < 0 && std::string(c.name) == "off the edge") {
            EXPECT_EQ(partner, reinterpret_cast<CandySprite*>(1)) << "partner is not written";
        }
        EXPECT_TRUE(f.board().pendingLists.empty()) << c.name << ": nothing queued";
    }
}

TEST(SwapJudge, QueuedMoveKeepsItsGroupsAndHint) {
    BoardFixture f({"G R G G"}, quietBoard());
    CandySprite* partner = nullptr;
    Cell* target = nullptr;
    int hint[7] = {};
    EXPECT_EQ(
        f.board().canSwapCandies({0, 0}, Direction::Right, &partner, true, true, hint, &target), 3);
    // The partner is the red gem still standing at (0, 1): the real exchange is left to the
    // caller, even when the groups are queued.
    EXPECT_EQ(partner, f.at(0, 1));
    EXPECT_EQ(target, f.cell(0, 1));
    ASSERT_EQ(f.board().pendingLists.count, 1) << "only the side that matches is queued";
    const CandyList* g = f.board().pendingLists.items[0];
    EXPECT_TRUE(g->fromSwap);
    // The group is formed as if the row read R G G G, yet it names pieces and not places, so its
    // first entry is the green gem now back at (0, 0).
    EXPECT_EQ(g->candies.items[0], f.at(0, 0)) << "the moved piece examines its new place";
    EXPECT_EQ(hint[6], 1) << "the match forms where the moved piece goes";
    // In its new place at column 1 the moved gem has two greens to its right, counted in the same
    // slot as for a plain line.
    EXPECT_EQ(hint[5], 2);
}

TEST(SwapJudge, SpecialPairIsQueuedAsTheMovedPieceFirst) {
    BoardFixture f({"H R"}, quietBoard());
    int hint[7] = {};
    // The partner and target outputs are optional, and null is passed for both here.
    EXPECT_EQ(f.board().canSwapCandies({0, 1}, Direction::Left, nullptr, true, true, hint, nullptr),
              10);
    ASSERT_EQ(f.board().pendingLists.count, 1);
    // The finger moved the R, so the R comes first although the hypercube is what makes the pair
    // special.
    EXPECT_EQ(f.board().pendingLists.items[0]->candies.items[0], f.at(0, 1));
    // Index 6 tells the kinds of move apart: 1 for a match where the moved piece lands, 2 for a
    // special pair.
    EXPECT_EQ(hint[6], 2);
    EXPECT_EQ(hint[3], 1) << "the swap direction (left) is recorded";
}

TEST(SwapJudge, InternalSwapIntoAPocketEmptiesTheOldSlot) {
    BoardFixture f({"R .U"}, quietBoard());
    CandySprite* r = f.at(0, 0);
    f.board().swapCandiesInternal(r, f.cell(0, 1));
    // An empty pocket has no piece to give in return, so the old slot becomes null.
    EXPECT_EQ(f.at(0, 0), nullptr);
    EXPECT_EQ(f.at(0, 1), r);
    // The grid and the piece's own cell pointer describe the same place and have to change
    // together.
    EXPECT_EQ(r->cell, f.cell(0, 1));
}
