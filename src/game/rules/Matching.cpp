// Matches and swaps: the match through a piece (its shape from MatchShape.h, the claims of
// a board-wide search, the line cells of gold levels), the swap judgement, the board-wide
// search that queues every match group largest first, and the areas explosions reach
// (their shapes and order from Areas.h).
#include <algorithm>

#include "game/rules/Areas.h"
#include "game/rules/Game.h"
#include "game/rules/Ranking.h"

namespace rules {

namespace {

bool isSpecialType(CandyType t) {
    return t == CandyType::FlameGem || t == CandyType::StarGem || t == CandyType::Hypercube ||
           t == CandyType::Darksphere;
}
bool isFiveType(CandyType t) {
    return t == CandyType::Hypercube || t == CandyType::Darksphere;
}
// A range test: it relies on the enumerators from PrimaryGem to StarGem standing together in
// CandyType.
bool isColorType(CandyType t) {
    return t >= CandyType::PrimaryGem && t <= CandyType::StarGem;
}
// Keeps the order in which ids first arrive, at the price of a linear search for each one added.
void addUnique(std::vector<int>& list, int id) {
    if (std::find(list.begin(), list.end(), id) == list.end())
        list.push_back(id);
}

}  // namespace

// ---- the match through a piece ----

int Game::canBeBroken(int row, int col) {
    // Asks for the size alone: without a group, a claim or a hint, the judgement leaves the board
    // as it was.
    const int cell = getCell(row, col);
    if (cell == kNone || c(cell).blank)
        return 0;
    return canBeBroken({row, col}, nullptr, false, nullptr);
}

// Counts the four arms, lets findMatch name the shape, then fills whatever the caller passed.
// Without a group the result is the match's size, with one the length of its piece list. A group
// must come in empty, since pieces are appended; with no match it stays untouched.
int Game::canBeBroken(pro::IntVec2 pos, Group* group, bool reserve, int* hint) {
    if (!inside(pos.row, pos.col))
        return 0;
    const int centre = _pieceGrid[pos.row][pos.col];
    if (centre == kNone || p(centre).newlyConverted || p(centre).kind.color == CandyColor::None)
        return 0;
    const CandyColor color = p(centre).kind.color;
    // A piece that another group has claimed breaks the line like one of another colour, which is
    // what keeps groups apart while claims are being made.
    auto eligible = [&](int r, int col) {
        if (!inside(r, col))
            return false;
        const int q = _pieceGrid[r][col];
        return q != kNone && !p(q).newlyConverted && !p(q).moving && p(q).kind.color == color;
    };
    auto walk = [&](int dr, int dc) {
        // Stops by itself at the edge, because a position off the board is not eligible. For a
        // piece in column 3 of a run over columns 2 to 5, left gives 1 and right 2: a line of
        // four.
        int n = 0;
        while (eligible(pos.row + dr * (n + 1), pos.col + dc * (n + 1)))
            ++n;
        return n;
    };
    const int L = walk(0, -1), R = walk(0, 1), U = walk(-1, 0), D = walk(1, 0);
    // Only the diagonal piece is tested here; findMatch has already required the two arms next to
    // that corner.
    const std::optional<Match> match = findMatch({L, R, U, D}, [&](Corner corner) {
        const int dr = corner == Corner::UpperLeft || corner == Corner::UpperRight ? -1 : 1;
        const int dc = corner == Corner::UpperLeft || corner == Corner::LowerLeft ? -1 : 1;
        return eligible(pos.row + dr, pos.col + dc);
    });
    if (!match)
        return 0;
    const GroupForm form = match->form;
    // The fallback corner merely gives the two flags a value; they are used for the Square form
    // alone.
    const Corner square = match->square.value_or(Corner::UpperLeft);
    const bool squareUp = square == Corner::UpperLeft || square == Corner::UpperRight;
    const bool squareLeft = square == Corner::UpperLeft || square == Corner::LowerLeft;
    // Six numbers: row, column, then the reach up, left, down and right. An arm outside the match
    // is written as 0, even if a same-coloured piece stands there.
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
            case GroupForm::Square:
                hint[2] = squareUp ? 1 : 0;
                hint[3] = squareLeft ? 1 : 0;
                hint[4] = squareUp ? 0 : 1;
                hint[5] = squareLeft ? 0 : 1;
                break;
        }
    }
    if (!group)
        return match->size;

    group->shape = match->shape;
    std::vector<int>& list = group->pieces;
    // The centre goes first in the list; the row and column helpers skip it, so a cross doesn't
    // list it twice.
    list.push_back(centre);
    auto addRow = [&]() {
        for (int col = pos.col - L; col <= pos.col + R; ++col)
            if (col != pos.col)
                list.push_back(_pieceGrid[pos.row][col]);
    };
    auto addColumn = [&]() {
        for (int r = pos.row - U; r <= pos.row + D; ++r)
            if (r != pos.row)
                list.push_back(_pieceGrid[r][pos.col]);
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
            list.push_back(_pieceGrid[pos.row + dr][pos.col]);
            list.push_back(_pieceGrid[pos.row][pos.col + dc]);
            list.push_back(_pieceGrid[pos.row + dr][pos.col + dc]);
            break;
        }
    }
    // The claims outlast this call and hide the pieces from later searches until clearReserved()
    // lifts them.
    if (reserve)
        for (int q : list)
            p(q).newlyConverted = true;

    if (_setup.goldTarget) {
        // The line cells through the piece up to the first cell that stops a line effect.
        auto lineCells = [&](int dr, int dc) {
            // Both sides advance together, so nearer cells are listed first. A side closes at its
            // first stopping cell, which is not listed itself; the board's edge closes it at the
            // latest, so the loop ends.
            bool open[2] = {true, true};
            for (int d = 1; open[0] || open[1]; ++d) {
                for (int side = 0; side < 2; ++side) {
                    if (!open[side])
                        continue;
                    const int s = side == 0 ? -d : d;
                    const int r = pos.row + dr * s, col = pos.col + dc * s;
                    const int cell = inside(r, col) ? _grid[r][col] : kNone;
                    const int q = cell != kNone ? pieceOfCell(cell) : kNone;
                    const bool pocket = cell != kNone && c(cell).layerCount > 0 &&
                                        p(c(cell).bottom()).kind.type == CandyType::Pocket;
                    if (cell == kNone || c(cell).blank || pocket ||
                        (q != kNone && isGoldBlockable(p(q).kind.type))) {
                        open[side] = false;
                        continue;
                    }
                    addUnique(group->cells, cell);
                }
            }
        };
        // A row match takes the line along its row and a column match the one along its column. A
        // cross or a square takes both lines through the centre.
        if (form != GroupForm::Row)
            lineCells(1, 0);
        if (form != GroupForm::Column)
            lineCells(0, 1);
        // The cells under the group's own pieces are taken out again, which leaves the line cells
        // that the match itself doesn't cover.
        for (int q : list) {
            if (q != kNone && p(q).cell != kNone) {
                auto it = std::find(group->cells.begin(), group->cells.end(), p(q).cell);
                if (it != group->cells.end())
                    group->cells.erase(it);
            }
        }
    }
    return static_cast<int>(list.size());
}

