/*
 * Builds small boards with LevelBuilder and checks what Level derives from their raw numbers: gem
 * sources, butterfly rows, belt rings and outline masks. Tests draw the board, add tiles or block
 * numbers, and call build(), which writes JSON and loads it through Level::init. The derived
 * fields of the cells are then compared with hand-worked results. The two helpers turn sources and
 * belt paths into plain values, so a whole board or path compares at once.
 */
#include <gtest/gtest.h>

#include "LevelBuilder.h"
#include "game/foundation/Direction.h"
#include "game/level/Level.h"

using pro::IntVec2;

namespace {

// Covers just the rows and columns in use, so the result has the shape of the picture passed to
// the builder and can be compared with it line by line.
std::vector<std::string> sourceMap(const Level& l) {
    std::vector<std::string> rows;
    for (int i = 0; i < l.rows; ++i) {
        std::string r;
        for (int j = 0; j < l.cols; ++j)
            r += l.cells[i][j].isSource ? 'S' : '.';
        rows.push_back(r);
    }
    return rows;
}

// The index must be below conveyerPaths.count, which is why callers assert the count first.
std::vector<IntVec2> pathOf(const Level& l, int k) {
    const Level::ConveyerPath& p = l.conveyerPaths[k];
    return std::vector<IntVec2>(p.begin(), p.end());
}

}  // namespace

TEST(LevelConstruct, SpawnersSitUnderOpenHolesUpToTheTop) {
    // Column 0: four open holes above row 4; column 1 the same with a closed hole among
    // them; column 2 plain cells.
    LevelBuilder b;
    b.picture({"oo.", "oo.", "ox.", "oo.", "...", "..."});
    auto level = b.build();
    ASSERT_TRUE(level);
    EXPECT_EQ(sourceMap(*level),
              (std::vector<std::string>{"..S", "...", "...", "...", "S..", "..."}));
    // These holes were drawn open, so a false isOpen here was set while the level was constructed,
    // once (4, 0) became a source.
    for (int i = 0; i < 4; ++i) {
        EXPECT_FALSE(level->cells[i][0].isOpen) << "hole " << i << " above a spawner closes";
    }
    // The closed hole at (2, 1) breaks the run of open holes to the top, so (4, 1) is no source
    // and (3, 1) keeps its flag.
    EXPECT_TRUE(level->cells[3][1].isOpen) << "holes above a cell that is no spawner stay open";
}

TEST(LevelConstruct, SpawnersUnderClosedHolesAndBlockTops) {
    // An empty blocks picture has no rows to walk, so blocks() leaves the map at zero. The sources
    // use the notation of sourceMap().
    struct Case {
        const char* name;
        std::vector<std::string> cells, blocks, sources;
    };
    // In the second case the hole above (2, 1) has the playable cell (1, 2) beside it, so only (2,
    // 0) is fed. In the last case (2, 1) is a source because block 2 begins there, while (2, 2),
    // outside a block, gets nothing from block 1 above it.
    const Case cases[] = {
        {"a row of closed holes feeds every cell below it",
         {"...", "xxx", "..."},
         {},
         {"SSS", "...", "SSS"}},
        {"a playable cell beside the hole above stops the feed",
         {"...", "xx.", "..."},
         {},
         {"SSS", "...", "S.."}},
        {"a block cell beside the hole above stops the feed",
         {"...", "xxx", "..."},
         {"...", "..1", "..."},
         {"SSS", "...", "S.."}},
        {"the top of a block under other cells spawns",
         {"...", "...", "..."},
         {"...", ".11", ".2."},
         {"SSS", ".SS", ".S."}},
    };
    for (const Case& c : cases) {
        LevelBuilder b;
        b.picture(c.cells).blocks(c.blocks);
        auto level = b.build();
        ASSERT_TRUE(level);
        EXPECT_EQ(sourceMap(*level), c.sources) << c.name;
    }
}

