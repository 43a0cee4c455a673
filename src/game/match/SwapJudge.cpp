// Swap judgement and match detection: the shape and size of the match through a piece,
// whether a swap stands and what it yields, and the board-wide search that queues every
// match group, largest first.
#include "game/board/Board.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/level/Level.h"
#include "game/match/CandyList.h"
#include "game/match/MatchScratch.h"

namespace {

using rules::GroupForm;

// Two of these swapped together are accepted by canSwapCandies with no match needed. One of them
// beside an ordinary piece may still have to form a match.
bool isSpecialType(CandyType t) {
    return t == CandyType::FlameGem || t == CandyType::StarGem || t == CandyType::Hypercube ||
           t == CandyType::Darksphere;
}
bool isFiveType(CandyType t) {
    return t == CandyType::Hypercube || t == CandyType::Darksphere;
}
// Relies on the order of CandyType: a type declared between PrimaryGem and StarGem counts as a
// colour type here, so adding one there changes which swaps are judged.
bool isColorType(CandyType t) {
    return t >= CandyType::PrimaryGem && t <= CandyType::StarGem;
}

}  // namespace

// Size only: nothing is queued or marked. The blank-cell test lives here, because the overload
// below looks only at pieces.
int Board::canBeBroken(int row, int col) {
    const Cell* c = getCell(row, col);
    if (!c || c->isBlank)
        return 0;
    return canBeBroken(pro::IntVec2(row, col), nullptr, false, nullptr);
}

