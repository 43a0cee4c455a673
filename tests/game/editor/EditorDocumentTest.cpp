// The editor's document: strokes, rectangles, belts that follow the pointer, blocks, the
// mirror, undo and redo, and what the game says of the draft.
#include <gtest/gtest.h>

#include "game/editor/EditorDocument.h"
#include "game/level/Level.h"

namespace {

using pro::IntVec2;
using Shape = EditorDocument::Shape;
using K = EditorBrush::Kind;

// What value and extra mean depends on the kind: for a Layer, value is the layer's number; for a
// Piece, value is the piece and extra its counter.
EditorBrush brush(K kind, int value = 0, int extra = 0) {
    EditorBrush b;
    b.kind = kind;
    b.value = value;
    b.extra = extra;
    return b;
}

// Plays one whole stroke, which makes one undo step. The list must not be empty, since its first
// cell begins the stroke; a list of one cell is a tap.
void drag(EditorDocument& doc, const EditorBrush& b, std::vector<IntVec2> cells,
          Shape shape = Shape::Free) {
    doc.beginStroke(b, shape, cells.front());
    for (size_t i = 1; i < cells.size(); ++i)
        doc.strokeTo(cells[i]);
    doc.endStroke();
}

// Sets the size and one target and leaves the rest at LevelDraft's defaults. The test of keyed
// edits relies on two of those: 20 moves and 1000 points for the first star.
LevelDraft plain(int rows = 6, int cols = 6) {
    LevelDraft d;
    d.height = rows;
    d.width = cols;
    d.targets[0] = {1, 10};
    return d;
}

}  // namespace

TEST(EditorDocument, AStrokePaintsEveryCellOnItsWayAsOneStep) {
    EditorDocument doc;
    doc.reset(plain());
    // A quick drag from (0,0) to (2,3) jumps cells; the way between is painted all the same.
    drag(doc, brush(K::Layer, 2), {{0, 0}, {2, 3}});
    for (IntVec2 p :
         {IntVec2(0, 0), IntVec2(0, 1), IntVec2(0, 2), IntVec2(0, 3), IntVec2(1, 3), IntVec2(2, 3)})
        EXPECT_EQ(doc.draft().layer(p.row, p.col), 2) << p.row << "," << p.col;
    // The way goes along the row first and then down the column, in side by side steps, so the
    // cells under the start stay unpainted.
    EXPECT_EQ(doc.draft().layer(1, 0), 0);
    EXPECT_TRUE(doc.isModified());
    ASSERT_TRUE(doc.undo());
    EXPECT_TRUE(doc.draft() == plain()) << "the stroke was one step";
    // Undoing back to the draft given to reset() counts as unmodified again.
    EXPECT_FALSE(doc.isModified());
    ASSERT_TRUE(doc.redo());
    EXPECT_EQ(doc.draft().layer(2, 3), 2);
    // Cells outside the board in use are never painted.
    drag(doc, brush(K::Layer, 4), {{5, 5}, {5, 8}});
    // The board has columns 0 to 5, so the drag towards column 8 paints its first cell and nothing
    // from column 6 on.
    EXPECT_EQ(doc.draft().layer(5, 5), 4);
    EXPECT_EQ(doc.draft().layer(5, 6), 0);
}

