// Gravity and refill as a plan: where every piece falls and which sources send new pieces.
//
// The plan is made in one pass on a map of the board (DropBoard) and changes nothing
// itself; the caller moves the pieces. Sweeps run from the bottom row up, left to right,
// over the empty cells: straight falls until nothing changes, then diagonal slides until
// nothing changes, then straight falls again. A straight query walks up the column through
// empty cells and open holes to the first piece or active source; a diagonal query tries
// the straight query first, then the cell above, the upper left and the upper right, each
// recursively, so at every height the upper left is tried before the upper right. A piece
// taken further in a later sweep puts its new steps in front of its old ones. A new piece
// waits one step for each piece its source already gave in this drop, so a column refills
// as a column.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "game/foundation/IntVec2.h"
#include "game/rules/FallPath.h"
#include "game/rules/Grid.h"

namespace rules {

// What a cell is to gravity at the start of a drop.
enum class DropCell : std::int8_t {
    Piece = 1,      // a movable piece, which may fall
    Empty = 0,      // playable and empty: wants a piece
    OpenHole = -1,  // pieces fall through it
    Blocked = -2,   // a closed hole, a pocket cell, a piece that cannot move, off the board
};

struct DropBoard {
    int rows = 0;
    int cols = 0;
    DropCell cells[kMaxRows][kMaxCols];
    bool activeSource[kMaxRows][kMaxCols] = {};  // a spawner that sends pieces in this drop

    DropBoard();
    DropCell at(int row, int col) const;
};

// The piece that ends a drop in a cell: one that stood in `from`, or the `spawn`-th new
// piece of the drop (counted in the order the sources were asked).
struct PlannedFall {
    pro::IntVec2 to;
    pro::IntVec2 from;  // (-1, -1) for a new piece
    int spawn = -1;     // -1 for a piece already on the board
    FallPath path;

    bool isNew() const { return spawn >= 0; }
};

struct DropPlan {
    // Every piece that moves, in the order moves start: the bottom row first, each row left
    // to right.
    std::vector<PlannedFall> falls;
    // The cells whose piece left and that nothing fills (`emptied`), and the map at the end.
    std::vector<pro::IntVec2> emptied;
    DropCell map[kMaxRows][kMaxCols] = {};
    int spawns = 0;  // new pieces the sources gave
};

// The cells as the sources see them: whether a cell is there at all, a hole (blank; open or
// closed), its block, and whether it holds a source.
struct SourceBoard {
    struct Cell {
        bool exists = false;
        bool blank = false;
        bool open = false;
        int block = 0;  // 0: no block
        bool source = false;
    };
    int cols = 0;
    Cell cells[kMaxRows][kMaxCols];
};

// Which sources send pieces in this drop (true in `active`; false for every other cell). A
// source is active when every cell above it in its column is a hole, open or closed, up to
// row 0 (a source in row 0 always is); or, outside any block and below row 0, when the cell
// above is a closed hole outside any block and each cell diagonally above is off the
// columns in use, missing, or a hole outside any block.
void findActiveSources(const SourceBoard& board, bool (&active)[kMaxRows][kMaxCols]);

// Asks the source in `cell` for a new piece, at the moment the plan needs it; true when one
// came (with no colour to draw, none does and the cell stays empty).
using SourceDraw = std::function<bool(pro::IntVec2 cell)>;

DropPlan planDrop(const DropBoard& board, const SourceDraw& draw);

}  // namespace rules