// ---- swaps ----

bool Game::neighbourPos(pro::IntVec2 pos, Direction dir, pro::IntVec2* out) const {
    if (dir == Direction::None)
        return false;
    pro::IntVec2 q = pos;
    switch (dir) {
        case Direction::Up:
            q.row -= 1;
            break;
        case Direction::Left:
            q.col -= 1;
            break;
        case Direction::Down:
            q.row += 1;
            break;
        case Direction::Right:
            q.col += 1;
            break;
        default:
            break;
    }
    // The position is written even when it lies off the board, so the caller has to go by the
    // result. For Direction::None nothing is written.
    if (out)
        *out = q;
    return inside(q.row, q.col);
}

// The result is -1 for a swap that can't be made, 0 for one that matches nothing, 10 for a pair
// that needs no line, 1 for a pocket move without a match, and otherwise the larger match of the
// two ends.
int Game::canSwap(pro::IntVec2 pos, Direction dir, int* partnerOut, bool queueGroups,
                  bool pocketMoves, int* hint, int* targetOut) {
    if (!inside(pos.row, pos.col))
        return -1;
    const int from = _grid[pos.row][pos.col];
    auto isPocket = [&](int cell) {
        return c(cell).layerCount > 0 && p(c(cell).bottom()).kind.type == CandyType::Pocket;
    };
    // A cell flagged as a pocket cell can take part only while its bottom layer is a Pocket piece.
    if (from == kNone || c(from).blank || (c(from).pocketCell && !isPocket(from)))
        return -1;
    const int a = _pieceGrid[pos.row][pos.col];
    if (a == kNone || p(a).dying || !isMovable(p(a).kind.type))
        return -1;
    pro::IntVec2 target;
    if (!neighbourPos(pos, dir, &target))
        return -1;
    const int to = _grid[target.row][target.col];
    if (to == kNone || c(to).blank || (c(to).pocketCell && !isPocket(to)))
        return -1;
    // Set before the partner is checked, so it may hold a cell although the result is still -1.
    if (targetOut)
        *targetOut = to;

    const bool pocketMove = pocketMoves && (isPocket(from) || isPocket(to));
    const int b = _pieceGrid[target.row][target.col];
    // An empty target is refused except in a pocket move. No piece stands in the grid there, so
    // the partner reported is the bottom layer of the target cell.
    if (b == kNone) {
        if (!pocketMove)
            return -1;
        if (partnerOut)
            *partnerOut = c(to).bottom();
        return 1;
    }
    if (p(b).dying || !isMovable(p(b).kind.type))
        return -1;
    if (partnerOut)
        *partnerOut = b;

    const CandyType ta = p(a).kind.type, tb = p(b).kind.type;
    // These pairs are settled by type, without a trial swap: two specials, or a five-type with a
    // coloured piece. The queued group holds just the two pieces.
    if ((isSpecialType(ta) && isSpecialType(tb)) || (isFiveType(ta) && isColorType(tb)) ||
        (isFiveType(tb) && isColorType(ta))) {
        if (queueGroups) {
            const int id = newGroup();
            g(id).pieces = {a, b};
            g(id).fromSwap = pocketMoves;
            _pending.push_back(id);
        }
        // The hint points one step from the start towards the partner. It needs room for seven
        // numbers; the last is 2 for such a pair.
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
    // With no coloured piece in the pair, the trial swap is skipped and the swap counts as
    // matching nothing.
    if (!isColorType(ta) && !isColorType(tb))
        return pocketMove ? 1 : 0;

    // The pieces really trade places so that canBeBroken sees the board after the move. No path
    // may return before the second swapPieces() below, or the trial would stay on the board.
    swapPieces(a, b);
    auto judge = [&](const pro::IntVec2& at) {
        if (!queueGroups)
            return canBeBroken(at, nullptr, false, nullptr);
        // The group has to exist before the judgement can fill it, so one left without pieces is
        // deleted again. Groups hold piece ids, which stay valid when the trial swap is undone.
        const int id = newGroup();
        const int n = canBeBroken(at, &g(id), false, nullptr);
        if (!g(id).pieces.empty()) {
            g(id).fromSwap = pocketMoves;
            _pending.push_back(id);
        } else {
            deleteGroup(id);
        }
        return n;
    };
    const int g1 = judge(pos);
    const int g2 = judge(target);
    if (hint) {
        // Must run while the pieces are still swapped. The last number tells which end is meant, 1
        // for the target and 0 for the start, which also wins a tie. With no match at either end
        // the first six stay unwritten.
        if (g1 < g2) {
            canBeBroken(target, nullptr, false, hint);
            hint[6] = 1;
        } else {
            canBeBroken(pos, nullptr, false, hint);
            hint[6] = 0;
        }
    }
    swapPieces(a, b);
    const int best = g1 > g2 ? g1 : g2;
    return (pocketMove && best == 0) ? 1 : best;
}

void Game::swapPieces(int a, int b) {
    if (a == kNone || b == kNone)
        return;
    // A fixed partner keeps its cell and the other piece is laid over it. swapPieceToCell() calls
    // back only with a partner that isn't fixed, so the two can't call each other endlessly.
    if (isFixed(p(b).kind.type)) {
        swapPieceToCell(a, p(b).cell);
        return;
    }
    // Both cells are read before either is overwritten. If one piece has no cell, the other ends
    // up without one. Calling this twice with the same two unfixed pieces restores the board.
    const int ca = p(a).cell, cb = p(b).cell;
    if (ca != kNone)
        _pieceGrid[c(ca).row][c(ca).col] = b;
    if (cb != kNone)
        _pieceGrid[c(cb).row][c(cb).col] = a;
    p(a).cell = cb;
    p(b).cell = ca;
}

void Game::swapPieceToCell(int a, int cell) {
    if (a == kNone || cell == kNone)
        return;
    const int b = pieceOfCell(cell);
    if (b != kNone && !isFixed(p(b).kind.type)) {
        swapPieces(a, b);
        return;
    }
    const int ca = p(a).cell;
    // The old position is emptied only if the grid still shows this piece there; otherwise another
    // piece's entry would be lost.
    if (ca != kNone && _pieceGrid[c(ca).row][c(ca).col] == a)
        _pieceGrid[c(ca).row][c(ca).col] = kNone;
    p(a).cell = cell;
    _pieceGrid[c(cell).row][c(cell).col] = a;
}

void Game::clearReserved() {
    for (int i = 0; i < _setup.rows; ++i)
        for (int j = 0; j < _setup.cols; ++j)
            if (_pieceGrid[i][j] != kNone)
                p(_pieceGrid[i][j]).newlyConverted = false;
}

// Works in two passes: first every position is sized with no claims made, then the positions are
// taken by rank and each group found claims its pieces. Old claims are lifted first, since they
// would hide pieces from the sizing.
void Game::queueMatchGroups() {
    clearReserved();
    const int n = _setup.rows * _setup.cols;
    int sizes[2 * kCellCount];
    int order[2 * kCellCount];
    bool any = false;
    for (int i = 0; i < _setup.rows; ++i) {
        for (int j = 0; j < _setup.cols; ++j) {
            const int size = canBeBroken(i, j);
            sizes[i * _setup.cols + j] = size;
            any = any || size >= 1;
        }
    }
    if (!any) {
        clearReserved();
        return;
    }
    rankByValue(sizes, order, n);
    int id = newGroup();
    for (int k = 0; k < n; ++k) {
        const int index = order[k];
        // Relies on the order running from large to small: after the first size below 1 no match
        // can follow.
        if (sizes[index] < 1)
            break;
        // Judged again because earlier groups may have claimed pieces since. In a line of five all
        // five positions were sized 5; the first takes the whole line and the other four now find
        // their piece claimed.
        if (canBeBroken({index / _setup.cols, index % _setup.cols}, &g(id), true, nullptr) > 0) {
            g(id).fromSwap = false;
            g(id).reason = ExplosionReason::Match;
            _pending.push_back(id);
            id = newGroup();
        } else {
            // The same group is used for the next try, so it is reset by hand here.
            g(id).pieces.clear();
            g(id).cells.clear();
            g(id).shape = MatchShape::None;
        }
    }
    // One group is in hand whenever the loop ends, and it was never queued.
    deleteGroup(id);
    clearReserved();
}

// Judging right and down from each cell covers every neighbouring pair once. The array needs two
// entries per cell: with 8 columns, cell (2, 3) is k = 19 and fills entries 38 and 39.
int Game::judgeSwaps(int* values) {
    const int cols = _setup.cols;
    for (int i = 0; i < _setup.rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            const int k = i * cols + j;
            values[2 * k] =
                canSwap({i, j}, Direction::Right, nullptr, false, false, nullptr, nullptr);
            values[2 * k + 1] =
                canSwap({i, j}, Direction::Down, nullptr, false, false, nullptr, nullptr);
        }
    }
    return 2 * _setup.rows * cols;
}