TEST(EditorDocument, BrushesSetTheirPartAndLeaveTheRest) {
    struct Case {
        const char* what;
        EditorBrush b;
        int cellBefore, mapBefore;
        int cellAfter, mapAfter;
    };
    // A cell holds its counter times 100000, its piece times 1000, its layer times 10 and a last
    // digit for holes, spawns and exits: piece 57 with 320 gives 32000000 + 57000 = 32057000. A
    // map value is the block times 100 plus the belt, so removing the belt from 312 leaves 300.
    const Case cases[] = {
        {"a crystal on a tied gem", brush(K::Layer, 3), 41000, 0, 41030, 0},
        {"a gem on a hole makes a cell", brush(K::Piece, 5), 2, 0, 5000, 0},
        {"a blackhole takes its counters", brush(K::Piece, 57, 320), 0, 0, 32057000, 0},
        {"another piece drops the counters", brush(K::Piece, 1), 32057000, 0, 1000, 0},
        {"a hole clears the cell, keeps the block", brush(K::OpenHole), 53040, 201, 1, 200},
        {"a spawn keeps its piece", brush(K::ButterflySpawn), 33000, 0, 33003, 0},
        {"erase makes a plain cell", brush(K::Erase), 2053010, 305, 0, 0},
        {"no belt keeps the block", brush(K::NoBelt), 0, 312, 0, 300},
        {"a relic exit keeps its piece", brush(K::RelicExit), 2000, 0, 2005, 0},
        {"moss under a gem", brush(K::Layer, 8), 3000, 0, 3080, 0},
        {"a countdown gem takes its number", brush(K::Piece, 63, 12), 0, 0, 1263000, 0},
    };
    for (const Case& c : cases) {
        LevelDraft d = plain();
        d.cells[1][1] = c.cellBefore;
        d.map[1][1] = c.mapBefore;
        // The brush paints straight onto a draft here, with no document, stroke or undo between.
        c.b.paint(d, 1, 1);
        EXPECT_EQ(d.cells[1][1], c.cellAfter) << c.what;
        EXPECT_EQ(d.map[1][1], c.mapAfter) << c.what;
    }
}

TEST(EditorDocument, ABeltFollowsTheStrokeAndClosesIntoARing) {
    EditorDocument doc;
    doc.reset(plain());
    // Right along row 1, down, left, and up again to where it began: a clockwise ring.
    drag(doc, brush(K::Belt),
         {{1, 1}, {1, 2}, {1, 3}, {2, 3}, {3, 3}, {3, 2}, {3, 1}, {2, 1}, {1, 1}});
    const LevelDraft& d = doc.draft();
    // A corner's name gives the way of travel into the tile and then out of it. The stroke began
    // here going right; coming back up from (2,1) turns this first tile into UpToRight and closes
    // the ring.
    EXPECT_EQ(d.belt(1, 1), ConveyerType::UpToRight);
    EXPECT_EQ(d.belt(1, 2), ConveyerType::Right);
    EXPECT_EQ(d.belt(1, 3), ConveyerType::RightToDown);
    EXPECT_EQ(d.belt(2, 3), ConveyerType::Down);
    EXPECT_EQ(d.belt(3, 3), ConveyerType::DownToLeft);
    EXPECT_EQ(d.belt(3, 1), ConveyerType::LeftToUp);
    EXPECT_EQ(d.belt(2, 1), ConveyerType::Up);
    EXPECT_EQ(d.belt(2, 2), ConveyerType::None);
    std::unique_ptr<Level> level = doc.buildLevel(1);
    ASSERT_TRUE(level);
    ASSERT_EQ(level->conveyerPaths.count, 1);
    // A 3 by 3 square without its middle: 9 - 1 = 8.
    EXPECT_EQ(level->conveyerPaths[0].count, 8) << "every tile is on the ring";
    EXPECT_TRUE(doc.validation().clean());

    // A straight belt drawn in two taps goes on from where the first ended; going back over
    // the last tile takes it away again.
    doc.reset(plain());
    drag(doc, brush(K::Belt), {{4, 0}});
    // The first cell joins the belt at (4,0) from the stroke before; the step back from (4,2) to
    // (4,1) clears (4,2).
    drag(doc, brush(K::Belt), {{4, 1}, {4, 2}, {4, 1}});
    EXPECT_EQ(doc.draft().belt(4, 0), ConveyerType::Right);
    EXPECT_EQ(doc.draft().belt(4, 1), ConveyerType::Right);
    EXPECT_EQ(doc.draft().belt(4, 2), ConveyerType::None);
    // Going on from (4,1), the belt enters (4,2) moving right and leaves it moving up, which makes
    // the corner.
    drag(doc, brush(K::Belt), {{4, 2}, {3, 2}});
    EXPECT_EQ(doc.draft().belt(4, 2), ConveyerType::RightToUp) << "the second tap's corner";

    // A rectangle of belt is a clockwise ring round its edge.
    doc.reset(plain());
    // Just the first and last cells count for the rectangle; the pass through (1,4) leaves nothing
    // behind. Three rows by four columns are 12 cells, less the 2 inside.
    drag(doc, brush(K::Belt), {{0, 0}, {1, 4}, {2, 3}}, Shape::Rectangle);
    level = doc.buildLevel(1);
    ASSERT_EQ(level->conveyerPaths.count, 1);
    EXPECT_EQ(level->conveyerPaths[0].count, 10) << "rows 0-2, columns 0-3: ten edge cells";
    EXPECT_EQ(doc.draft().belt(0, 0), ConveyerType::UpToRight);
    EXPECT_EQ(doc.draft().belt(1, 1), ConveyerType::None) << "only the edge";
}