TEST(LevelConstruct, ButterflyLevelsSpawnAtTheBottomAndExitAtTheTop) {
    LevelBuilder b;
    // The bottom row mixes a drawn spawn, a plain cell and a drawn exit, so the generated spawn
    // row is checked over each kind.
    b.picture({"...", ".x.", "...", "s.e"});
    b.generateButterflies = true;
    auto level = b.build();
    ASSERT_TRUE(level);
    for (int j = 0; j < 3; ++j) {
        EXPECT_TRUE(level->cells[0][j].isButterflyExit) << "top row, column " << j;
        EXPECT_TRUE(level->cells[3][j].isButterflySpawn) << "bottom row, column " << j;
        EXPECT_FALSE(level->cells[1][j].isButterflySpawn || level->cells[2][j].isButterflyExit);
    }
    EXPECT_TRUE(level->cells[3][2].isButterflyExit) << "an exit cell of the pack stays one";
    EXPECT_FALSE(level->cells[1][1].isButterflyExit) << "holes get no butterfly rows";

    // The single row is both top and bottom; the exit role wins.
    LevelBuilder flat;
    flat.picture({"..."});
    flat.generateButterflies = true;
    auto one = flat.build();
    EXPECT_TRUE(one->cells[0][1].isButterflyExit);
    EXPECT_FALSE(one->cells[0][1].isButterflySpawn) << "a one-row level has no spawn row";

    // With generateButterflies unset the key is not written, and only the drawn spawn and exit
    // count.
    LevelBuilder plain;
    plain.picture({"...", "s.e"});
    auto quiet = plain.build();
    EXPECT_FALSE(quiet->cells[0][0].isButterflyExit);
    EXPECT_TRUE(quiet->cells[1][0].isButterflySpawn);
    EXPECT_TRUE(quiet->cells[1][2].isButterflyExit);
}

TEST(LevelConstruct, StraightBeltClosesIntoARingAtItsEnd) {
    LevelBuilder b;
    b.picture({".....", "....."});
    // Tile type 1 leads right, so (1, 3) points at (1, 4), which has no tile. The ring therefore
    // closes to (1, 1).
    b.conveyer(1, 1, 1).conveyer(1, 2, 1).conveyer(1, 3, 1);
    auto level = b.build();
    ASSERT_TRUE(level);
    // Points at row 1, so the index below is the column.
    const CellInfo* c = level->cells[1];
    EXPECT_EQ(c[1].conveyerNext, IntVec2(1, 2));
    EXPECT_EQ(c[2].conveyerNext, IntVec2(1, 3));
    EXPECT_EQ(c[3].conveyerNext, IntVec2(1, 1)) << "the last tile leads back to the first";
    EXPECT_EQ(c[1].conveyerPrev, IntVec2(1, 3));
    EXPECT_EQ(c[2].conveyerPrev, IntVec2(1, 1));
    ASSERT_EQ(level->conveyerPaths.count, 1);
    EXPECT_EQ(pathOf(*level, 0), (std::vector<IntVec2>{{1, 1}, {1, 2}, {1, 3}}));
}

TEST(LevelConstruct, LoneTilesLoseTheirConveyer) {
    LevelBuilder b;
    b.picture({"...o", "...."});
    b.conveyer(0, 0, 4);                    // points off the board
    b.conveyer(1, 1, 3);                    // points at a cell without a tile
    b.conveyer(0, 3, 1);                    // a tile on a hole is no belt
    b.conveyer(1, 3, 13);                   // no such tile
    b.conveyer(0, 2, 1).conveyer(1, 2, 3);  // neither takes from the other
    auto level = b.build();
    ASSERT_TRUE(level);
    // The tile on the hole at (0, 3) is not in this list; the path count below covers it, since a
    // lone tile must not make a path of its own.
    for (IntVec2 p : {IntVec2(0, 0), IntVec2(1, 1), IntVec2(1, 3), IntVec2(0, 2), IntVec2(1, 2)}) {
        EXPECT_EQ(level->cellAt(p).conveyer, ConveyerType::None)
            << "tile at (" << p.row << ", " << p.col << ") is alone";
        EXPECT_EQ(level->cellAt(p).conveyerNext, IntVec2::MINUS_ONE);
    }
    EXPECT_EQ(level->conveyerPaths.count, 0);
}