void Game::rankedSwaps(std::vector<SwapOption>& out) {
    out.clear();
    int values[2 * kCellCount];
    int order[2 * kCellCount];
    const int n = judgeSwaps(values);
    rankByValue(values, order, n);
    const int cols = _setup.cols;
    for (int i = 0; i < n; ++i) {
        const int k = order[i];
        // Swaps that can't be made are dropped, while those that match nothing (0) stay in the
        // list.
        if (values[k] < 0)
            continue;
        // Undoes the numbering of judgeSwaps(): with 8 columns, entry 39 is cell 19, so row 2,
        // column 3, and being odd it means down.
        out.push_back({pro::IntVec2((k / 2) / cols, (k / 2) % cols),
                       k % 2 ? Direction::Down : Direction::Right, values[k]});
    }
}

// ---- areas ----

int Game::addAliveAt(int row, int col, std::vector<int>& list) {
    // Positions off the board are turned away here, so area shapes may reach past the edge.
    // Duplicates are not checked: a list filled from overlapping areas can name a piece twice.
    if (!inside(row, col))
        return 0;
    const int q = _pieceGrid[row][col];
    if (q == kNone || p(q).dying || p(q).moving || !isExplodable(p(q).kind.type))
        return 0;
    list.push_back(q);
    return 1;
}