TEST(EditorDocument, ARectangleFollowsThePointerUntilReleased) {
    EditorDocument doc;
    doc.reset(plain());
    doc.beginStroke(brush(K::ClosedHole), Shape::Rectangle, {1, 1});
    doc.strokeTo({4, 4});
    doc.strokeTo({2, 2});  // shrinks again: the cells it left are as they were
    IntVec2 a, b;
    // The corners can be asked while the stroke is still going on, so this comes before
    // endStroke().
    ASSERT_TRUE(doc.strokeRect(a, b));
    EXPECT_EQ(b, IntVec2(2, 2));
    doc.endStroke();
    int holes = 0;
    for (int r = 0; r < 6; ++r)
        for (int c = 0; c < 6; ++c)
            holes += doc.draft().isHole(r, c);
    // Rows 1-2 by columns 1-2. The 16 cells covered when the pointer was at (4,4) have shrunk to
    // these.
    EXPECT_EQ(holes, 4);
    EXPECT_TRUE(doc.undo());
    // The pointer's moves within the stroke are not steps of their own.
    EXPECT_FALSE(doc.canUndo());
    // The back key while drawing puts everything back.
    doc.beginStroke(brush(K::ClosedHole), Shape::Rectangle, {0, 0});
    doc.strokeTo({5, 5});
    // Unlike endStroke(), this leaves no undo step.
    doc.cancelStroke();
    EXPECT_TRUE(doc.draft() == plain());
    EXPECT_FALSE(doc.canUndo());
}

TEST(EditorDocument, BlockStrokesMakeBlocksAndTheirRecordsFollow) {
    EditorDocument doc;
    doc.reset(plain());
    // A stroke that starts on a cell without a block makes a new one with the next number: 1 here,
    // 2 for the next stroke.
    drag(doc, brush(K::Block), {{0, 0}, {0, 1}});
    drag(doc, brush(K::Block), {{3, 3}, {3, 4}});
    drag(doc, brush(K::Block), {{0, 1}, {1, 1}});  // starts on block 1: grows it
    EXPECT_EQ(doc.draft().block(1, 1), 1);
    EXPECT_EQ(doc.draft().block(3, 4), 2);
    ASSERT_EQ(doc.draft().blocks.size(), 2u);
    EXPECT_EQ(doc.draft().blocks[1], (BlockInfo{2, 0})) << "a new block is one to drag";
    // Both cells of block 2 are cleared, and its record goes with the last of them. Block 1 keeps
    // its number.
    drag(doc, brush(K::NoBlock), {{3, 3}, {3, 4}});
    ASSERT_EQ(doc.draft().blocks.size(), 1u) << "the record of a vanished block goes";
    EXPECT_EQ(doc.draft().blocks[0].number, 1);
}

