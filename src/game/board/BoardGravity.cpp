// Gravity and refill. dropCandies plans every fall at once on an integer map of the
// board, then starts all movements together:
//   1. the drop map: 1 a piece that may still fall, 0 an empty cell, -1 an open hole
//      pieces fall through, -2 blocked (closed hole, pocket cell, a piece that cannot move);
//   2. sweeps from the bottom row up fill each empty cell: first straight falls until
//      nothing changes, then diagonal slides, then straight falls again;
//   3. each filling piece collects a CandyPath of steps (recorded upwards, so last move
//      first); a piece taken further in a later sweep puts the new steps in front;
//   4. pieces start moving from the bottom row up and land through endMove.
// New pieces come from active sources; each waits one step per piece its source already
// gave in this drop, so a column refills as a falling column.
#include "game/board/Board.h"
#include "game/board/CandyPath.h"
#include "game/board/CandySource.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"

namespace {
constexpr int kPiece = 1;
constexpr int kEmpty = 0;
constexpr int kOpenHole = -1;
constexpr int kBlocked = -2;
}  // namespace

int Board::dropMapAt(int row, int col) const {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return kBlocked;
    return drop.map[row][col];
}

void Board::resetSourceCells() {
    auto blankNoBlock = [](const Cell* c) { return c->isBlank && c->blockNumber == 0; };
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            Cell* cell = cells[i][j];
            if (!cell || !cell->source)
                continue;
            bool active = true;
            for (int r = i - 1; r >= 0; --r) {
                const Cell* above = cells[r][j];
                if (!above || !above->isBlank) {
                    active = false;
                    break;
                }
            }
            if (!active && cell->blockNumber == 0 && i > 0) {
                const Cell* above = cells[i - 1][j];
                auto sideOk = [&](int c) {
                    if (c < 0 || c >= cols)
                        return true;
                    const Cell* side = cells[i - 1][c];
                    return !side || blankNoBlock(side);
                };
                active = above && above->isBlank && !above->isOpen && above->blockNumber == 0 &&
                         sideOk(j - 1) && sideOk(j + 1);
            }
            cell->isSource = active;
            if (active)
                cell->source->resetPos();
        }
    }
}

bool Board::dropCandies() {
    planDrop();
    return startPlannedMoves();
}

void Board::planDrop() {
    resetSourceCells();
    for (CandySource* s : sources)
        s->resetForMove();

    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            Cell* cell = cells[i][j];
            if (!cell) {
                drop.map[i][j] = kBlocked;
                continue;
            }
            cell->resetForMove();
            CandySprite* piece = cell->savedPiece;
            if (piece)
                piece->resetForMove();
            if (cell->isBlank)
                drop.map[i][j] = cell->isOpen ? kOpenHole : kBlocked;
            else if (cell->isPocketCell)
                drop.map[i][j] = kBlocked;
            else if (!piece)
                drop.map[i][j] = kEmpty;
            else
                drop.map[i][j] = piece->isMovable() ? kPiece : kBlocked;
        }
    }

    while (simulateVerticalDrop() > 0) {
    }
    while (simulateDiagonalDrop() > 0) {
    }
    while (simulateVerticalDrop() > 0) {
    }
}

bool Board::startPlannedMoves() {
    bool moved = false;
    for (int i = rows - 1; i >= 0; --i) {
        for (int j = 0; j < cols; ++j) {
            Cell* cell = cells[i][j];
            if (cell && cell->savedPiece && cell->savedPiece->startMove(cell))
                moved = true;
        }
    }
    return moved;
}

// Takes the planned piece out of cell (row, col).
static CandySprite* takeSaved(Board::DropPlan& drop, Cell* cell, int row, int col) {
    CandySprite* piece = cell ? cell->savedPiece : nullptr;
    if (cell)
        cell->savedPiece = nullptr;
    drop.map[row][col] = kEmpty;
    return piece;
}

