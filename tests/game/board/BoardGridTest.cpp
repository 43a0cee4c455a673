// The board's grid: geometry and centring, layers, cells copied from the level,
// neighbour links and sources.
#include <gtest/gtest.h>

#include "game/board/CandySource.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "support/BoardFixture.h"

// The grid is centred on the board's own zero point, with y growing upwards and rows counted
// downwards. The centre of cell (0, 0) is 4 cells of 78 points to the left and 4 up, at (-312,
// 312).
TEST(BoardGrid, NineByNineUsesFullScaleAndCentresTheGrid) {
    BoardFixture f(randomPicture(9, 9));
    Board& b = f.board();
    EXPECT_FLOAT_EQ(b.scale, 1.0f);
    EXPECT_FLOAT_EQ(b.cellSize.width, 78.0f);
    EXPECT_FLOAT_EQ(b.pieceScale, 0.82f);
    EXPECT_FLOAT_EQ(b.layerScale, 0.96f);
    EXPECT_FLOAT_EQ(b.origin.x, -312.0f);
    EXPECT_FLOAT_EQ(b.origin.y, 312.0f);
    EXPECT_EQ(b.getCellPos({8, 8}), engine::Vec2(312.0f, -312.0f));
    EXPECT_EQ(f.at(8, 8)->getPosition(), engine::Vec2(312.0f, -312.0f))
        << "a piece sits at the centre of its cell";
    EXPECT_FLOAT_EQ(f.at(0, 0)->getScale(), 0.82f);
}

// Ten and eleven columns are narrowed until they fit the screen's 720 points.
TEST(BoardGrid, ScaleFollowsTheSmallerFactor) {
    // Rows and columns each set a limit: nine rows hold a board of six columns at 1.0, while 6 x 7
    // grows to 1.1. For eleven columns, half the width is 5.5 cells plus a margin of 12/128 of a
    // cell. That must fit in 360 points, which gives a scale of about 0.825; ten columns get about
    // 0.906.
    struct Case {
        int rows, cols;
        float scale;
    } cases[] = {{5, 5, 1.4f},
                 {3, 3, 1.5f},
                 {9, 6, 1.0f},
                 {6, 11, 360.0f / (78.0f * (5.5f + 12.0f / 128.0f))},
                 {6, 10, 360.0f / (78.0f * (5.0f + 12.0f / 128.0f))},
                 {7, 8, 1.05f},
                 {6, 7, 1.1f}};
    for (const Case& c : cases) {
        BoardFixture f(randomPicture(c.rows, c.cols));
        EXPECT_FLOAT_EQ(f.board().scale, c.scale) << c.rows << " x " << c.cols;
        EXPECT_FLOAT_EQ(f.board().cellSize.width, 78.0f * c.scale);
    }
}

// The first column's centre lies (columns - 1) / 2 cells left of the middle: 4.5 for ten columns
// and 5.0 for eleven. Counting an eleventh column therefore moves the board half a cell to the
// left.
TEST(BoardGrid, TenColumnsCentreAsElevenOnlyWithABeltInTheFirstColumn) {
    std::vector<std::string> plain = randomPicture(4, 10);
    BoardFixture without(plain);
    EXPECT_EQ(without.board().getShowingCols(), 10) << "centred on its own columns";
    EXPECT_FLOAT_EQ(without.board().origin.x, -4.5f * without.board().cellSize.width);

    std::vector<std::string> belts = plain;
    belts[3] = "*~1 *~1 *~1 * * * * * * *";
    BoardFixture with(belts);
    EXPECT_EQ(with.board().getShowingCols(), 11);
    EXPECT_FLOAT_EQ(with.board().origin.x, -5.0f * with.board().cellSize.width);
    // The belt runs to the right, so its first cell passes its piece on to the next column.
    EXPECT_EQ(with.cell(3, 0)->conveyerNext, pro::IntVec2(3, 1));
}

