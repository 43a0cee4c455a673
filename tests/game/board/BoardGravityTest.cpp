// Gravity and refill: the planned paths, their timing when replayed, the moving count,
// sources and the piece above a butterfly.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/core/ActionInterval.h"
#include "game/board/CandyPath.h"
#include "game/board/CandySource.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/foundation/Math.h"
#include "support/BoardFixture.h"

namespace {

using Steps = std::vector<std::pair<int, int>>;  // (code, count), last movement first

// Turns a piece's packed path into pairs the tests can compare. The order is kept as stored, so
// the movement that is played first stands at the end. A null piece or a piece without a path
// gives an empty list, so a missing plan shows up as a failed comparison and not as a crash.
Steps stepsOf(const CandySprite* p) {
    Steps out;
    if (p && p->path) {
        for (int s : p->path->steps)
            out.emplace_back(CandyPath::codeOf(s), CandyPath::countOf(s));
    }
    return out;
}

// The piece planned to land in (row, col).
CandySprite* planned(BoardFixture& f, int row, int col) {
    // The plan lives on the destination cell, not in the grid slot: after planDrop the target's
    // savedPiece already names the piece, while at() does not return it for that cell until it has
    // landed.
    return f.cell(row, col)->savedPiece;
}

// An empty colour mask keeps the sources from creating pieces, so a test with it sees just the
// pieces in its picture move.
constexpr int kNoColours = 0;

}  // namespace

// Checks the order of replay and the timing of each kind of movement without running a frame: the
// actions are built into a vector and their durations read directly.
TEST(CandyPath, ReplaysFromTheEndAndSkipsUnknownCodes) {
    BoardFixture f({"."});
    CandyPath p;
    p.addStep(CandyPath::Fall, 4);            // last: four rows down
    // The code still goes into the path, but makeAction gives it no action and durationToArrival
    // adds no time for it. That is why three steps give two moves.
    p.addStep(7, 1);                          // not a movement
    p.addStep(CandyPath::FromUpperRight, 1);  // first: one cell down-left
    std::vector<engine::FiniteTimeAction*> actions;
    int arrived = 0;
    p.makeAction(actions, &f.board(), [&]() { ++arrived; });
    ASSERT_EQ(actions.size(), 6u) << "two moves, then squash, arrival and two more squash steps";
    EXPECT_FLOAT_EQ(actions[0]->getDuration(), 0.15f * 1.3f);
    // A straight fall lasts 0.15 s times the square root of its rows, so four rows take 2 × 0.15 =
    // 0.3 s and not 0.6 s. A diagonal cell costs a fixed 0.15 × 1.3 = 0.195 s.
    EXPECT_FLOAT_EQ(actions[1]->getDuration(), 2.0f * 0.15f);
    EXPECT_FLOAT_EQ(actions[2]->getDuration(), 0.08f);
    // The arrival callback has no duration and comes after the first squash step, so a piece
    // counts as landed 0.08 s after it reaches its cell.
    EXPECT_FLOAT_EQ(actions[3]->getDuration(), 0.0f);
    // The sum is 0.195 + 0.3 + 0.08 = 0.575 s. The two squash steps after the arrival are left
    // out.
    EXPECT_FLOAT_EQ(p.durationToArrival(), 0.15f * 1.3f + 0.3f + 0.08f);
}

TEST(BoardGravity, APieceFallsStraightThroughEmptyCellsThenSquashes) {
    BoardFixture f({"R", ".", ".", "."}, BoardOptions().withColors(kNoColours));
    CandySprite* gem = f.at(0, 0);
    // Planning and moving are separate: planDrop fills savedPiece, the paths and the drop map, and
    // startPlannedMoves then uses them up. The plan has to be inspected between the two calls,
    // because the path is gone afterwards.
    f.board().planDrop();
    EXPECT_EQ(planned(f, 3, 0), gem);
    EXPECT_EQ(stepsOf(gem), (Steps{{1, 3}}));
    EXPECT_EQ(f.board().dropMapAt(0, 0), 0) << "its old cell is empty in the plan";

    ASSERT_TRUE(f.board().startPlannedMoves());
    EXPECT_EQ(f.board().busyCount, 1);
    EXPECT_TRUE(gem->isMoving);
    EXPECT_EQ(f.at(0, 0), nullptr) << "a moving piece is out of its slot";
    EXPECT_EQ(gem->path, nullptr) << "the path was used up";
    // Three rows take about 0.26 s, and with the first squash step the landing falls at about 0.34
    // s. The two checks below stand at 0.32 s and 0.35 s, one on each side of it.
    const float landing = std::sqrt(3.0f) * 0.15f + 0.08f;
    f.stepSeconds(landing - 0.02f);
    EXPECT_EQ(f.at(3, 0), nullptr) << "still falling";
    f.stepSeconds(0.03f);
    EXPECT_EQ(f.at(3, 0), gem);
    EXPECT_EQ(gem->cell, f.cell(3, 0));
    EXPECT_FALSE(gem->isMoving);
    EXPECT_EQ(f.board().busyCount, 0);
    EXPECT_FLOAT_EQ(gem->getPositionY(), f.board().getCellPos({3, 0}).y);
    // The piece is already in its slot and the board is free, but the remaining squash steps still
    // run. The scale is exact once they have ended.
    f.stepSeconds(0.2f);
    EXPECT_FLOAT_EQ(gem->getScaleX(), f.board().pieceScale) << "the squash ends at the piece scale";
    EXPECT_FLOAT_EQ(gem->getScaleY(), f.board().pieceScale);
}