void Game::aliveAtRow(int row, int col, std::vector<int>& list, bool centre) {
    visitRow({_setup.rows, _setup.cols}, row, col, centre,
             [&](int r, int cc) { addAliveAt(r, cc, list); });
}

void Game::aliveAtCol(int row, int col, std::vector<int>& list, bool centre) {
    visitColumn({_setup.rows, _setup.cols}, row, col, centre,
                [&](int r, int cc) { addAliveAt(r, cc, list); });
}

void Game::aliveAtFlame(int row, int col, std::vector<int>& list, bool centre) {
    visitFlame({_setup.rows, _setup.cols}, row, col, centre,
               [&](int r, int cc) { addAliveAt(r, cc, list); });
}

void Game::aliveAtBigFlame(int r1, int c1, int r2, int c2, std::vector<int>& list) {
    visitBigFlame({_setup.rows, _setup.cols}, r1, c1, r2, c2,
                  [&](int r, int cc) { addAliveAt(r, cc, list); });
}

void Game::addCellAt(int row, int col, std::vector<int>& list) {
    if (!inside(row, col))
        return;
    const int cell = _grid[row][col];
    if (cell == kNone || c(cell).blank)
        return;
    // Unlike the piece lists, cell lists stay free of duplicates, and a cell counts even when no
    // piece stands in it.
    addUnique(list, cell);
}