TEST(BoardGrid, PointsMapToCellsWithHalfACellOfSlackAtTheEdges) {
    BoardFixture f(randomPicture(9, 9));
    Board& b = f.board();
    pro::IntVec2 pos;
    EXPECT_TRUE(b.getInBoardPos(b.getCellPos({4, 5}), &pos));
    EXPECT_EQ(pos, pro::IntVec2(4, 5));
    // Half a cell is 39 points here, so a point 30 above the centre of the top row is still inside
    // that row.
    EXPECT_TRUE(b.getInBoardPos(engine::Vec2(b.origin.x, b.origin.y + 30.0f), &pos))
        << "a point just above the top row still lies on it";
    EXPECT_EQ(pos.row, 0);
    // 38 points across is short of the 39-point border and stays in column 0, while 40 points down
    // is past it and falls in row 1.
    EXPECT_TRUE(b.getInBoardPos(engine::Vec2(b.origin.x + 38.0f, b.origin.y - 40.0f), &pos));
    EXPECT_EQ(pos, pro::IntVec2(1, 0)) << "the border between two cells belongs to the lower one";
    // The centres of row 9 and column 9 lie a whole cell beyond the last ones, so the lookup must
    // refuse them.
    EXPECT_FALSE(b.getInBoardPos(b.getCellPos({9, 0}), &pos));
    EXPECT_FALSE(b.getInBoardPos(b.getCellPos({0, 9}), &pos));
}

TEST(BoardGrid, LayersHaveTheirZOrdersAndPiecesLiveInTheClip) {
    BoardFixture f({"* *", "* ."});
    Board& b = f.board();
    ASSERT_NE(b.rootNode, nullptr);
    // A layer's index in the array is also its z order. Index 8 has no layer and holds null, so a
    // loop over the layers must allow for that gap.
    int zs[] = {0, 1, 2, 3, 4, 5, 6, 7, 9, 10, 11};
    for (int z : zs) {
        engine::Node* layer = b.layers[z];
        ASSERT_NE(layer, nullptr) << "layer " << z;
        EXPECT_EQ(layer->getParent(), b.rootNode);
        EXPECT_EQ(layer->getLocalZOrder(), z);
    }
    EXPECT_EQ(b.layers[8], nullptr);
    EXPECT_EQ(b.pieceClip->getParent(), b.getLayer(BoardLayer::Pieces));
    EXPECT_EQ(f.at(0, 0)->getParent(), b.pieceClip);
    // The floor depends on the cell and not on the piece, so the empty cell gets a tile too.
    EXPECT_EQ(b.getLayer(BoardLayer::Tiles)->getChildrenCount(), 4u)
        << "one floor tile per playable cell";
    EXPECT_EQ(b.getLayer(BoardLayer::CellEffects)->getChildrenCount(), 4u);
}

// A missing neighbour is null, so code that walks the links must test each one before using it.
// The links end at the rows and columns of this level's own picture.
TEST(BoardGrid, NeighbourLinksStopAtTheEdgesOfTheBoardInUse) {
    BoardFixture f({"* * *", "* * *"});
    Cell* corner = f.cell(0, 0);
    EXPECT_EQ(corner->up, nullptr);
    EXPECT_EQ(corner->left, nullptr);
    EXPECT_EQ(corner->upLeft, nullptr);
    EXPECT_EQ(corner->right, f.cell(0, 1));
    EXPECT_EQ(corner->down, f.cell(1, 0));
    Cell* last = f.cell(1, 2);
    EXPECT_EQ(last->up, f.cell(0, 2));
    EXPECT_EQ(last->upLeft, f.cell(0, 1));
    EXPECT_EQ(last->upRight, nullptr) << "no neighbour beyond the last column in use";
    EXPECT_EQ(last->right, nullptr);
    EXPECT_EQ(last->down, nullptr) << "no neighbour below the last row in use";
}

TEST(BoardGrid, SourcesSitOnTopAndBelowOpenHoles) {
    BoardFixture f({"* _ * #", "* * * *", "* * * *"});
    Board& b = f.board();
    EXPECT_TRUE(f.cell(0, 0)->isSource);
    EXPECT_TRUE(f.cell(1, 1)->isSource) << "pieces fall in through an open hole";
    EXPECT_FALSE(f.cell(1, 3)->isSource) << "a closed hole with a playable cell beside it blocks";
    EXPECT_FALSE(f.cell(2, 0)->isSource);
    // The three are (0, 0), (1, 1) and (0, 2). The last column has none, so its cells depend on
    // pieces sliding in from the side.
    ASSERT_EQ(b.sources.count, 3);
    const CandySource* s = f.cell(1, 1)->source;
    ASSERT_NE(s, nullptr);
    // The source of (1, 1) spawns inside the open hole above it, not above the whole board.
    EXPECT_EQ(s->spawnPosition, b.getCellPos({0, 1})) << "new pieces appear one row above";
}