// Counts same-coloured runs from pos in four directions and lets rules::findMatch decide the
// shape. Without a list it returns the match size; with one it fills the list and returns its
// count, so the list must come in empty. No match returns 0 before hint or list is touched.
// reserve has no effect without a list.
int Board::canBeBroken(pro::IntVec2 pos, CandyList* list, bool reserve, int* hint) {
    if (!isInside(pos))
        return 0;
    CandySprite* p = pieces[pos.row][pos.col];
    // isNewlyConverted doubles as the reservation mark: a piece already taken by a group yields 0
    // here and also ends its neighbours' runs in eligible.
    if (!p || p->isNewlyConverted || p->kind.color == CandyColor::None)
        return 0;
    const CandyColor color = p->kind.color;
    auto eligible = [&](int r, int c) -> CandySprite* {
        if (!isInside({r, c}))
            return nullptr;
        CandySprite* q = pieces[r][c];
        return (q && !q->isNewlyConverted && !q->isMoving && q->kind.color == color) ? q : nullptr;
    };
    // Counts outward from the neighbour, leaving out the piece at pos, and ends at the first
    // ineligible cell or the board's edge. With one colour in columns 2 to 5 and pos.col 3, L is 1
    // and R is 2.
    auto walk = [&](int dr, int dc) {
        int n = 0;
        while (eligible(pos.row + dr * (n + 1), pos.col + dc * (n + 1)))
            ++n;
        return n;
    };
    const int L = walk(0, -1), R = walk(0, 1), U = walk(-1, 0), D = walk(1, 0);
    // The runs say nothing about the diagonal cells, which a square needs, so findMatch asks for
    // those through the callback.
    const std::optional<rules::Match> match =
        rules::findMatch({L, R, U, D}, [&](rules::Corner corner) {
            const int dr =
                corner == rules::Corner::UpperLeft || corner == rules::Corner::UpperRight ? -1 : 1;
            const int dc =
                corner == rules::Corner::UpperLeft || corner == rules::Corner::LowerLeft ? -1 : 1;
            return eligible(pos.row + dr, pos.col + dc) != nullptr;
        });
    if (!match)
        return 0;
    const MatchShape shape = match->shape;
    const int size = match->size;
    const GroupForm form = match->form;
    // The UpperLeft fallback has no effect on other forms, since squareUp and squareLeft are read
    // only in the Square cases.
    const rules::Corner square = match->square.value_or(rules::Corner::UpperLeft);

    const bool squareUp = square == rules::Corner::UpperLeft || square == rules::Corner::UpperRight;
    const bool squareLeft =
        square == rules::Corner::UpperLeft || square == rules::Corner::LowerLeft;
    // Layout: row, column, then cells reached up, left, down and right. A row with L 1 and R 2
    // gives 0, 1, 0, 2 in the last four. Arms outside the form are zeroed, even if a like-coloured
    // piece lies there.
    if (hint) {
        hint[0] = pos.row;
        hint[1] = pos.col;
        switch (form) {
            case GroupForm::Cross:
                hint[2] = U, hint[3] = L, hint[4] = D, hint[5] = R;
                break;
            case GroupForm::Row:
                hint[2] = 0, hint[3] = L, hint[4] = 0, hint[5] = R;
                break;
            case GroupForm::Column:
                hint[2] = U, hint[3] = 0, hint[4] = D, hint[5] = 0;
                break;
            // A square reaches one cell along each of its two sides: an upper left one gives 1, 1,
            // 0, 0.
            case GroupForm::Square:
                hint[2] = squareUp ? 1 : 0;
                hint[3] = squareLeft ? 1 : 0;
                hint[4] = squareUp ? 0 : 1;
                hint[5] = squareLeft ? 0 : 1;
                break;
        }
    }
    if (!list)
        return size;

    list->shape = shape;
    // The piece at pos goes in first and just once; addRow and addColumn skip it, so a cross
    // doesn't hold its centre twice.
    list->candies.add(p);
    auto addRow = [&]() {
        for (int c = pos.col - L; c <= pos.col + R; ++c) {
            if (c != pos.col)
                list->candies.add(pieces[pos.row][c]);
        }
    };
    auto addColumn = [&]() {
        for (int r = pos.row - U; r <= pos.row + D; ++r) {
            if (r != pos.row)
                list->candies.add(pieces[r][pos.col]);
        }
    };
    switch (form) {
        case GroupForm::Row:
            addRow();
            break;
        case GroupForm::Column:
            addColumn();
            break;
        case GroupForm::Cross:
            addColumn();
            addRow();
            break;
        case GroupForm::Square: {
            const int dr = squareUp ? -1 : 1, dc = squareLeft ? -1 : 1;
            list->candies.add(pieces[pos.row + dr][pos.col]);
            list->candies.add(pieces[pos.row][pos.col + dc]);
            list->candies.add(pieces[pos.row + dr][pos.col + dc]);
            break;
        }
    }
    // Marking the pieces keeps later calls from putting them in a second group. The caller has to
    // lift the marks with clearCandiesReserved.
    if (reserve) {
        for (CandySprite* q : list->candies)
            q->isNewlyConverted = true;
    }

    if (level && level->hasGoldTarget) {
        // The line cells through P up to the first cell that stops a line effect.
        auto lineCells = [&](int dr, int dc) {
            // Both sides advance in step but close separately, so an obstacle on one side doesn't
            // shorten the other. The loop ends because leaving the board closes a side too.
            bool open[2] = {true, true};
            for (int d = 1; open[0] || open[1]; ++d) {
                for (int side = 0; side < 2; ++side) {
                    if (!open[side])
                        continue;
                    const int s = side == 0 ? -d : d;
                    const int r = pos.row + dr * s, c = pos.col + dc * s;
                    Cell* cell = isInside({r, c}) ? cells[r][c] : nullptr;
                    CandySprite* q = cell ? cell->getCandy() : nullptr;
                    // The cell that stops a side is not added itself.
                    if (!cell || cell->isBlank || cell->isPocket() || (q && q->isGoldBlockable())) {
                        open[side] = false;
                        continue;
                    }
                    if (!list->extraCells.contains(cell))
                        list->extraCells.add(cell);
                }
            }
        };
        // A row collects only its horizontal line and a column only its vertical one; a cross or a
        // square collects both.
        if (form != GroupForm::Row)
            lineCells(1, 0);
        if (form != GroupForm::Column)
            lineCells(0, 1);
        // The line walk also passes over the group's own cells. Taking them out leaves extraCells
        // with only the cells beyond the matched pieces.
        for (CandySprite* q : list->candies) {
            if (q && q->cell)
                list->extraCells.remove(q->cell);
        }
    }
    return list->candies.count;
}

