// Blocks: building from the level, the three border styles, packing for a move and
// unpacking with the grid consistent afterwards, and where a dragged block lands.
#include <gtest/gtest.h>

#include "game/board/Block.h"
#include "game/board/BlockBorder.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/board/CellBorder.h"
#include "support/BoardFixture.h"

namespace {

// Every grid position in use holds a cell that knows its position, and every piece
// sits in the cell that holds it.
void expectGridConsistent(const BoardFixture& f, const Board& b) {
    // ASSERT_NE returns from this helper alone, so after a missing cell the rest of the grid goes
    // unchecked while the calling test runs on with the failure recorded.
    for (int i = 0; i < b.rows; ++i) {
        for (int j = 0; j < b.cols; ++j) {
            const Cell* c = f.cell(i, j);
            ASSERT_NE(c, nullptr) << "no cell at " << i << "," << j;
            EXPECT_EQ(c->pos(), pro::IntVec2(i, j))
                << "the cell at " << i << "," << j << " thinks it is elsewhere";
            // A cell without a piece is accepted, as holes have none. Where there is one, both the
            // back pointer and the drawn position must agree with the grid, since a move has to
            // update them separately.
            if (const CandySprite* p = f.at(i, j)) {
                EXPECT_EQ(p->cell, c)
                    << "the piece at " << i << "," << j << " belongs to another cell";
                engine::Vec2 at = b.getCellPos({i, j});
                EXPECT_NEAR(p->getPositionX(), at.x, 1e-3)
                    << "the piece at " << i << "," << j << " is drawn elsewhere";
                EXPECT_NEAR(p->getPositionY(), at.y, 1e-3)
                    << "the piece at " << i << "," << j << " is drawn elsewhere";
            }
        }
    }
}

// Keeps the order of the parts, so the comparisons below fix the order of the layout as well as
// its choice of pictures.
std::vector<std::string> images(const std::vector<BlockBorder::Part>& parts) {
    std::vector<std::string> out;
    for (const auto& p : parts)
        out.push_back(p.image);
    return out;
}

}  // namespace

// In the picture ":n" puts a cell into block n and "#" makes it a hole. No cell names block 4, so
// of the three blocks asked for two are built.
TEST(Block, BuildsFromTheLevelsMapAndDropsBlocksWithoutCells) {
    BoardFixture f({"R:2 G:2 B", "Y:2 #:3 #:3"},
                   BoardOptions().withBlock(2, 0).withBlock(3, 0).withBlock(4, 1));
    Board& b = f.board();
    ASSERT_EQ(b.blocks.count, 2) << "block 4 has no cells and is dropped";
    Block* two = b.getBlock(2);
    ASSERT_NE(two, nullptr);
    EXPECT_EQ(b.getBlock(4), nullptr);
    EXPECT_EQ(two->type, BlockType::Manual);
    EXPECT_FALSE(two->isAllBlank);
    // Cells are listed row by row: (0, 0), (0, 1), (1, 0). Index 2 is therefore the first cell of
    // the second row.
    ASSERT_EQ(two->cells.count, 3);
    EXPECT_EQ(two->cells[0], f.cell(0, 0));
    EXPECT_EQ(two->cells[2], f.cell(1, 0));
    EXPECT_EQ(two->minRow, 0);
    EXPECT_EQ(two->maxRow, 1);
    EXPECT_EQ(two->minCol, 0);
    EXPECT_EQ(two->maxCol, 1);
    // The bounds span rows 0 to 1 and columns 0 to 1, which takes in (1, 1) too. That cell belongs
    // to block 3, so membership has to be decided by the cells and not by the bounds.
    EXPECT_TRUE(two->containsCell({0, 1}));
    EXPECT_FALSE(two->containsCell({1, 1}));
    EXPECT_EQ(two->getParent(), b.getLayer(BoardLayer::Blocks));
    EXPECT_TRUE(b.getBlock(3)->isAllBlank) << "a block of holes is a parking place";

    ASSERT_NE(f.cell(0, 0)->blockBorder, nullptr);
    auto* border = dynamic_cast<BlockBorder*>(f.cell(0, 0)->blockBorder);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->getType(), BlockType::Manual);
    f.step();
    EXPECT_EQ(border->getNumberOfRunningActions(), 1u) << "the cloud pulses once on screen";
    EXPECT_EQ(border->getParent(), b.getLayer(BoardLayer::BlockBorders));
    EXPECT_EQ(f.cell(1, 1)->blockBorder, nullptr) << "holes get no block border";
}