TEST(EditorDocument, MirroringTurnsBeltsAndTwiceGivesTheLevelBack) {
    EditorDocument doc;
    // Seven columns, so column c lands in column 6 - c: 0 goes to 6 and 1 to 5. The odd size next
    // to five rows would show up a mix of rows and columns.
    LevelDraft d = plain(5, 7);
    d.cells[0][0] = 1;
    d.cells[2][1] = 53000;
    d.map[3][0] = 100 + int(ConveyerType::UpToLeft);
    d.blocks = {{1, 0}};
    doc.reset(d);
    doc.mirror();
    EXPECT_EQ(doc.draft().cells[0][6], 1);
    EXPECT_EQ(doc.draft().cells[2][5], 53000);
    EXPECT_EQ(doc.draft().block(3, 6), 1);
    EXPECT_EQ(doc.draft().belt(3, 6), ConveyerType::UpToRight);
    doc.mirror();
    EXPECT_TRUE(doc.draft() == d);
    // Starts at 1 to pass over None. Mirroring is its own inverse for each belt, which the double
    // mirror of a level depends on.
    for (int t = 1; t < kConveyerTypeCount; ++t)
        EXPECT_EQ(EditorDocument::mirroredBelt(EditorDocument::mirroredBelt(ConveyerType(t))),
                  ConveyerType(t));
}

TEST(EditorDocument, EditsWithOneKeyInARowAreOneStep) {
    EditorDocument doc;
    doc.reset(plain());
    for (int moves : {1, 12, 125})
        doc.edit([moves](LevelDraft& d) { d.moveCount = moves; }, "moves");
    // Another key ends the run of "moves" edits and starts a step of its own, so the first undo
    // takes back the score alone.
    doc.edit([](LevelDraft& d) { d.scores[0] = 50; }, "star1");
    EXPECT_EQ(doc.draft().moveCount, 125);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.draft().scores[0], 1000);
    ASSERT_TRUE(doc.undo());
    EXPECT_EQ(doc.draft().moveCount, 20) << "typing 125 was one change";
    EXPECT_FALSE(doc.canUndo());
    // A new change after an undo drops what was undone.
    doc.edit([](LevelDraft& d) { d.width = 4; });
    EXPECT_FALSE(doc.canRedo());
    // An edit that changes nothing is no step.
    doc.edit([](LevelDraft&) {});
    // This undo takes back the width. Had the empty edit made a step, another undo would still be
    // possible after it.
    ASSERT_TRUE(doc.undo());
    EXPECT_FALSE(doc.canUndo());
}

TEST(EditorDocument, WhatTheGameRefusesOrChangesAsksBeforeSaving) {
    EditorDocument doc;
    doc.reset(plain());
    EXPECT_TRUE(doc.validation().clean());
    EXPECT_FALSE(doc.validation().needsConfirmation());
    // Two colours are too few for the game. Each undo below returns to the plain level, so every
    // change is judged alone.
    doc.edit([](LevelDraft& d) { d.colorMask = 0b11; });
    EXPECT_TRUE(doc.validation().refused);
    EXPECT_TRUE(doc.validation().needsConfirmation());
    ASSERT_TRUE(doc.buildLevel(1)) << "the board still shows, with a colour more";
    doc.undo();
    // A second target with an amount of 0.
    doc.edit([](LevelDraft& d) { d.targets[1] = {5, 0}; });
    EXPECT_TRUE(doc.validation().needsConfirmation()) << "a slot the game ignores";
    doc.undo();
    doc.edit([](LevelDraft& d) { d.scores[2] = 0; });
    // A level can have something to report without needing a question: not clean, yet saved
    // without asking.
    EXPECT_FALSE(doc.validation().clean());
    EXPECT_FALSE(doc.validation().needsConfirmation()) << "odd stars play; no question";
}