// A piece is worth thousands and its suffixes add to the lower digits: R is 5000 and R# is 5010.
// The number after @ is multiplied by 100000, so @320 is 32000000 + 57000. In the map value, a
// colon adds hundreds and ~ adds the number as it stands. A # that stands alone is a closed hole,
// not a suffix.
TEST(BoardGrid, FixtureReadsItsNotation) {
    struct Case {
        const char* token;
        int cell, map;
    } cases[] = {
        {".", 99000, 0},    {"#", 99002, 0},       {"_", 99001, 0},    {"R", 5000, 0},
        {"3", 3000, 0},     {"*", 0, 0},           {"Gf", 18000, 0},   {"*x", 24000, 0},
        {"Ms", 9000, 0},    {"Wt", 47000, 0},      {"Bb", 35000, 0},   {"H", 50000, 0},
        {"K3", 54000, 0},   {"@320", 32057000, 0}, {"R#", 5010, 0},    {".##", 99020, 0},
        {"B==", 3050, 0},   {".U", 99070, 0},      {"Y^", 4004, 0},    {"*$", 3, 0},
        {"R:2", 5000, 200}, {"#:3", 99002, 300},   {"G~12", 2000, 12},
    };
    for (const Case& c : cases) {
        // Both start at -1 because 0 is a real result, so a value the parser failed to set would
        // show up.
        int cell = -1, map = -1;
        ASSERT_TRUE(BoardFixture::parseToken(c.token, &cell, &map)) << c.token;
        EXPECT_EQ(cell, c.cell) << c.token;
        EXPECT_EQ(map, c.map) << c.token;
    }
    int cell, map;
    // An unknown letter and a rock number out of range must be refused, or a mistyped picture
    // would quietly build a different board.
    EXPECT_FALSE(BoardFixture::parseToken("Q", &cell, &map));
    EXPECT_FALSE(BoardFixture::parseToken("K6", &cell, &map));
}

TEST(BoardGrid, FloorBeltsAndExitMarkersFollowTheCells) {
    BoardFixture f({"*^ *~3 * *:1", "* *~3 # *:1", "*~1 *~1 *~1 *:1"},
                   BoardOptions().withBlock(1, 0));
    Board& b = f.board();
    const auto& tiles = b.getLayer(BoardLayer::Tiles)->getChildren();
    // Twelve cells less the hole give 11 tiles, added row by row: index 0 is (0, 0), index 1 is
    // (0, 1) and index 3 is the block cell (0, 3). Even and odd refer to row plus column.
    ASSERT_EQ(tiles.size(), 11u) << "no tile under the hole";
    EXPECT_EQ(tiles[0]->getOpacity(), 50) << "even cells are darker";
    EXPECT_EQ(tiles[1]->getOpacity(), 160);
    EXPECT_EQ(tiles[3]->getOpacity(), 5) << "block cells show the block's own background";
    // A plain tile is drawn 2 points wider than its cell and so overlaps its neighbours, while a
    // block tile keeps the exact cell width.
    EXPECT_NEAR(tiles[0]->getContentSize().width * tiles[0]->getScaleX(), b.cellSize.width + 2.0f,
                0.01f);
    EXPECT_NEAR(tiles[3]->getContentSize().width * tiles[3]->getScaleX(), b.cellSize.width, 0.01f);

    const auto& markers = b.getLayer(BoardLayer::Markers)->getChildren();
    ASSERT_EQ(markers.size(), 1u);
    EXPECT_FLOAT_EQ(markers[0]->getPositionY(),
                    b.getCellPos({0, 0}).y + 0.15f * b.cellSize.height - 20.0f);

    // Two belts: down column 1 (two tiles, closed into a ring) and along row 2.
    const auto& belts = b.getLayer(BoardLayer::Conveyers)->getChildren();
    // The column belt gives tiles 0 and 1 and the row belt tiles 2 to 4, so index 2 is the first
    // tile of the unturned belt.
    ASSERT_EQ(belts.size(), 5u);
    EXPECT_FLOAT_EQ(belts[0]->getRotation(), 90.0f)
        << "a downward belt is turned a quarter clockwise";
    EXPECT_FLOAT_EQ(belts[2]->getRotation(), 0.0f);
    EXPECT_FLOAT_EQ(belts[2]->getScaleX(), b.cellSize.width / 128.0f);
    // The links form a ring, so a piece that leaves the last cell comes back in at the first: (1,
    // 1) leads to (0, 1), and (2, 2) to (2, 0).
    EXPECT_EQ(f.cell(1, 1)->conveyerNext, pro::IntVec2(0, 1))
        << "the end of a belt feeds its start";
    EXPECT_EQ(f.cell(2, 2)->conveyerNext, pro::IntVec2(2, 0));
}