TEST(BoardGravity, APieceThatDiesOnItsWayDownReleasesTheBoard) {
    // A butterfly that flies off the top dies when its animation ends, which can be while
    // it falls: the board must not wait for its landing forever.
    BoardFixture f({"R", ".", "."}, BoardOptions().withColors(kNoColours));
    // Two rows take about 0.21 s to fall, so the silent death at 0.1 s hits the gem in mid-air,
    // before its arrival callback could lower busyCount.
    CandySprite* gem = f.at(0, 0);
    f.board().planDrop();
    ASSERT_TRUE(f.board().startPlannedMoves());
    ASSERT_EQ(f.board().busyCount, 1);
    f.stepSeconds(0.1f);
    gem->explodeSelf(true, 0, nullptr);
    EXPECT_EQ(f.board().busyCount, 0);
    // One second is well past the planned landing. If the old arrival still ran, it would put the
    // dead piece into the slot or lower busyCount a second time, below zero.
    f.stepSeconds(1.0f);
    EXPECT_EQ(f.at(2, 0), nullptr) << "nothing lands: the dead piece's slot stays empty";
    EXPECT_EQ(f.board().busyCount, 0);
}

TEST(BoardGravity, ASourceSendsItsPiecesInAsAColumn) {
    BoardFixture f({".", "."});
    Board& b = f.board();
    b.planDrop();
    CandySprite* lower = planned(f, 1, 0);
    CandySprite* upper = planned(f, 0, 0);
    ASSERT_NE(lower, nullptr);
    ASSERT_NE(upper, nullptr);
    // Code 0 is a wait and code 1 a fall. The wait is stored last and so is played first. Both
    // pieces start in row -1, and the upper one has to let the lower one go ahead, or the two
    // would overlap.
    EXPECT_EQ(stepsOf(lower), (Steps{{1, 2}, {0, 0}})) << "two rows from above the board, no wait";
    EXPECT_EQ(stepsOf(upper), (Steps{{1, 1}, {0, 1}})) << "waits one step, falls one row";
    EXPECT_EQ(lower->cell, nullptr) << "a new piece has no cell until it lands";
    EXPECT_EQ(lower->getPosition(), b.getCellPos({-1, 0}));
    EXPECT_EQ(lower->getParent(), b.pieceClip);
    // Pieces are reserved at the source and counted in generatedTotal as soon as they are planned,
    // before any of them moves.
    EXPECT_EQ(f.cell(0, 0)->source->reserved.count, 2);
    EXPECT_EQ(f.level().generatedTotal, 2);

    b.startPlannedMoves();
    EXPECT_EQ(b.busyCount, 2);
    f.stepSeconds(std::sqrt(2.0f) * 0.15f + 0.08f + 0.01f);
    EXPECT_EQ(f.at(1, 0), lower);
    EXPECT_EQ(f.at(0, 0), nullptr) << "the second piece still waits or falls";
    // This brings the total to 0.39 s. The upper piece needs 0.15 s of waiting, 0.15 s for one row
    // and 0.08 s of squash, 0.38 s in all.
    f.stepSeconds(0.38f - (std::sqrt(2.0f) * 0.15f + 0.08f));
    EXPECT_EQ(f.at(0, 0), upper);
    EXPECT_EQ(b.busyCount, 0);
}

TEST(BoardGravity, UnderAClosedHoleAPieceSlidesInDiagonally) {
    // The rock stops the gem from falling down its own column, and the closed hole leaves the
    // empty cell without a source, so the diagonal is the one way to fill it.
    BoardFixture f({"R #", "K1 ."}, BoardOptions().withColors(kNoColours));
    CandySprite* gem = f.at(0, 0);
    EXPECT_FALSE(f.cell(1, 1)->isSource);
    f.board().planDrop();
    EXPECT_EQ(planned(f, 1, 1), gem);
    EXPECT_EQ(stepsOf(gem), (Steps{{3, 1}})) << "from the upper left";
    f.board().startPlannedMoves();
    // One diagonal cell takes 0.195 s and the squash 0.08 s, so the gem has landed by 0.285 s.
    f.stepSeconds(0.15f * 1.3f + 0.08f + 0.01f);
    EXPECT_EQ(f.at(1, 1), gem);
    EXPECT_EQ(gem->getPosition(), f.board().getCellPos({1, 1}));
}