TEST(Block, AutomaticBlocksMoveByThemselvesAndBlackholesLeadWithTheirCell) {
    // The second argument of withBlock ends up in `next`: 3 makes block 1 automatic, while block 5
    // with 0 would be manual but for the blackhole among its cells.
    BoardFixture f({"*:1 *:5 *:5", "*:1 @:5 *:5"}, BoardOptions().withBlock(1, 3).withBlock(5, 0));
    EXPECT_EQ(f.board().getBlock(1)->type, BlockType::Auto);
    EXPECT_EQ(f.board().getBlock(1)->next, 3);
    Block* hole = f.board().getBlock(5);
    EXPECT_EQ(hole->type, BlockType::Blackhole);
    // Row by row the cells would be (0, 1), (0, 2), (1, 1), (1, 2). Moving the blackhole's cell to
    // the front gives (1, 1), (0, 1), (0, 2), (1, 2), so index 3 still holds the last one.
    ASSERT_EQ(hole->cells.count, 4);
    EXPECT_EQ(hole->cells[0], f.cell(1, 1)) << "not the top-left cell, but the blackhole's";
    EXPECT_EQ(hole->cells[1], f.cell(0, 1)) << "the others keep their order";
    EXPECT_EQ(hole->cells[3], f.cell(1, 2));
    EXPECT_EQ(hole->minRow, 0) << "the bounds were taken before the blackhole's cell moved up";
    EXPECT_EQ(hole->maxRow, 1);
}

TEST(Block, UnpackingOneRowLowerMovesCellsPiecesAndBounds) {
    BoardFixture f({"R:1 G:1 B", "Y M W", "B R G"}, BoardOptions().withBlock(1, 0));
    Board& b = f.board();
    Block* block = b.getBlock(1);
    // The pointers are taken before packing, because afterwards the grid gives null for the
    // block's positions.
    CandySprite* red = f.at(0, 0);
    CandySprite* green = f.at(0, 1);
    CandySprite* yellow = f.at(1, 0);
    CandySprite* magenta = f.at(1, 1);
    Cell* first = f.cell(0, 0);
    Cell* below = f.cell(1, 0);
    Cell* belowRight = f.cell(1, 1);

    // Lift the row below out of the way, as a block exchange would.
    block->packForMove();
    EXPECT_EQ(f.cell(0, 0), nullptr) << "packed cells leave the grid";
    EXPECT_EQ(f.at(0, 1), nullptr);
    // While packed, pieces and borders hang under the block's own layers and so travel with its
    // node. The cell keeps its piece in savedPiece, as the grid no longer holds it.
    EXPECT_EQ(red->getParent(), block->pieceLayer);
    EXPECT_EQ(first->blockBorder->getParent(), block->borderLayer);
    EXPECT_EQ(first->savedPiece, red);

    // The cells of row 1 belong to no block that could pack them, so the test clears their
    // positions by hand before the block lands there.
    b.cells[1][0] = nullptr;
    b.cells[1][1] = nullptr;
    b.pieces[1][0] = b.pieces[1][1] = nullptr;
    // The argument is a shift in rows and columns, not a target position: (0, 0) + (1, 0) puts the
    // first cell at (1, 0).
    block->unpackAfterMove({1, 0});
    b.cells[0][0] = below;
    b.cells[0][1] = belowRight;
    // The displaced cells stay in their columns, so the row is all that changes. Without this
    // pos() would disagree with the grid, and the pieces need their new drawn positions for the
    // same reason.
    below->row = belowRight->row = 0;
    b.pieces[0][0] = yellow;
    b.pieces[0][1] = magenta;
    yellow->setPosition(b.getCellPos({0, 0}));
    magenta->setPosition(b.getCellPos({0, 1}));
    // Neighbour links follow from the grid, so they are rebuilt once both rows are in place; the
    // check of `up` below depends on it.
    b.resetNeighborCells();

    EXPECT_EQ(first->pos(), pro::IntVec2(1, 0));
    EXPECT_EQ(f.at(1, 0), red);
    EXPECT_EQ(f.at(1, 1), green);
    EXPECT_EQ(red->getParent(), b.getLayer(BoardLayer::Pieces));
    EXPECT_EQ(first->blockBorder->getParent(), b.getLayer(BoardLayer::BlockBorders));
    EXPECT_EQ(first->blockBorder->getPosition(), b.getCellPos({1, 0}));
    EXPECT_EQ(first->savedPiece, nullptr);
    EXPECT_EQ(block->minRow, 1);
    EXPECT_EQ(block->maxRow, 1);
    EXPECT_EQ(f.cell(1, 0)->up, below);
    expectGridConsistent(f, b);
}

