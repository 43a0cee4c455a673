// GridPointer on a small grid with a hole: where the cursor goes, and which clicks and keys
// become a swap (a drag between two centres in the queue) and which pass or do nothing.
#include "engine/event/GridPointer.h"

#include <gtest/gtest.h>

#include <set>
#include <utility>

#include "engine/event/InputQueue.h"

using namespace engine;

namespace {

// 4 × 3 cells of 100 points, row 0 at the top; (1, 1) is a hole, (3, 0) holds no piece.
class FakeGrid : public PointerGrid {
public:
    bool acceptsInput() const override { return active; }
    std::optional<GridCell> pieceAt(const Vec2& p) const override {
        const GridCell c{int(p.x) / 100, 2 - int(p.y) / 100};
        if (p.x < 0 || p.y < 0 || !isCell(c) || (c.col == 3 && c.row == 0))
            return std::nullopt;
        return c;
    }
    bool isCell(const GridCell& c) const override {
        return c.col >= 0 && c.col < 4 && c.row >= 0 && c.row < 3 && !(c.col == 1 && c.row == 1);
    }
    Vec2 centreOf(const GridCell& c) const override {
        return Vec2(c.col * 100 + 50.0f, (2 - c.row) * 100 + 50.0f);
    }
    float pitch() const override { return 100; }
    GridCell firstCell() const override { return {0, 1}; }
    int columns() const override { return 4; }
    int rows() const override { return 3; }
    bool tapsPieces() const override { return taps; }
    bool active = true;
    bool taps = false;
};

class GridPointerTest : public ::testing::Test {
protected:
    void SetUp() override { pointer.setGrid(&grid); }
    void click(const GridCell& c) {
        pointer.touchBegan(grid.centreOf(c));
        pointer.touchEnded(grid.centreOf(c));
    }
    FakeGrid grid;
    InputQueue queue;
    GridPointer pointer{queue};
};

TEST_F(GridPointerTest, ArrowsStepOverHolesAndStopAtTheEdge) {
    struct Case {
        GridCell from;
        KeyCode key;
        GridCell to;
    };
    const Case cases[] = {
        {{0, 1}, KeyCode::Right, {2, 1}},  // over the hole
        {{0, 1}, KeyCode::Left, {0, 1}},   // the edge
        {{1, 0}, KeyCode::Down, {1, 2}},   // over the hole, downwards
        {{3, 2}, KeyCode::Down, {3, 2}},  {{3, 0}, KeyCode::Up, {3, 0}},
        {{1, 2}, KeyCode::Up, {1, 0}},  // over the hole, upwards: not an edge
    };
    for (const Case& c : cases) {
        pointer.setGrid(nullptr);
        pointer.setGrid(&grid);
        pointer.keyPressed(KeyCode::Enter);  // shows the cursor at the first cell
        pointer.keyPressed(KeyCode::Enter);  // picks, and
        pointer.keyPressed(KeyCode::Enter);  // lets go
        // Down column 0 (no hole in it) to the row, then along the row.
        for (int i = 0; i < 4 && pointer.cursor()->row != c.from.row; ++i)
            pointer.keyPressed(pointer.cursor()->row < c.from.row ? KeyCode::Down : KeyCode::Up);
        for (int i = 0; i < 4 && pointer.cursor()->col != c.from.col; ++i)
            pointer.keyPressed(KeyCode::Right);
        ASSERT_TRUE(*pointer.cursor() == c.from);
        EXPECT_EQ(pointer.canStep(c.key), c.to != c.from)
            << "at the edge an arrow goes nowhere, and the controls may leave the grid";
        pointer.keyPressed(c.key);
        EXPECT_TRUE(*pointer.cursor() == c.to)
            << "from " << c.from.col << "," << c.from.row << " to " << pointer.cursor()->col << ","
            << pointer.cursor()->row;
    }
    EXPECT_TRUE(queue.empty()) << "walking the cursor touches nothing";
}

TEST_F(GridPointerTest, OnlyAClickOnANeighbourOfThePickedPieceSwaps) {
    click({0, 0});
    ASSERT_TRUE(pointer.picked() == GridCell({0, 0}));
    queue.clear();
    click({2, 2});  // not a neighbour: picks that one, as a plain tap
    EXPECT_TRUE(pointer.picked() == GridCell({2, 2}));
    EXPECT_EQ(queue.size(), 2u);
    queue.clear();
    click({3, 0});  // no piece there: lets go
    EXPECT_FALSE(pointer.picked());
    click({2, 2});
    queue.clear();
    click({2, 1});  // the neighbour below: began, moved, ended between the centres
    EXPECT_FALSE(pointer.picked());
    EXPECT_EQ(queue.size(), 3u);

    // A drag is the finger's own swap: it passes and leaves nothing picked.
    click({0, 0});
    queue.clear();
    pointer.touchBegan(grid.centreOf({0, 2}));
    pointer.touchMoved(grid.centreOf({0, 2}) + Vec2(60, 0));
    pointer.touchEnded(grid.centreOf({0, 2}) + Vec2(60, 0));
    EXPECT_FALSE(pointer.picked());
    EXPECT_EQ(queue.size(), 3u);

    // While the grid takes no input, clicks pick nothing and keys are not used.
    grid.active = false;
    click({0, 0});
    EXPECT_FALSE(pointer.picked());
    EXPECT_FALSE(pointer.keyPressed(KeyCode::Left));
}

TEST_F(GridPointerTest, APickedPieceMovedOffTheGridStaysWithNoSwap) {
    pointer.keyPressed(KeyCode::Enter);  // cursor at (0, 1)
    pointer.keyPressed(KeyCode::Enter);  // picks it
    ASSERT_TRUE(pointer.picked());
    pointer.keyPressed(KeyCode::Left);
    EXPECT_FALSE(pointer.picked());
    EXPECT_TRUE(*pointer.cursor() == GridCell({0, 1}));
    EXPECT_TRUE(queue.empty());
    pointer.keyPressed(KeyCode::Enter);
    pointer.keyPressed(KeyCode::Right);  // into the hole: no cell, no swap
    EXPECT_TRUE(queue.empty());
}

TEST_F(GridPointerTest, WhileTheGridTapsPiecesClicksAndEnterAreTapsAndPickNothing) {
    click({0, 0});
    ASSERT_TRUE(pointer.picked());
    grid.taps = true;  // a booster waits for its pieces
    queue.clear();
    click({1, 0});  // the picked piece's neighbour: a tap for the booster, not a swap
    EXPECT_FALSE(pointer.picked());
    EXPECT_EQ(queue.size(), 2u) << "began and ended at one point";
    queue.clear();
    pointer.keyPressed(KeyCode::Enter);  // shows the cursor
    EXPECT_TRUE(queue.empty());
    pointer.keyPressed(KeyCode::Enter);  // taps the cell under it
    EXPECT_FALSE(pointer.picked());
    EXPECT_EQ(queue.size(), 2u);
    pointer.keyPressed(KeyCode::Right);  // the arrows still walk
    EXPECT_TRUE(*pointer.cursor() == GridCell({2, 1}));
    EXPECT_EQ(queue.size(), 2u);
}

}  // namespace
