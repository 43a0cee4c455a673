// The areas explosions reach: live pieces and cells along a row or column, around a
// flame gem, around a pair of flame gems, by kind or by any test. Each query appends to
// the caller's list and returns how many entries it appended.
#include <algorithm>

#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/match/CandyList.h"

// The gate for the line and flame queries below: an off-board or empty cell, or a piece that is
// dying, moving or not explodable, adds nothing, so callers may pass coordinates beyond the edge.
// `*stop` is written only when a piece is taken, and then to false.
int Board::addAliveCandyAt(int row, int col, pro::List<CandySprite*>& list, bool* stop,
                           bool unique) {
    if (!isInside({row, col}))
        return 0;
    CandySprite* p = pieces[row][col];
    if (!p || p->isDying || p->isMoving || !p->isExplodable())
        return 0;
    if (unique && list.contains(p))
        return 0;
    list.add(p);
    if (stop)
        *stop = false;
    return 1;
}

// Works outwards from the centre, left before right at equal distance. An empty cell or a piece
// that cannot explode does not end the line; pieces behind it are still taken.
int Board::getAliveCandiesAtRow(int row, int col, pro::List<CandySprite*>& list, bool includeCentre,
                                bool* stop) {
    if (row < 0 || row >= rows)
        return 0;
    int n = 0;
    if (includeCentre)
        n += addAliveCandyAt(row, col, list, stop, false);
    // The longer side sets the number of rounds. With 9 columns and col 2 it is max(2, 6) = 6;
    // from d = 3 the left cell is off the board and adds nothing, while the right side runs on to
    // column 8.
    const int reach = std::max(col, cols - col - 1);
    for (int d = 1; d <= reach; ++d) {
        n += addAliveCandyAt(row, col - d, list, stop, false);
        n += addAliveCandyAt(row, col + d, list, stop, false);
    }
    return n;
}

// The column twin of getAliveCandiesAtRow: above is tried before below at each distance.
int Board::getAliveCandiesAtCol(int row, int col, pro::List<CandySprite*>& list, bool includeCentre,
                                bool* stop) {
    if (col < 0 || col >= cols)
        return 0;
    int n = 0;
    if (includeCentre)
        n += addAliveCandyAt(row, col, list, stop, false);
    const int reach = std::max(row, rows - row - 1);
    for (int d = 1; d <= reach; ++d) {
        n += addAliveCandyAt(row - d, col, list, stop, false);
        n += addAliveCandyAt(row + d, col, list, stop, false);
    }
    return n;
}

namespace {
// The 3 × 3 ring around a cell: left, right, above, below, then the four corners.
constexpr int kFlameRing[8][2] = {{0, -1},  {0, 1},  {-1, 0}, {1, 0},
                                  {-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
}  // namespace

int Board::getAliveCandiesAtFlame(int row, int col, pro::List<CandySprite*>& list,
                                  bool includeCentre) {
    int n = 0;
    if (includeCentre)
        n += addAliveCandyAt(row, col, list, nullptr, false);
    for (const auto& d : kFlameRing)
        n += addAliveCandyAt(row + d[0], col + d[1], list, nullptr, false);
    return n;
}

// Expects two cells side by side or one above the other. The reach is every cell within two steps
// of either, a diagonal counting as two; the two centres are left out, so the caller must deal
// with those pieces itself.
int Board::getAliveCandiesAtBigFlame(int row1, int col1, int row2, int col2,
                                     pro::List<CandySprite*>& list) {
    const int r1 = std::min(row1, row2), r2 = std::max(row1, row2);
    const int c1 = std::min(col1, col2), c2 = std::max(col1, col2);
    int n = 0;
    auto add = [&](int r, int c) { n += addAliveCandyAt(r, c, list, nullptr, false); };
    if (r1 == r2) {
        // The first six cells touch a centre, the other ten are two steps away. For (4,3) and
        // (4,4) the row of the pair gives columns 1, 2, 5 and 6, rows 3 and 5 give columns 2 to 5,
        // and rows 2 and 6 give columns 3 and 4: 4 + 8 + 4 = 16.
        const int cells[16][2] = {
            {r1, c1 - 1},     {r1 - 1, c1},     {r1 + 1, c1}, {r1, c2 + 1},
            {r1 - 1, c2},     {r1 + 1, c2},     {r1, c1 - 2}, {r1 - 1, c1 - 1},
            {r1 + 1, c1 - 1}, {r1 - 2, c1},     {r1 + 2, c1}, {r1, c2 + 2},
            {r1 - 1, c2 + 1}, {r1 + 1, c2 + 1}, {r1 - 2, c2}, {r1 + 2, c2}};
        for (const auto& p : cells)
            add(p[0], p[1]);
    } else {
        // The same shape turned upright, for a pair in one column.
        const int cells[16][2] = {
            {r1 - 1, c1},     {r1, c1 - 1},     {r1, c1 + 1}, {r2 + 1, c2},
            {r2, c2 - 1},     {r2, c2 + 1},     {r1 - 2, c1}, {r1 - 1, c1 - 1},
            {r1 - 1, c1 + 1}, {r1, c1 - 2},     {r1, c1 + 2}, {r2 + 2, c2},
            {r2 + 1, c2 - 1}, {r2 + 1, c2 + 1}, {r2, c2 - 2}, {r2, c2 + 2}};
        for (const auto& p : cells)
            add(p[0], p[1]);
    }
    return n;
}

// Scans row by row and rejects only empty places and dying pieces. Unlike addAliveCandyAt it lets
// moving and unexplodable pieces through, so a caller that must not have them has to test for that
// in `pred`.
int Board::getAliveCandies2(const std::function<bool(CandySprite*)>& pred,
                            pro::List<CandySprite*>& list) {
    list.setSize(list.count + rows * cols);
    int n = 0;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            CandySprite* p = pieces[i][j];
            if (p && !p->isDying && pred(p)) {
                list.add(p);
                ++n;
            }
        }
    }
    return n;
}