// Block 1 covers (0, 0), (0, 1), (1, 1) and block 2 the same shape two rows lower, so opposite
// shifts of two rows swap them exactly.
TEST(Block, TwoBlocksExchangePlacesAndTheGridStaysWhole) {
    BoardFixture f({"R##:1 G:1 B", "Y M:1 W", "#:2 #:2 G", "O #:2 B"},
                   BoardOptions().withBlock(1, 0).withBlock(2, 0));
    Board& b = f.board();
    Block* cloud = b.getBlock(1);
    Block* parking = b.getBlock(2);
    ASSERT_EQ(cloud->cells.count, parking->cells.count);
    CandySprite* magenta = f.at(1, 1);
    FixedCandySprite* crystal = f.cell(0, 0)->topLayer();
    ASSERT_NE(crystal, nullptr);
    ASSERT_EQ(crystal->kind.type, CandyType::Crystal2);

    // Both blocks are packed before either is unpacked, so each lands on positions the other has
    // already left.
    cloud->packForMove();
    parking->packForMove();
    pro::IntVec2 delta(2, 0);
    cloud->unpackAfterMove(delta);
    parking->unpackAfterMove({-2, 0});
    b.resetNeighborCells();

    expectGridConsistent(f, b);
    // The magenta gem goes from (1, 1) to (3, 1). In the same way the cloud's minRow becomes 0 + 2
    // = 2 and the parking place's maxRow 3 - 2 = 1.
    EXPECT_EQ(f.at(3, 1), magenta);
    EXPECT_TRUE(f.cell(0, 0)->isBlank) << "the parking holes are now on top";
    EXPECT_EQ(f.cell(2, 0)->topLayer(), crystal) << "the crystal travelled with its cell";
    EXPECT_NEAR(crystal->getPositionY(), b.getCellPos({2, 0}).y, 1e-3);
    EXPECT_EQ(crystal->getParent(), b.getLayer(BoardLayer::Fixed));
    EXPECT_EQ(cloud->minRow, 2);
    EXPECT_EQ(parking->maxRow, 1);
    EXPECT_EQ(f.cell(2, 1)->down, f.cell(3, 1));
}