// Both arrays need room for rows * cols entries. Cells are numbered row by row: with 9 columns,
// row 2 column 3 is entry 21. order receives these numbers, ranked by size.
int Board::getExplosionPossibilities(int* sizes, int* order) {
    const int n = rows * cols;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j)
            sizes[i * cols + j] = canBeBroken(i, j);
    }
    rules::rankByValue(sizes, order, n);
    return n;
}

// out is written even when the neighbour lies off the board, so callers must check the result
// before using it. Only Direction::None leaves it untouched.
bool Board::getNeighborPos(const pro::IntVec2& pos, Direction dir, pro::IntVec2* out) const {
    if (dir == Direction::None)
        return false;
    pro::IntVec2 p = pos;
    switch (dir) {
        case Direction::Up:
            p.row -= 1;
            break;
        case Direction::Left:
            p.col -= 1;
            break;
        case Direction::Down:
            p.row += 1;
            break;
        case Direction::Right:
            p.col += 1;
            break;
        default:
            break;
    }
    if (out)
        *out = p;
    return isInside(p);
}

// Returns -1 when the swap can't be tried, 0 when it is refused, and a positive value when it
// stands: 10 for a special pair, 1 for a pocket move without a match, otherwise the larger match
// size. The grid is left as it was found; with queueGroups the groups go to pendingLists. hint
// needs seven entries.
int Board::canSwapCandies(const pro::IntVec2& pos, Direction dir, CandySprite** partnerOut,
                          bool queueGroups, bool pocketMoves, int* hint, Cell** targetCell) {
    if (!isInside(pos))
        return -1;
    Cell* from = cells[pos.row][pos.col];
    if (!from || from->isBlank || (from->isPocketCell && !from->isPocket()))
        return -1;
    CandySprite* a = pieces[pos.row][pos.col];
    if (!a || a->isDying || !a->isMovable())
        return -1;
    pro::IntVec2 target;
    if (!getNeighborPos(pos, dir, &target))
        return -1;
    Cell* to = cells[target.row][target.col];
    if (!to || to->isBlank || (to->isPocketCell && !to->isPocket()))
        return -1;
    // Set before the partner is examined, so it can be filled in even though the result is -1.
    if (targetCell)
        *targetCell = to;

    const bool pocketMove = pocketMoves && (from->isPocket() || to->isPocket());
    CandySprite* b = pieces[target.row][target.col];
    // An empty target is accepted only for a pocket move. The partner is then the cell's bottom
    // layer, and hint is not written.
    if (!b) {
        if (!pocketMove)
            return -1;
        if (partnerOut)
            *partnerOut = to->bottomLayer();
        return 1;
    }
    if (b->isDying || !b->isMovable())
        return -1;
    if (partnerOut)
        *partnerOut = b;

    const CandyType ta = a->kind.type, tb = b->kind.type;
    // Two specials, or a five type with a colour type, need no match. A FlameGem with a PrimaryGem
    // falls through to the match test below.
    if ((isSpecialType(ta) && isSpecialType(tb)) || (isFiveType(ta) && isColorType(tb)) ||
        (isFiveType(tb) && isColorType(ta))) {
        if (queueGroups) {
            auto* pair = new CandyList(2);
            pair->candies.add(a);
            pair->candies.add(b);
            pair->fromSwap = pocketMoves;
            pendingLists.add(pair);
        }
        if (hint) {
            hint[0] = pos.row;
            hint[1] = pos.col;
            hint[2] = dir == Direction::Up ? 1 : 0;
            hint[3] = dir == Direction::Left ? 1 : 0;
            hint[4] = dir == Direction::Down ? 1 : 0;
            hint[5] = dir == Direction::Right ? 1 : 0;
            hint[6] = 2;
        }
        return 10;
    }
    // Neither piece is a colour type, so the trial swap is skipped; only a pocket move can still
    // stand.
    if (!isColorType(ta) && !isColorType(tb))
        return pocketMove ? 1 : 0;

    // canBeBroken reads the grid, so the pieces really change places for the test. Nothing between
    // here and the swap back may return early, or the board would keep the trial state.
    swapCandiesInternal(a, b);
    auto judge = [&](const pro::IntVec2& at) {
        if (!queueGroups)
            return canBeBroken(at, nullptr, false, nullptr);
        auto* group = new CandyList(0);
        int n = canBeBroken(at, group, false, nullptr);
        // An end without a match leaves its list empty, and that list is deleted here; a filled
        // one is handed to pendingLists.
        if (group->candies.count > 0) {
            group->fromSwap = pocketMoves;
            pendingLists.add(group);
        } else {
            delete group;
        }
        return n;
    };
    const int g1 = judge(pos);
    const int g2 = judge(target);
    // The hint describes the end with the larger match, and a tie goes to pos: sizes 3 and 4 pick
    // the target and set entry 6 to 1. With no match at either end only entry 6 is written.
    if (hint) {
        if (g1 < g2) {
            canBeBroken(target, nullptr, false, hint);
            hint[6] = 1;
        } else {
            canBeBroken(pos, nullptr, false, hint);
            hint[6] = 0;
        }
    }
    swapCandiesInternal(a, b);
    const int best = g1 > g2 ? g1 : g2;
    return (pocketMove && best == 0) ? 1 : best;
}