TEST(LevelConstruct, CornerRingsAndBeltsAtTheEdgeFormOnePathEach) {
    LevelBuilder b;
    b.picture({"......", "......", "......", "......"});
    // A clockwise 2 x 2 ring at the top left.
    b.conveyer(0, 0, 12).conveyer(0, 1, 9).conveyer(1, 1, 10).conveyer(1, 0, 11);
    // A counter-clockwise 2 x 2 ring at the top right.
    b.conveyer(0, 4, 8).conveyer(1, 4, 7).conveyer(1, 5, 6).conveyer(0, 5, 5);
    // An L-shaped belt: right along row 3, then up column 5 off the board's edge.
    b.conveyer(3, 2, 1).conveyer(3, 3, 1).conveyer(3, 4, 1).conveyer(3, 5, 6).conveyer(2, 5, 4);
    auto level = b.build();
    ASSERT_TRUE(level);
    // Paths are numbered by their first tile met row by row: (0, 0), then (0, 4), then (2, 5). The
    // tile at (2, 5) lies right under (1, 5), but that ring tile takes from (1, 4), so the belt
    // closes on itself.
    ASSERT_EQ(level->conveyerPaths.count, 3);
    EXPECT_EQ(pathOf(*level, 0), (std::vector<IntVec2>{{0, 0}, {0, 1}, {1, 1}, {1, 0}}));
    EXPECT_EQ(pathOf(*level, 1), (std::vector<IntVec2>{{0, 4}, {1, 4}, {1, 5}, {0, 5}}));
    EXPECT_EQ(pathOf(*level, 2), (std::vector<IntVec2>{{2, 5}, {3, 2}, {3, 3}, {3, 4}, {3, 5}}))
        << "a belt's path starts at the first of its tiles met row by row";
    EXPECT_EQ(level->cells[2][5].conveyerNext, IntVec2(3, 2))
        << "the belt's end leads to its start";
    EXPECT_EQ(level->cells[3][2].conveyerPrev, IntVec2(2, 5));

    // The caller owns the returned list, hence the unique_ptr.
    std::unique_ptr<Level::ConveyerPaths> copy(level->getConveyerList());
    ASSERT_EQ(copy->count, 3);
    EXPECT_NE(copy->items[0].items, level->conveyerPaths.items[0].items) << "a deep copy";
    EXPECT_EQ(copy->items[2].count, 5);
    EXPECT_EQ(copy->items[2].items[4], IntVec2(3, 5));
}

TEST(LevelConstruct, OutlineMasksOfHolesBlocksAndBoard) {
    // Row 0: two plain cells and a hole; row 1: two cells of block 1 and a plain cell;
    // row 2: a hole inside block 1 and two plain cells.
    LevelBuilder b;
    b.picture({"..o", "...", "o.."}).blocks({"...", "11.", "1.."});
    auto level = b.build();
    ASSERT_TRUE(level);
    // The direction values are combined as bits, so one mask can hold several sides.
    const int U = toInt(Direction::Up), L = toInt(Direction::Left), D = toInt(Direction::Down),
              R = toInt(Direction::Right);
    struct Case {
        int row, col, board, block, inner;
    };
    // For (1, 0) the board mask has only the left edge. Its block mask leaves out Down because (2,
    // 0) belongs to the same block, but the inner mask includes Down because that cell is a hole.
    const Case cases[] = {
        {0, 0, U | L | D, 0, 0},     {0, 1, U | D | R, 0, 0},
        {0, 2, 0, L | D, 0},  // a hole outside blocks outlines the surface next to it
        {1, 0, L, U | L, U | L | D}, {1, 1, 0, U | D | R, U | D | R},
        {1, 2, U | L | R, 0, 0},     {2, 0, L | D, L | D | R, 0},  // a hole of a block
        {2, 1, U | L | D, 0, 0},     {2, 2, D | R, 0, 0},
    };
    for (const Case& c : cases) {
        const CellInfo& cell = level->cells[c.row][c.col];
        EXPECT_EQ(cell.boardOutline, c.board)
            << "board outline of (" << c.row << ", " << c.col << ")";
        EXPECT_EQ(cell.blockOutline, c.block)
            << "block outline of (" << c.row << ", " << c.col << ")";
        EXPECT_EQ(cell.blockInnerOutline, c.inner)
            << "inner block outline of (" << c.row << ", " << c.col << ")";
    }
}