TEST(Block, ADraggedBlockSnapsToItselfOrToAParkingPlaceOfItsSize) {
    BoardFixture f({"R:1 G . #:2", "Y:1 . . #:2", "B . #:3 ."},
                   BoardOptions().withBlock(1, 0).withBlock(2, 0).withBlock(3, 0));
    Board& b = f.board();
    Block* cloud = b.getBlock(1);
    engine::Vec2 offset;
    EXPECT_EQ(b.getAttachBlock(nullptr, offset), nullptr);

    // A block's position is its displacement from its own place, and the offset returned is the
    // shift still needed to snap: (10, -12) gives (-10, 12).
    cloud->setPosition(10.0f, -12.0f);
    EXPECT_EQ(b.getAttachBlock(cloud, offset), cloud) << "dropped near its own place";
    EXPECT_FLOAT_EQ(offset.x, -10.0f);
    EXPECT_FLOAT_EQ(offset.y, 12.0f);

    // Block 2 lies three columns to the right, so a drop 20 short of it leaves an offset of 20.
    cloud->setPosition(3 * b.cellSize.width - 20.0f, 0.0f);
    EXPECT_EQ(b.getAttachBlock(cloud, offset), b.getBlock(2))
        << "over the parking place of two cells";
    EXPECT_FLOAT_EQ(offset.x, 20.0f);

    // Rows count downwards while y grows upwards, hence the minus sign. The block's first cell
    // comes to rest exactly on block 3 at (2, 2), so distance cannot be the reason for the
    // refusal.
    cloud->setPosition(2 * b.cellSize.width, -2 * b.cellSize.height);
    EXPECT_EQ(b.getAttachBlock(cloud, offset), nullptr) << "block 3 has one cell, not two";
    // Halfway between its own place and block 2, the cloud is one and a half cells from each.
    cloud->setPosition(1.5f * b.cellSize.width, 0.0f);
    EXPECT_EQ(b.getAttachBlock(cloud, offset), nullptr) << "more than half a cell from anywhere";
}

// The number passed to layout is a mask of the sides on the outline: 1 top, 2 left, 4 bottom, 8
// right, so 15 means all four. The four flags tell which diagonal neighbours are present.
TEST(Block, BordersTakeTheStyleOfTheirBlock) {
    // A lone automatic cell: every side on the outline.
    std::vector<BlockBorder::Part> lone =
        BlockBorder::layout(BlockType::Auto, 15, false, false, false, false);
    EXPECT_EQ(images(lone),
              (std::vector<std::string>{"autob_center.png", "autob_right.png", "autob_lb.png",
                                        "autob_lb.png", "autob_right.png", "autob_lb.png",
                                        "autob_lb.png", "autob_right.png", "autob_right.png"}));
    // One corner picture serves all four corners by rotation; turned by 180 degrees it fits the
    // upper right.
    EXPECT_EQ(lone[3].position, engine::Vec2(96, 96));
    EXPECT_FLOAT_EQ(lone[3].rotation, 180.0f);

    // An inner cell with no outline and no diagonal neighbours gets the concave corners.
    std::vector<BlockBorder::Part> inner =
        BlockBorder::layout(BlockType::Auto, 0, false, false, false, false);
    EXPECT_EQ(images(inner), (std::vector<std::string>{
                                 "autob_center.png", "autob_center.png", "autob_lt_concave.png",
                                 "autob_lt_concave.png", "autob_lt_concave.png",
                                 "autob_lt_concave.png", "autob_center.png"}));
    std::vector<BlockBorder::Part> filled =
        BlockBorder::layout(BlockType::Auto, 0, true, true, true, true);
    EXPECT_EQ(filled.size(), 4u) << "with all diagonal neighbours only the centres remain";

    // With top and left on the outline, the open corner at the lower right has no diagonal
    // neighbour and gets the inverted corner piece.
    std::vector<BlockBorder::Part> hole =
        BlockBorder::layout(BlockType::Blackhole, 1 | 2, false, false, false, false);
    EXPECT_EQ(images(hole),
              (std::vector<std::string>{"blackhole_edge_top.png", "blackhole_edge_left.png",
                                        "blackhole_edge_bottomright_inverted.png"}));
    EXPECT_EQ(hole[0].scale, engine::Vec2(4, 1));
    EXPECT_TRUE(BlockBorder::layout(BlockType::Manual, 15, false, false, false, false).empty())
        << "a cloud is drawn from its layout";

    // Block 4 is given as the next block but has no cells here; block 1 is automatic all the same.
    BoardFixture f({"*:1 *:1", "*:1 *:1"}, BoardOptions().withBlock(1, 4).withBlock(4, 0));
    auto* border = dynamic_cast<BlockBorder*>(f.cell(0, 0)->blockBorder);
    ASSERT_NE(border, nullptr);
    EXPECT_EQ(border->getType(), BlockType::Auto);
    // At this scale 256 units of the layout span 1.11 cell widths, so borders of adjoining cells
    // overlap a little.
    EXPECT_FLOAT_EQ(border->getScaleX(), f.board().cellSize.width / 256.0f * 1.11f);
}

