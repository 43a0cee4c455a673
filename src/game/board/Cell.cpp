/*
 * Routes explosions through a cell's stack of fixed pieces and on to its movable piece. The top
 * piece is asked whether this kind of hit reaches it, and it leaves the stack when its explode
 * returns true. Area hits enter at onSelfExplosion and continue into onCandyExplosion or
 * onGoldExplosion, while match hits spread through propagateToNeighbors. The movable piece is
 * found in the board's grid by row and col, so those must follow the cell when it moves.
 */
#include "game/board/Cell.h"

#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/CandySprites.h"
#include "game/level/CellInfo.h"

Cell::Cell(const CellInfo& info, Board* owner)
    : row(info.row),
      col(info.col),
      isBlank(info.isBlank),
      isOpen(info.isOpen),
      isButterflySpawn(info.isButterflySpawn),
      isButterflyExit(info.isButterflyExit),
      isSource(info.isSource),
      blockNumber(info.blockNumber),
      isPocketCell(info.layerCode == CellInfo::kLayerPocket ? 1 : 0),
      board(owner),
      conveyer(info.conveyer) {}

CandySprite* Cell::getCandy() const {
    // A default-constructed cell has no board and sits at -1, -1; this check keeps it from
    // indexing the grid.
    if (!board || row < 0 || col < 0 || row >= Board::kMaxRows || col >= Board::kMaxCols)
        return nullptr;
    return board->pieces[row][col];
}

bool Cell::isPocket() const {
    return layers.count > 0 && layers.items[0]->kind.type == CandyType::Pocket;
}

void Cell::popLayer() {
    if (layers.count > 0)
        layers.removeAt(layers.count - 1);
}

void Cell::resetNeighborCells() {
    up = left = down = right = upLeft = upRight = nullptr;
}

void Cell::resetForMove() {
    savedPiece = getCandy();
}

void Cell::onCandyExplosion(ExplosionReason r) {
    FixedCandySprite* top = topLayer();
    if (top && top->isExplodable() && !top->isExplodableOnlyBySpecials()) {
        if (top->explode(r, 0, nullptr))
            popLayer();
    }
    onGoldExplosion();
}

void Cell::onSelfExplosion(bool all) {
    FixedCandySprite* top = topLayer();
    if (top && top->isExplodable() && top->isExplodableOnlyBySpecials()) {
        if (top->explode(ExplosionReason::Special, 0, nullptr))
            popLayer();
    }
    // The top is read again, so when a wall has just been popped the piece beneath takes the same
    // hit; a wall that survived is passed over.
    if (all)
        onCandyExplosion(ExplosionReason::Special);
    else
        onGoldExplosion();
}

void Cell::onGoldExplosion() {
    FixedCandySprite* bottom = bottomLayer();
    // Gold is hit but not popped, whatever explode returns, because it stays in its cell.
    if (bottom && bottom->kind.type == CandyType::Gold)
        bottom->explode(ExplosionReason::Special, 0, nullptr);
}

void Cell::onNeighborCandyExplosion() {
    FixedCandySprite* top = topLayer();
    if (top && top->isExplodable() && top->isExplodableByNeighbor()) {
        if (top->explode(ExplosionReason::Neighbor, 0, nullptr))
            popLayer();
    }
    CandySprite* piece = getCandy();
    if (piece && !piece->isDying && piece->isExplodableByNeighbor())
        piece->explode(ExplosionReason::Neighbor, 500, nullptr);
}

void Cell::propagateToNeighbors() {
    for (Cell* n : {up, left, down, right}) {
        if (n)
            n->onNeighborCandyExplosion();
    }
}