TEST(BoardGravity, DiagonalSlidesChainAroundPiecesThatCannotFall) {
    // The rock blocks its column; the cell below it is reached by a zigzag: the red gem
    // slides down-right, then down-left.
    BoardFixture f({"R G", "K1 .", ". ."}, BoardOptions().withColors(kNoColours));
    CandySprite* red = f.at(0, 0);
    CandySprite* green = f.at(0, 1);
    f.board().planDrop();
    // Green takes the straight fall to the bottom of its own column, which leaves the middle cell
    // free for red to pass through.
    EXPECT_EQ(stepsOf(green), (Steps{{1, 2}}));
    EXPECT_EQ(planned(f, 2, 1), green);
    EXPECT_EQ(planned(f, 2, 0), red);
    EXPECT_EQ(stepsOf(red), (Steps{{2, 1}, {3, 1}})) << "replayed from the end: right first";
    // A cell that a piece merely passes through must not keep it as savedPiece, or the same gem
    // would be planned into two cells.
    EXPECT_EQ(planned(f, 1, 1), nullptr);

    EXPECT_TRUE(f.dropAndSettle());
    EXPECT_EQ(f.pieces(), (std::vector<std::string>{". .", "K1 .", "R G"}));
    EXPECT_EQ(f.at(2, 0), red);
    EXPECT_EQ(f.at(1, 0)->kind.type, CandyType::Rock1) << "the rock did not move";
}

TEST(BoardGravity, AnOpenHoleLetsPiecesFallThrough) {
    BoardFixture f({"R", "_", "."}, BoardOptions().withColors(kNoColours));
    CandySprite* gem = f.at(0, 0);
    f.board().planDrop();
    EXPECT_EQ(f.board().dropMapAt(1, 0), -1);
    // The row of the hole counts as part of the fall, so the gem has a single movement of two rows
    // and its timing does not break at the hole.
    EXPECT_EQ(stepsOf(gem), (Steps{{1, 2}}));
    f.dropAndSettle();
    EXPECT_EQ(f.at(2, 0), gem);
}

TEST(BoardGravity, TheDropMapMarksWhatCanFill) {
    BoardFixture f({"R K1 Rt . .U #"}, BoardOptions().withColors(kNoColours));
    f.board().planDrop();
    // 1 is a piece that can fall, 0 an empty cell waiting for one, and -2 a cell that takes no
    // part, be it a rock, a pocket or a closed hole. An open hole would be -1.
    int expected[] = {1, -2, -2, 0, -2, -2};
    for (int j = 0; j < 6; ++j)
        EXPECT_EQ(f.board().dropMapAt(0, j), expected[j]) << "column " << j;
}

TEST(BoardGravity, WithoutColoursSourcesStayQuietAndNothingMoves) {
    BoardFixture f({". .", ". ."}, BoardOptions().withColors(kNoColours));
    // False means that nothing was planned. Empty cells alone do not make a drop: some piece or
    // source must be able to fill them.
    EXPECT_FALSE(f.board().dropCandies());
    EXPECT_EQ(f.board().busyCount, 0);
    EXPECT_EQ(f.pieces(), (std::vector<std::string>{". .", ". ."}));
}

TEST(BoardGravity, AFullSettleRefillsEveryCell) {
    BoardFixture f({". . .", ". K1 .", ". . ."});
    EXPECT_TRUE(f.dropAndSettle());
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            ASSERT_NE(f.at(i, j), nullptr) << i << "," << j;
            EXPECT_EQ(f.at(i, j)->cell, f.cell(i, j));
            EXPECT_EQ(f.at(i, j)->getPosition(), f.board().getCellPos({i, j}));
        }
    }
    EXPECT_EQ(f.at(2, 1)->kind.type, CandyType::PrimaryGem)
        << "the cell under the rock filled diagonally";
    EXPECT_FALSE(f.board().dropCandies()) << "a full board has nothing to drop";
}

TEST(BoardGravity, SourcesFollowTheCellsAboveThem) {
    BoardFixture f({"* *", "* *"});
    Board& b = f.board();
    EXPECT_TRUE(f.cell(0, 1)->isSource);
    EXPECT_FALSE(f.cell(1, 1)->isSource);
    // Open the top cell of the right column: the cell below becomes the column's source
    // only when it owns a source.
    f.cell(0, 1)->isBlank = true;
    // The source flags are worked out from the cells, so they have to be reset after a cell is
    // changed by hand.
    b.resetSourceCells();
    EXPECT_TRUE(f.cell(0, 1)->isSource) << "a row-0 cell always spawns";
    EXPECT_EQ(f.cell(1, 1)->source, nullptr);
}

