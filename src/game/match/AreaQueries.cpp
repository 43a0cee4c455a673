// The areas explosions reach: live pieces and cells along a row or column, around a
// flame gem, around a pair of flame gems, by kind or by any test. The shapes and their
// order are the rules' (game/rules/Areas.h); the board picks what in each cell is hit.
// Each query appends to the caller's list and returns how many entries it appended.
#include <algorithm>

#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/match/CandyList.h"
#include "game/rules/Areas.h"

// The filter shared by the row, column and flame queries for pieces. `stop` is only ever cleared,
// and only when a piece is appended, so a caller that starts it at true reads false once at least
// one piece was hit.
int Board::addAliveCandyAt(int row, int col, pro::List<CandySprite*>& list, bool* stop,
                           bool unique) {
    if (!isInside({row, col}))
        return 0;
    CandySprite* p = pieces[row][col];
    // The null test must come first. Pieces already dying or still moving are left out, as are
    // those that cannot explode.
    if (!p || p->isDying || p->isMoving || !p->isExplodable())
        return 0;
    if (unique && list.contains(p))
        return 0;
    list.add(p);
    if (stop)
        *stop = false;
    return 1;
}

int Board::getAliveCandiesAtRow(int row, int col, pro::List<CandySprite*>& list, bool includeCentre,
                                bool* stop) {
    int n = 0;
    // unique is false here, so a piece that an earlier query put in the same list is appended and
    // counted again.
    rules::visitRow({rows, cols}, row, col, includeCentre,
                    [&](int r, int c) { n += addAliveCandyAt(r, c, list, stop, false); });
    return n;
}

int Board::getAliveCandiesAtCol(int row, int col, pro::List<CandySprite*>& list, bool includeCentre,
                                bool* stop) {
    int n = 0;
    rules::visitColumn({rows, cols}, row, col, includeCentre,
                       [&](int r, int c) { n += addAliveCandyAt(r, c, list, stop, false); });
    return n;
}

int Board::getAliveCandiesAtFlame(int row, int col, pro::List<CandySprite*>& list,
                                  bool includeCentre) {
    int n = 0;
    // Same filter as the lines, but with no `stop` to report through.
    rules::visitFlame({rows, cols}, row, col, includeCentre,
                      [&](int r, int c) { n += addAliveCandyAt(r, c, list, nullptr, false); });
    return n;
}

int Board::getAliveCandiesAtBigFlame(int row1, int col1, int row2, int col2,
                                     pro::List<CandySprite*>& list) {
    int n = 0;
    rules::visitBigFlame({rows, cols}, row1, col1, row2, col2,
                         [&](int r, int c) { n += addAliveCandyAt(r, c, list, nullptr, false); });
    return n;
}

int Board::getAliveCandies2(const std::function<bool(CandySprite*)>& pred,
                            pro::List<CandySprite*>& list) {
    // The scan adds at most one piece per cell, so this asks for that much on top of the present
    // entries: 5 entries and a 9 by 9 board give 86.
    list.setSize(list.count + rows * cols);
    int n = 0;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            CandySprite* p = pieces[i][j];
            // Looser than addAliveCandyAt: moving pieces and those that cannot explode get
            // through, so a caller that minds must reject them in pred.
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
    // The wanted kind is the first argument of isMatchingKind and the piece's own kind the second;
    // keep that order.
    return getAliveCandies([kind](CandyKind k) { return isMatchingKind(kind, k); }, list);
}

// A null `blocked` means nothing stops the line. Outside the board the flag is left as it was,
// which the row and column walks below have to allow for.
int Board::addCellAt(int row, int col, pro::List<Cell*>& list, bool* blocked, bool unique) {
    if (!isInside({row, col}))
        return 0;
    Cell* cell = cells[row][col];
    if (!cell || cell->isBlank) {
        if (blocked)
            *blocked = true;
        return 0;
    }
    // A pocket or a gold-blockable piece ends the line, and its own cell is not added. Without
    // `blocked` this test is skipped and such cells are added like others.
    if (blocked) {
        CandySprite* p = cell->getCandy();
        if (cell->isPocket() || (p && p->isGoldBlockable())) {
            *blocked = true;
            return 0;
        }
        *blocked = false;
    }
    // Tested after the flag is settled, so a cell that is already listed adds nothing but does not
    // end the line.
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
    // A blocked centre does not hold back the arms. The first step to the left either lands on the
    // board and sets the flag anew, or falls outside and closes only the left side, which has no
    // cells.
    bool blocked = false;
    if (includeCentre)
        n += addCellAt(row, col, list, stopAtBlock ? &blocked : nullptr, true);
    bool open[2] = {true, true};
    // The longer arm sets the count: at column 2 of 9 it is max(2, 6) = 6. From the third step the
    // left side is off the board and adds 0.
    const int reach = std::max(col, cols - col - 1);
    for (int d = 1; d <= reach; ++d) {
        // The two sides take turns, so nearer cells are listed first: from column 4 the order is
        // 3, 5, 2, 6.
        for (int side = 0; side < 2; ++side) {
            if (!open[side])
                continue;
            n += addCellAt(row, side == 0 ? col - d : col + d, list,
                           stopAtBlock ? &blocked : nullptr, true);
            // Each side closes on its own. The flag is cleared at once because a step off the
            // board would leave it set and close the other side too.
            if (stopAtBlock && blocked) {
                open[side] = false;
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
    // Same walk as getCellsAtRow, with side 0 going to lower rows: at row 7 of 9 the reach is
    // max(7, 1) = 7.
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

int Board::getCellsAtFlame(int row, int col, pro::List<Cell*>& list, bool includeCentre) {
    int n = 0;
    // No flag is passed, so pockets and gold-blockable pieces do not shield their cells; blank
    // cells are still skipped.
    rules::visitFlame({rows, cols}, row, col, includeCentre,
                      [&](int r, int c) { n += addCellAt(r, c, list, nullptr, true); });
    return n;
}

int Board::getCellsAtList(const pro::List<CandySprite*>& list, pro::List<Cell*>& cellsOut) {
    int n = 0;
    for (CandySprite* p : list) {
        // A piece that is dying, moving or without a cell gives nothing. Explodability is not
        // asked here.
        if (!p || p->isDying || p->isMoving || !p->cell)
            continue;
        // Two pieces that share a cell add it once, and a cell the caller already listed is not
        // counted.
        if (!cellsOut.contains(p->cell)) {
            cellsOut.add(p->cell);
            ++n;
        }
    }
    return n;
}

bool Board::isDirty(CandySprite* piece) const {
    // A piece is dirty while at least one pending list still holds it.
    for (const CandyList* l : pendingLists) {
        if (l->candies.contains(piece))
            return true;
    }
    return false;
}
