// Cell: one position of the board's fixed 9 × 11 grid.
//
// A cell knows what the level says about its position (hole or playable, spawner,
// butterfly start or exit, block, conveyer), holds the stack of fixed pieces laid on it
// (crystals, walls, gold, pocket; bottom first, not owned) and links to its neighbours.
// Its movable piece lives in the board's piece grid (getCandy). The board owns all 99
// cells; a block carries its cells to other positions, which changes row and col.
//
// A cell passes explosions on: its own piece exploding hits the top of the stack unless
// that piece only yields to area explosions (walls); an area explosion of the cell hits
// those too, and a match can spill over to the four neighbours.
#pragma once

#include "game/foundation/Conveyer.h"
#include "game/foundation/Enums.h"
#include "game/foundation/IntVec2.h"
#include "game/foundation/List.h"

namespace engine {
class Node;
}
class Board;
class CandySource;
class CandySprite;
class FixedCandySprite;
struct CellInfo;

class Cell {
public:
    int row = -1;
    int col = -1;
    bool isBlank = true;
    bool isOpen = true;
    bool isButterflySpawn = false;
    bool isButterflyExit = false;
    bool isSource = false;
    int blockNumber = 0;
    int isPocketCell = 0;  // 1 when the level lays a pocket here
    pro::List<FixedCandySprite*> layers;
    Board* board = nullptr;
    engine::Node* blockBorder = nullptr;
    Cell* up = nullptr;
    Cell* left = nullptr;
    Cell* down = nullptr;
    Cell* right = nullptr;
    Cell* upLeft = nullptr;
    Cell* upRight = nullptr;
    ConveyerType conveyer = ConveyerType::None;
    pro::IntVec2 conveyerNext = pro::IntVec2::MINUS_ONE;
    CandySource* source = nullptr;
    CandySprite* savedPiece = nullptr;

    Cell() = default;
    // A cell copied from the level's record of its position.
    Cell(const CellInfo& info, Board* owner);
    virtual ~Cell() = default;
    Cell(const Cell&) = delete;
    Cell& operator=(const Cell&) = delete;

    pro::IntVec2 pos() const { return {row, col}; }
    // The movable piece in this cell, or null.
    CandySprite* getCandy() const;
    // Whether the bottom of the stack is a pocket.
    bool isPocket() const;
    FixedCandySprite* topLayer() const {
        return layers.count ? layers.items[layers.count - 1] : nullptr;
    }
    FixedCandySprite* bottomLayer() const { return layers.count ? layers.items[0] : nullptr; }
    void popLayer();

    void resetNeighborCells();
    // Notes the current piece before gravity plans.
    void resetForMove();

    // The cell's own piece exploded for reason r: the top layer takes the hit unless it
    // yields only to area explosions; then gold at the bottom is hit.
    void onCandyExplosion(ExplosionReason r);
    // The cell itself is hit by an area: first a layer that yields only to areas, then
    // (all) the next layer as well, or only gold.
    void onSelfExplosion(bool all);
    // Gold at the bottom of the stack takes a hit (it counts its hits itself).
    void onGoldExplosion();
    // A neighbour exploded in a match.
    void onNeighborCandyExplosion();
    // onNeighborCandyExplosion on up, left, down and right.
    void propagateToNeighbors();
};
