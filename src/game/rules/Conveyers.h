// Conveyers: at the world step every chain of belts whose pieces can all ride moves each of
// its pieces one tile along.
//
// A chain rides only when each of its cells is on the board, none is a pocket cell and no
// piece on it refuses to ride (a piece that cannot move, say). Then, in the chain's order,
// each piece on it goes to its tile's next cell; a move between cells that are not
// neighbours wraps (off the end of one tile and in at the start of the other). All pieces
// of a chain leave their tiles before any lands, so each lands on an empty one.
#pragma once

#include <vector>

#include "game/foundation/IntVec2.h"
#include "game/rules/Areas.h"
#include "game/rules/Grid.h"

namespace rules {

struct ConveyerBoard {
    struct Cell {
        bool exists = false;
        bool pocket = false;        // a pocket cell: its chain does not ride
        bool piece = false;         // a piece lies on it
        bool rides = true;          // the piece may ride (meaningless without one)
        pro::IntVec2 next{-1, -1};  // where the belt takes it
    };
    GridSize grid;  // the rows and columns in use
    Cell cells[kMaxRows][kMaxCols];

    const Cell* at(const pro::IntVec2& p) const {
        return p.row >= 0 && p.row < kMaxRows && p.col >= 0 && p.col < kMaxCols &&
                       cells[p.row][p.col].exists
                   ? &cells[p.row][p.col]
                   : nullptr;
    }
};

struct ConveyerMove {
    pro::IntVec2 from;
    pro::IntVec2 to;
    bool wraps = false;  // from and to are not neighbours: the end of the belt's loop
};

// The moves of this world step, chain by chain, each chain in its own order.
std::vector<ConveyerMove> planConveyers(const ConveyerBoard& board,
                                        const std::vector<std::vector<pro::IntVec2>>& chains);

}  // namespace rules
