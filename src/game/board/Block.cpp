/*
 * Groups the cells that share a block number and carries them across the board grid. Setup
 * collects the cells, settles the block's type and makes the block's own layers. A move is a pair
 * of calls: packing lifts art and pieces into those layers and empties the grid slots, unpacking
 * shifts everything by a row and column delta and fills the new slots. Between the two calls, the
 * cell list and each cell's savedPiece lead to the content.
 */
#include "game/board/Block.h"

#include <algorithm>

#include "engine/platform/Log.h"

#include "game/board/ArtLoader.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/level/CellInfo.h"
#include "game/level/Level.h"

Block* Block::create() {
    return engine::createAutoreleased<Block>();
}

bool Block::initWithInfo(const BlockInfo& info, Board* b) {
    number = info.number;
    next = info.next;
    // Only a block that starts as Manual can turn into a Blackhole block further down.
    type = next > 0 ? BlockType::Auto : BlockType::Manual;
    board = b;
    const int n = number;
    board->getCells([n](const Cell* c) { return c && c->blockNumber == n; }, cells);
    cells.sort(
        [](Cell* a, Cell* c) { return a->row > c->row || (a->row == c->row && a->col > c->col); });
    recalcBoundary();
    isAllBlank = true;
    for (Cell* c : cells) {
        if (!c->isBlank)
            isAllBlank = false;
    }
    borderLayer = engine::Node::create();
    fixedLayer = engine::Node::create();
    pieceLayer = engine::Node::create();
    addChild(borderLayer, 0);
    addChild(fixedLayer, 1);
    addChild(pieceLayer, 2);

    if (type == BlockType::Manual && board->level) {
        for (int i = 0; i < cells.count; ++i) {
            Cell* c = cells.items[i];
            const CellInfo& ci = board->level->cells[c->row][c->col];
            if (!c->isBlank && ci.pieceCode == kPieceCodeBlackhole) {
                type = BlockType::Blackhole;
                cells.removeAt(i);
                // Front insertion keeps the other cells in their order.
                cells.add(nullptr);
                // Copying runs from the tail so that no entry is overwritten before it is moved.
                // With H as the blackhole's cell, A B H D becomes A B D, then A B D null, A A B D
                // and at last H A B D.
                for (int k = cells.count - 1; k > 0; --k)
                    cells.items[k] = cells.items[k - 1];
                cells.items[0] = c;
                break;
            }
        }
    }
    return true;
}

// The row range comes from the first and last cell, so the list has to be in row order here.
// Columns need a scan: 3, 5 and 4 give minCol 3 and maxCol 5.
void Block::recalcBoundary() {
    if (cells.count == 0) {
        minRow = minCol = maxRow = maxCol = 0;
        return;
    }
    minRow = cells.items[0]->row;
    maxRow = cells.items[cells.count - 1]->row;
    minCol = Board::kMaxCols;
    maxCol = 0;
    for (Cell* c : cells) {
        minCol = std::min(minCol, c->col);
        maxCol = std::max(maxCol, c->col);
    }
}

bool Block::containsCell(const pro::IntVec2& pos) const {
    for (Cell* c : cells) {
        if (c->row == pos.row && c->col == pos.col)
            return true;
    }
    return false;
}

void Block::packForMove() {
    // The content keeps its local positions, so a block node still displaced by an earlier move
    // would show it shifted.
    setPosition(0.0f, 0.0f);
    for (Cell* c : cells) {
        if (c->blockBorder)
            reparentNode(c->blockBorder, borderLayer, c->blockBorder->getLocalZOrder());
        for (FixedCandySprite* f : c->layers)
            reparentNode(f, fixedLayer, f->getLocalZOrder());
        CandySprite* piece = c->getCandy();
        if (piece)
            reparentNode(piece, pieceLayer, piece->getLocalZOrder());
        board->cells[c->row][c->col] = nullptr;
        board->pieces[c->row][c->col] = nullptr;
        // The grid slot has just been cleared, and unpackAfterMove takes the piece from savedPiece
        // alone.
        c->savedPiece = piece;
    }
}

void Block::unpackAfterMove(pro::IntVec2 delta) {
    // Rows grow downwards but y grows upwards, hence the minus: a delta of 1 row and 2 columns
    // moves the art 2 cell widths right and 1 cell height down.
    const engine::Vec2 offset(delta.col * board->cellSize.width,
                              -delta.row * board->cellSize.height);
    for (Cell* c : cells) {
        if (c->blockBorder) {
            c->blockBorder->setPosition(c->blockBorder->getPosition() + offset);
            reparentNode(c->blockBorder, board->getLayer(BoardLayer::BlockBorders), 0);
        }
        for (FixedCandySprite* f : c->layers) {
            f->setPosition(f->getPosition() + offset);
            reparentNode(f, board->getLayer(BoardLayer::Fixed), 0);
        }
        if (CandySprite* piece = c->savedPiece) {
            piece->setPosition(piece->getPosition() + offset);
            piece->setScale(board->pieceScale);
            // Into the layer that holds the piece clip, not into the clip itself.
            reparentNode(piece, board->getLayer(BoardLayer::Pieces), 0);
        }
        c->row += delta.row;
        c->col += delta.col;
        if (c->row < 0 || c->row >= Board::kMaxRows || c->col < 0 || c->col >= Board::kMaxCols) {
            engine::logf(engine::LogLevel::Error, "Board",
                         "block %d moved a cell off the grid to (%d, %d)", number, c->row, c->col);
            c->savedPiece = nullptr;
            continue;
        }
        // Packing emptied the old slots beforehand, so the order of the cells does not matter:
        // when columns 3 and 4 move one to the right, the first cell cannot overwrite the second.
        board->cells[c->row][c->col] = c;
        board->pieces[c->row][c->col] = c->savedPiece;
        c->savedPiece = nullptr;
    }
    recalcBoundary();
}
