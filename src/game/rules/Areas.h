// Areas: the cells an explosion reaches, in the order the rules visit them.
//
// The order is part of the rule: pieces are hit, claimed and counted in it. A row goes out
// from its centre one step at a time, left before right; a column the same way, up before
// down; a flame gem's 3 × 3 ring is left, right, above, below, then the corners (upper left,
// upper right, lower left, lower right); two neighbouring flame gems reach the 16 cells
// around the pair: the three cells touching the first gem (the upper or left one), the three
// touching the second, then the first's five cells a step further out and the second's five
// (the table in Areas.cpp). Each function calls `visit(row, col)` for each cell of the area
// that lies on the grid in use, and only for those.
#pragma once

#include <algorithm>

#include "game/foundation/IntVec2.h"

namespace rules {

struct GridSize {
    int rows = 0;
    int cols = 0;
    bool contains(int row, int col) const {
        return row >= 0 && row < rows && col >= 0 && col < cols;
    }
};

// The row through (row, col), the centre first when `includeCentre`.
template <class Visit>
void visitRow(const GridSize& grid, int row, int col, bool includeCentre, Visit visit) {
    if (row < 0 || row >= grid.rows)
        return;
    auto at = [&](int c) {
        if (grid.contains(row, c))
            visit(row, c);
    };
    if (includeCentre)
        at(col);
    const int reach = std::max(col, grid.cols - col - 1);
    for (int d = 1; d <= reach; ++d) {
        at(col - d);
        at(col + d);
    }
}

// The column through (row, col), the centre first when `includeCentre`.
template <class Visit>
void visitColumn(const GridSize& grid, int row, int col, bool includeCentre, Visit visit) {
    if (col < 0 || col >= grid.cols)
        return;
    auto at = [&](int r) {
        if (grid.contains(r, col))
            visit(r, col);
    };
    if (includeCentre)
        at(row);
    const int reach = std::max(row, grid.rows - row - 1);
    for (int d = 1; d <= reach; ++d) {
        at(row - d);
        at(row + d);
    }
}

// The ring of a flame gem at (row, col) as offsets: left, right, above, below, the corners.
inline constexpr int kFlameRing[8][2] = {{0, -1},  {0, 1},  {-1, 0}, {1, 0},
                                         {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};

// The 3 × 3 around a flame gem, the centre first when `includeCentre`.
template <class Visit>
void visitFlame(const GridSize& grid, int row, int col, bool includeCentre, Visit visit) {
    if (includeCentre && grid.contains(row, col))
        visit(row, col);
    for (const auto& d : kFlameRing)
        if (grid.contains(row + d[0], col + d[1]))
            visit(row + d[0], col + d[1]);
}

// The 16 cells around two neighbouring flame gems, (row1, col1) and (row2, col2), in either
// order (the gems' own cells are not among them).
void bigFlameCells(int row1, int col1, int row2, int col2, pro::IntVec2 (&out)[16]);

template <class Visit>
void visitBigFlame(const GridSize& grid, int row1, int col1, int row2, int col2, Visit visit) {
    pro::IntVec2 cells[16];
    bigFlameCells(row1, col1, row2, col2, cells);
    for (const pro::IntVec2& c : cells)
        if (grid.contains(c.row, c.col))
            visit(c.row, c.col);
}

}  // namespace rules