// Keeps the two records of a piece's place in step: the pieces grid and the piece's own cell
// pointer. Nothing is animated. A fixed b stays where it is, and the cell overload moves a onto
// its cell.
void Board::swapCandiesInternal(CandySprite* a, CandySprite* b) {
    if (!a || !b)
        return;
    if (b->isFixed()) {
        swapCandiesInternal(a, b->cell);
        return;
    }
    Cell* ca = a->cell;
    Cell* cb = b->cell;
    if (ca)
        pieces[ca->row][ca->col] = b;
    if (cb)
        pieces[cb->row][cb->col] = a;
    a->cell = cb;
    b->cell = ca;
}

// Moves a onto the cell, exchanging it with a piece there that isn't fixed. The two overloads
// can't call each other endlessly, because this one goes back only for such a piece.
void Board::swapCandiesInternal(CandySprite* a, Cell* cell) {
    if (!a || !cell)
        return;
    CandySprite* b = cell->getCandy();
    if (b && !b->isFixed()) {
        swapCandiesInternal(a, b);
        return;
    }
    // The old place is emptied only if it still holds a; another piece may already have been put
    // there.
    if (a->cell && pieces[a->cell->row][a->cell->col] == a)
        pieces[a->cell->row][a->cell->col] = nullptr;
    a->cell = cell;
    pieces[cell->row][cell->col] = a;
}

void Board::clearCandiesReserved() {
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            if (CandySprite* p = pieces[i][j])
                p->isNewlyConverted = false;
        }
    }
}

// Works in two passes: every cell is measured with nothing reserved, then groups are built in
// ranking order, reserving their pieces. Once a row of four is queued from one of its cells, its
// other three cells give 0 and don't queue it again.
void Board::queueMatchGroups() {
    clearCandiesReserved();
    const int n = rows * cols;
    int sizes[kScratchSize];
    int order[kScratchSize];
    bool anyMatch = false;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const int size = canBeBroken(i, j);
            sizes[i * cols + j] = size;
            anyMatch = anyMatch || size >= 1;
        }
    }
    // Most passes find no match at all: nothing to rank, nothing to queue.
    if (!anyMatch) {
        clearCandiesReserved();
        return;
    }
    rules::rankByValue(sizes, order, n);
    auto* list = new CandyList(0);
    for (int k = 0; k < n; ++k) {
        const int index = order[k];
        // Sizes fall along the ranking, so the first cell without a match ends the search.
        if (sizes[index] < 1)
            break;
        // The group is worked out afresh, since pieces reserved by earlier groups may have shrunk
        // or removed the match measured in the first pass.
        if (canBeBroken(pro::IntVec2(index / cols, index % cols), list, true, nullptr) > 0) {
            list->fromSwap = false;
            list->reason = ExplosionReason::Match;
            pendingLists.add(list);
            list = new CandyList(0);
        } else {
            list->clear();
        }
    }
    // A fresh list is made after each queued group, so one unused list is always left over.
    delete list;
    clearCandiesReserved();
}
