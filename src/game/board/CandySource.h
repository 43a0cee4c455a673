// CandySource: the spawner of one source cell, where new pieces enter the board.
//
// New pieces appear one row above the cell (spawnPosition) and fall in; the pieces
// spawned during one drop are kept in order in `reserved`, so that each later one waits
// one step longer and they enter as a column. Owned by the board, one per source cell;
// an inactive source (something playable above it after a block moved) spawns nothing
// because gravity asks only active ones.
#pragma once

#include "engine/core/Types.h"
#include "game/foundation/List.h"

class Board;
class Cell;
class CandySprite;
class Level;
class SpawnManager;

class CandySource {
public:
    Board* board = nullptr;
    Cell* cell = nullptr;
    Level* level = nullptr;
    SpawnManager* pool = nullptr;
    engine::Vec2 spawnPosition;
    pro::List<CandySprite*> reserved{32};

    void initWithCell(Cell* c, Board* b, Level* l);
    // Recomputes spawnPosition from the cell's current row and column.
    void resetPos();
    // Forgets the pieces of the last drop.
    void resetForMove() { reserved.removeAll(); }
    // A new piece of the level's next kind at spawnPosition in the board's piece clip,
    // or null when the level gives no kind (no colours).
    CandySprite* spawnNewCandy();
    // spawnNewCandy, remembering the piece in `reserved`.
    CandySprite* reserveCandy();
};