TEST(CellBorder, EdgesRunOnIntoTheNeighboursOutline) {
    // Top and left sides; the right neighbour continues the top edge, the lower one does
    // not continue the left edge.
    auto parts = CellBorder::layout(1 | 2, true, 1, 4);
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].image, "images/board/board_edge_top.png");
    EXPECT_EQ(parts[0].position, engine::Vec2(0, 68));
    EXPECT_EQ(parts[0].scale, engine::Vec2(3, 1));
    EXPECT_EQ(parts[1].position, engine::Vec2(68, 68));
    EXPECT_EQ(parts[2].image, "images/board/board_edge_left.png");
    EXPECT_EQ(parts[2].scale, engine::Vec2(1, 3));
    EXPECT_EQ(parts[3].image, "images/board/board_edge_topleft.png");
    EXPECT_EQ(parts[3].position, engine::Vec2(-60, 60));

    // The inner style sits 8 units closer to the centre, at 60 instead of 68 for edges and 52
    // instead of 60 for corners. The mask 8 below continues the right edge, and 0 on the right
    // leaves the bottom edge as it is.
    auto innerStyle = CellBorder::layout(4 | 8, false, 0, 8);
    ASSERT_EQ(innerStyle.size(), 4u);
    EXPECT_EQ(innerStyle[0].position, engine::Vec2(0, -60));
    EXPECT_EQ(innerStyle[0].scale, engine::Vec2(2.5f, 1));
    EXPECT_EQ(innerStyle[2].position, engine::Vec2(60, -60)) << "the right edge runs on downwards";
    EXPECT_EQ(innerStyle[3].image, "images/board/board_edge_bottomright.png");
    EXPECT_EQ(innerStyle[3].position, engine::Vec2(52, -52));
    EXPECT_TRUE(CellBorder::layout(0, true, 15, 15).empty());
}

TEST(CellBorder, TheBoardDrawsItsOutlineAndBlockOutlinesButNoneInsideBlackholeBlocks) {
    BoardFixture f({"* *", "* *"});
    // The first child is the outer border of cell (0, 0), so this check relies on the order in
    // which the board adds its borders.
    auto* corner =
        dynamic_cast<CellBorder*>(f.board().getLayer(BoardLayer::CellBorders)->getChildren()[0]);
    ASSERT_NE(corner, nullptr);
    EXPECT_EQ(corner->getParts().size(), 5u)
        << "top-left cell: top and left edges, each running on, and a corner";
    EXPECT_EQ(corner->getPosition(), f.board().getCellPos({0, 0}));
    EXPECT_EQ(f.board().getLayer(BoardLayer::CellBorders)->getChildrenCount(), 8u)
        << "outer and inner per cell";

    // Four cells with two borders each would give 8; the two cells of the blackhole block lose
    // their inner one, which leaves 6.
    BoardFixture g({"@:1 *:1", "* *"}, BoardOptions().withBlock(1, 0));
    EXPECT_EQ(g.board().getLayer(BoardLayer::CellBorders)->getChildrenCount(), 6u)
        << "the blackhole block's cells have no inner outline";
}