void Game::cellsAtRow(int row, int col, std::vector<int>& list, bool centre) {
    if (row < 0 || row >= _setup.rows)
        return;
    if (centre)
        addCellAt(row, col, list);
    // The distance to the farther edge: for column 2 of 8 it is max(2, 5) = 5. On the shorter side
    // the positions beyond the edge are dropped by addCellAt(), and the list runs outwards from
    // the centre.
    const int reach = std::max(col, _setup.cols - col - 1);
    for (int d = 1; d <= reach; ++d) {
        addCellAt(row, col - d, list);
        addCellAt(row, col + d, list);
    }
}

void Game::cellsAtCol(int row, int col, std::vector<int>& list, bool centre) {
    if (col < 0 || col >= _setup.cols)
        return;
    if (centre)
        addCellAt(row, col, list);
    // Takes the farther of the top and bottom edges, so one loop serves both directions.
    const int reach = std::max(row, _setup.rows - row - 1);
    for (int d = 1; d <= reach; ++d) {
        addCellAt(row - d, col, list);
        addCellAt(row + d, col, list);
    }
}

void Game::cellsAtFlame(int row, int col, std::vector<int>& list, bool centre) {
    // Uses the same visitor as aliveAtFlame(), so pieces and cells of a flame come from one shape.
    visitFlame({_setup.rows, _setup.cols}, row, col, centre,
               [&](int r, int cc) { addCellAt(r, cc, list); });
}

void Game::cellsOfPieces(const std::vector<int>& pieces, std::vector<int>& cells) {
    for (int q : pieces) {
        // Pieces that are dying, moving or without a cell add nothing, so the cell list can be
        // shorter than the piece list.
        if (q == kNone || p(q).dying || p(q).moving || p(q).cell == kNone)
            continue;
        addUnique(cells, p(q).cell);
    }
}

}  // namespace rules