CandySprite* Board::queryVerticalDrop(int row, int col, CandyPath& path) {
    for (int r = row; r >= 0; --r) {
        Cell* cell = cells[r][col];
        switch (drop.map[r][col]) {
            case kEmpty:
                path.addStep(CandyPath::Fall, 1);
                if (cell && cell->isSource && cell->source) {
                    path.addStep(CandyPath::Wait, cell->source->reserved.count);
                    return cell->source->reserveCandy();
                }
                break;
            case kPiece:
                return takeSaved(drop, cell, r, col);
            case kOpenHole:
                path.addStep(CandyPath::Fall, 1);
                break;
            default:
                return nullptr;
        }
    }
    return nullptr;
}

CandySprite* Board::queryDiagonalDrop(int row, int col, CandyPath& path) {
    if (row < 0 || col < 0 || col >= cols)
        return nullptr;
    const int v = drop.map[row][col];
    if (v == kPiece)
        return takeSaved(drop, cells[row][col], row, col);
    if (v != kEmpty || drop.deadEnds[row][col])
        return nullptr;

    struct Attempt {
        int code;  // step added before looking further up; -1 for the straight query
        int dRow, dCol;
    };
    static constexpr Attempt kAttempts[] = {
        {-1, 0, 0},
        {CandyPath::Fall, -1, 0},
        {CandyPath::FromUpperLeft, -1, -1},
        {CandyPath::FromUpperRight, -1, 1},
    };
    for (const Attempt& a : kAttempts) {
        CandyPath trial;
        path.copyTo(trial);
        CandySprite* piece = nullptr;
        if (a.code < 0) {
            piece = queryVerticalDrop(row, col, trial);
        } else {
            trial.addStep(a.code, 1);
            piece = queryDiagonalDrop(row + a.dRow, col + a.dCol, trial);
        }
        if (piece) {
            trial.copyTo(path);
            return piece;
        }
    }
    drop.deadEnds[row][col] = true;
    return nullptr;
}

// One sweep with `query`; the number of cells filled.
template <class Query>
static int sweep(Board& board, Query query) {
    board.drop.forgetDeadEnds();
    int filled = 0;
    for (int i = board.rows - 1; i >= 0; --i) {
        for (int j = 0; j < board.cols; ++j) {
            if (board.drop.map[i][j] != kEmpty)
                continue;
            CandyPath found;
            CandySprite* piece = query(i, j, found);
            if (!piece)
                continue;
            if (Cell* cell = board.cells[i][j])
                cell->savedPiece = piece;
            board.drop.map[i][j] = kPiece;
            board.drop.forgetDeadEnds();  // the map changed
            auto* next = new CandyPath();
            found.copyTo(*next);
            if (piece->path)
                next->addPath(*piece->path);
            piece->setPath(next);
            ++filled;
        }
    }
    return filled;
}

int Board::simulateVerticalDrop() {
    return sweep(*this, [this](int r, int c, CandyPath& p) { return queryVerticalDrop(r, c, p); });
}

int Board::simulateDiagonalDrop() {
    return sweep(*this, [this](int r, int c, CandyPath& p) { return queryDiagonalDrop(r, c, p); });
}

void Board::notifyCandyMoveStart(CandySprite* piece, Cell* from) {
    busyCount += 1;
    if (from && from->row >= 0 && from->col >= 0 && pieces[from->row][from->col] == piece)
        pieces[from->row][from->col] = nullptr;
}

void Board::notifyCandyMoveEnd(CandySprite* piece, Cell* to) {
    busyCount -= 1;
    if (to && to->row >= 0 && to->col >= 0)
        pieces[to->row][to->col] = piece;
}

CandySprite* Board::getJustTopCandy(CandySprite* p, bool& atTop) {
    if (!p || !p->cell)
        return nullptr;
    const Cell* c = p->cell;
    if (c->isButterflyExit || (c->row == 0 && !c->up)) {
        atTop = true;
        return nullptr;
    }
    atTop = false;
    auto movableIn = [](const Cell* n) -> CandySprite* {
        if (!n || n->isBlank || n->isPocketCell)
            return nullptr;
        CandySprite* piece = n->getCandy();
        return piece && piece->isMovable() ? piece : nullptr;
    };
    for (const Cell* n = c->up; n; n = n->up) {
        if (n->isBlank) {
            if (!n->isOpen)
                break;
            continue;
        }
        if (CandySprite* piece = movableIn(n))
            return piece;
        break;
    }
    if (CandySprite* piece = movableIn(c->upLeft))
        return piece;
    return movableIn(c->upRight);
}