TEST(BoardGravity, ThePieceAboveAButterfly) {
    BoardFixture f({"R^ G .", "_ Bb Y", "Gb . Bb", ". Rb ."});
    bool atTop = false;
    EXPECT_EQ(f.board().getJustTopCandy(f.at(2, 0), atTop), f.at(0, 0)) << "through an open hole";
    EXPECT_FALSE(atTop);
    EXPECT_EQ(f.board().getJustTopCandy(f.at(1, 1), atTop), f.at(0, 1));
    // The upper right, (2, 2), holds a butterfly as well, so the answer depends on the order in
    // which the two diagonals are tried.
    EXPECT_EQ(f.board().getJustTopCandy(f.at(3, 1), atTop), f.at(2, 0))
        << "an empty cell above: the upper left is tried first";
    EXPECT_EQ(f.board().getJustTopCandy(f.at(2, 2), atTop), f.at(1, 2));

    f.cell(1, 2)->isBlank = true;  // now nothing above but a closed hole
    f.cell(1, 2)->isOpen = false;
    EXPECT_EQ(f.board().getJustTopCandy(f.at(2, 2), atTop), f.at(1, 1)) << "the upper left";

    auto* top = f.board().addNewCandy(0, 2, {CandyType::Butterfly, CandyColor::Color1, 0}, 0);
    // Null alone does not say why there is no piece above. The flag tells the caller that the
    // butterfly stands at the exit.
    EXPECT_EQ(f.board().getJustTopCandy(top, atTop), nullptr);
    EXPECT_TRUE(atTop) << "the top row is where butterflies escape";
}

// Random boards of gems, rocks, holes and gaps: after the drops settle, every piece sits
// in the cell that holds it, nothing floats over a gap it could fall into, and no piece
// is lost or left behind on screen.
TEST(BoardGravity, RandomBoardsSettleIntoAConsistentGrid) {
    // Repeated entries set the odds: four of nine cells hold a random gem, two of nine are empty,
    // and a rock, a closed hole and an open hole get one of nine each.
    const char* kinds[] = {"*", "*", "*", "*", ".", ".", "K1", "#", "_"};
    for (long seed = 1; seed <= 40; ++seed) {
        // The picture is drawn from a seed derived from the loop's number, so the seed in a
        // failure message is enough to rebuild the same board.
        pro::Math::setSeed(seed * 7919);
        std::vector<std::string> picture;
        for (int i = 0; i < 6; ++i) {
            std::string row;
            for (int j = 0; j < 6; ++j)
                row += std::string(j ? " " : "") + kinds[pro::Math::nextRaw() % 9];
            picture.push_back(row);
        }
        BoardFixture f(picture, BoardOptions().withSeed(seed).withoutArt());
        Board& b = f.board();
        int drops = 0;
        // Each true result means that something moved, so the board is planned again until a call
        // returns false. The limit turns an endless drop into a failure: 20 moves in a row leave
        // drops at 20.
        while (f.dropAndSettle() && ++drops < 20) {
        }
        ASSERT_LT(drops, 20) << "the board never came to rest, seed " << seed;
        EXPECT_EQ(b.busyCount, 0);
        int onGrid = 0;
        for (int i = 0; i < b.rows; ++i) {
            for (int j = 0; j < b.cols; ++j) {
                const Cell* c = f.cell(i, j);
                const CandySprite* p = f.at(i, j);
                if (!p)
                    continue;
                ++onGrid;
                ASSERT_FALSE(c->isBlank)
                    << "a piece in a hole at " << i << "," << j << ", seed " << seed;
                EXPECT_EQ(p->cell, c) << i << "," << j << ", seed " << seed;
                EXPECT_EQ(p->getPosition(), b.getCellPos({i, j}))
                    << i << "," << j << ", seed " << seed;
                EXPECT_FALSE(p->isMoving);
                // Rocks may hang over a gap, since they do not fall, and the last row has nothing
                // below it. Holes and pocket cells below are left out because no piece can rest
                // there.
                if (p->isMovable() && i + 1 < b.rows) {
                    const Cell* below = f.cell(i + 1, j);
                    EXPECT_FALSE(!below->isBlank && !below->isPocketCell && !f.at(i + 1, j))
                        << "a piece floats over an empty cell at " << i << "," << j << ", seed "
                        << seed << "\n"
                        << ::testing::PrintToString(f.pieces());
                }
            }
        }
        // A piece that was replaced in its slot without being removed would still be a child of
        // the clip and make this count larger than the grid's.
        EXPECT_EQ(static_cast<int>(b.pieceClip->getChildrenCount()), onGrid)
            << "every piece on screen is on the grid, seed " << seed;
    }
}
