/*
 * Takes the next kind from the level, gets a piece for it from the pool and puts it on the board
 * above the source cell. initWithCell must run first, and resetPos again whenever the cell's row
 * or column changes.
 */
#include "game/board/CandySource.h"

#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "game/level/Level.h"

void CandySource::initWithCell(Cell* c, Board* b, Level* l) {
    cell = c;
    board = b;
    level = l;
    pool = SpawnManager::getInstance();
    resetPos();
}

void CandySource::resetPos() {
    // For row 0 the offset becomes +1 cell height, so the piece starts just above origin.y.
    spawnPosition = engine::Vec2(board->origin.x + cell->col * board->cellSize.width,
                                 board->origin.y - (cell->row - 1) * board->cellSize.height);
}

CandySprite* CandySource::spawnNewCandy() {
    CandyKind kind = level->generateNewCandy(false, CandyColor::None, CandyColor::None);
    if (kind.type == CandyType::None)
        return nullptr;
    CandySprite* piece = pool->spawnCandySprite(kind, 0, board);
    if (!piece)
        return nullptr;
    piece->setPosition(spawnPosition);
    piece->setScale(board->pieceScale);
    board->addChildCandy(piece);
    return piece;
}

CandySprite* CandySource::reserveCandy() {
    CandySprite* piece = spawnNewCandy();
    // A failed spawn is not remembered, so this adds no null to reserved.
    if (piece)
        reserved.add(piece);
    return piece;
}