int Board::getAliveCandies(const std::function<bool(CandyKind)>& pred,
                           pro::List<CandySprite*>& list) {
    return getAliveCandies2([&](CandySprite* p) { return pred(p->kind); }, list);
}

int Board::getAliveCandies(CandyKind kind, pro::List<CandySprite*>& list) {
    return getAliveCandies([kind](CandyKind k) { return isMatchingKind(kind, k); }, list);
}

// `blocked` is both a switch and a result. When null, pockets and gold-blockable pieces are
// ignored and their cells added. When given, such a cell is left out and reported as true, an open
// cell reports false, and a position off the board leaves the flag as it was.
int Board::addCellAt(int row, int col, pro::List<Cell*>& list, bool* blocked, bool unique) {
    if (!isInside({row, col}))
        return 0;
    Cell* cell = cells[row][col];
    if (!cell || cell->isBlank) {
        if (blocked)
            *blocked = true;
        return 0;
    }
    if (blocked) {
        CandySprite* p = cell->getCandy();
        if (cell->isPocket() || (p && p->isGoldBlockable())) {
            *blocked = true;
            return 0;
        }
        *blocked = false;
    }
    // Comes after the flag is written, so a cell already listed counts as open and a line passes
    // through it.
    if (unique && list.contains(cell))
        return 0;
    list.add(cell);
    return 1;
}

int Board::getCellsAtRow(int row, int col, pro::List<Cell*>& list, bool includeCentre,
                         bool stopAtBlock) {
    if (row < 0 || row >= rows)
        return 0;
    int n = 0;
    bool blocked = false;
    if (includeCentre)
        n += addCellAt(row, col, list, stopAtBlock ? &blocked : nullptr, true);
    // Each side stops on its own. With 5 columns, col 2 and a blocker at column 0, the order is 1,
    // 3, then 0 closes the left side unlisted, and 4 is still added.
    bool open[2] = {true, true};
    const int reach = std::max(col, cols - col - 1);
    for (int d = 1; d <= reach; ++d) {
        for (int side = 0; side < 2; ++side) {
            if (!open[side])
                continue;
            n += addCellAt(row, side == 0 ? col - d : col + d, list,
                           stopAtBlock ? &blocked : nullptr, true);
            if (stopAtBlock && blocked) {
                open[side] = false;
                // An off-board cell does not rewrite the flag, so a stop left standing here could
                // be taken for one on the other side.
                blocked = false;
            }
        }
    }
    return n;
}

int Board::getCellsAtCol(int row, int col, pro::List<Cell*>& list, bool includeCentre,
                         bool stopAtBlock) {
    if (col < 0 || col >= cols)
        return 0;
    int n = 0;
    bool blocked = false;
    if (includeCentre)
        n += addCellAt(row, col, list, stopAtBlock ? &blocked : nullptr, true);
    bool open[2] = {true, true};
    const int reach = std::max(row, rows - row - 1);
    for (int d = 1; d <= reach; ++d) {
        for (int side = 0; side < 2; ++side) {
            if (!open[side])
                continue;
            n += addCellAt(side == 0 ? row - d : row + d, col, list,
                           stopAtBlock ? &blocked : nullptr, true);
            if (stopAtBlock && blocked) {
                open[side] = false;
                blocked = false;
            }
        }
    }
    return n;
}

// Passes no `blocked` flag, so pockets and gold-blockable pieces do not shield their cells; only
// blank or missing cells are skipped.
int Board::getCellsAtFlame(int row, int col, pro::List<Cell*>& list, bool includeCentre) {
    int n = 0;
    if (includeCentre)
        n += addCellAt(row, col, list, nullptr, true);
    for (const auto& d : kFlameRing)
        n += addCellAt(row + d[0], col + d[1], list, nullptr, true);
    return n;
}

int Board::getCellsAtList(const pro::List<CandySprite*>& list, pro::List<Cell*>& cellsOut) {
    int n = 0;
    for (CandySprite* p : list) {
        // Cells have to be gathered while the pieces are still at rest: once a piece is dying or
        // moving it no longer yields its cell.
        if (!p || p->isDying || p->isMoving || !p->cell)
            continue;
        if (!cellsOut.contains(p->cell)) {
            cellsOut.add(p->cell);
            ++n;
        }
    }
    return n;
}

// True when the piece is already in a queued explosion group. Only the groups' pieces are
// searched, not their extra cells.
bool Board::isDirty(CandySprite* piece) const {
    for (const CandyList* l : pendingLists) {
        if (l->candies.contains(piece))
            return true;
    }
    return false;
}
