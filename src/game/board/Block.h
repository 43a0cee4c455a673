// Block: a group of cells that moves together: a cloud the player drags, a block that
// moves by itself every turn, or a blackhole's block.
//
// The block owns the list of its cells (the cells themselves belong to the board). To
// move, it is packed: its cells' borders, fixed pieces and pieces move into the block's
// own three layers and the cells leave the board's grid; the block node is then moved or
// dragged, and unpacked with the grid delta of the move, which puts everything back
// into the board's layers at the new place. When two blocks exchange places both are
// packed first, so that every grid position again holds a cell afterwards.
#pragma once

#include "engine/core/Node.h"
#include "game/foundation/Enums.h"
#include "game/foundation/IntVec2.h"
#include "game/foundation/List.h"

class Board;
class Cell;
struct BlockInfo;

class Block : public engine::Node {
public:
    int number = 0;
    int next = 0;
    BlockType type = BlockType::Manual;
    bool isAllBlank = false;
    Board* board = nullptr;
    pro::List<Cell*> cells;
    int minRow = 0, minCol = 0, maxRow = 0, maxCol = 0;
    engine::Node* borderLayer = nullptr;
    engine::Node* fixedLayer = nullptr;
    engine::Node* pieceLayer = nullptr;

    static Block* create();
    // Collects the board's cells of this block number (row-major); a blackhole's cell
    // goes first.
    bool initWithInfo(const BlockInfo& info, Board* b);
    void recalcBoundary();
    bool containsCell(const pro::IntVec2& pos) const;
    // Takes the block's content off the grid into its own layers.
    void packForMove();
    // Puts the content back `delta` rows and columns away from where it was packed.
    void unpackAfterMove(pro::IntVec2 delta);
};
