// Gravity and refill on the board. dropCandies describes the board to the rules' planner
// (game/rules/Gravity.h: the drop map and the active sources), which decides every fall
// and asks the sources for new pieces as it goes; the board then gives each moving piece
// its path and starts all movements together, from the bottom row up, landing through
// endMove.
#include "game/board/Board.h"
#include "game/board/CandyPath.h"
#include "game/board/CandySource.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"

// Reads the map kept from the last planDrop, so it shows the board as it was planned, not changes
// made since. The bounds are those of the array, not the level's rows and cols.
int Board::dropMapAt(int row, int col) const {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return static_cast<int>(rules::DropCell::Blocked);
    return static_cast<int>(drop.map[row][col]);
}

// Recomputes which source cells are active. Only cells that own a source are touched, and one that
// is no longer active has its isSource flag cleared.
void Board::resetSourceCells() {
    rules::SourceBoard map;
    map.cols = cols;
    for (int i = 0; i < kMaxRows; ++i)
        for (int j = 0; j < kMaxCols; ++j)
            if (const Cell* c = cells[i][j])
                map.cells[i][j] = {true, c->isBlank, c->isOpen, c->blockNumber,
                                   c->source != nullptr};
    bool active[kMaxRows][kMaxCols];
    rules::findActiveSources(map, active);
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            Cell* cell = cells[i][j];
            if (!cell || !cell->source)
                continue;
            cell->isSource = active[i][j];
            if (active[i][j])
                cell->source->resetPos();
        }
    }
}

// Returns true when at least one piece started to move, so a caller can tell a settled board from
// a falling one.
bool Board::dropCandies() {
    planDrop();
    return startPlannedMoves();
}

void Board::planDrop() {
    // Must come first: the activeSource entries filled in below read the isSource flags set here.
    resetSourceCells();
    for (CandySource* s : sources)
        s->resetForMove();

    rules::DropBoard map;
    map.rows = rows;
    map.cols = cols;
    for (int i = 0; i < rows; ++i) {
        for (int j = 0; j < cols; ++j) {
            Cell* cell = cells[i][j];
            if (!cell)
                continue;  // blocked
            cell->resetForMove();
            CandySprite* piece = cell->savedPiece;
            if (piece)
                piece->resetForMove();
            // The order of the tests matters. A blank cell counts as a hole or as blocked whatever
            // it holds, and a pocket cell is blocked even when its piece could move.
            rules::DropCell& v = map.cells[i][j];
            if (cell->isBlank)
                v = cell->isOpen ? rules::DropCell::OpenHole : rules::DropCell::Blocked;
            else if (cell->isPocketCell)
                v = rules::DropCell::Blocked;
            else if (!piece)
                v = rules::DropCell::Empty;
            else
                v = piece->isMovable() ? rules::DropCell::Piece : rules::DropCell::Blocked;
            map.activeSource[i][j] = cell->isSource && cell->source;
        }
    }

    // New pieces are drawn from the level the moment the plan asks for them.
    std::vector<CandySprite*> spawned;
    // A new piece's index in spawned is the fall's spawn number. A source that yields nothing
    // returns false and adds no entry, so after yes, no, yes the pieces are 0 and 1.
    drop = rules::planDrop(map, [&](pro::IntVec2 at) {
        CandySprite* piece = cells[at.row][at.col]->source->reserveCandy();
        if (piece) {
            // Named with the source's cell, not the landing cell, because pairing with the rules'
            // placement compares cells.
            nameSprite(piece, at);
            spawned.push_back(piece);
        }
        return piece != nullptr;
    });
    // Every piece that moves is found before any cell's plan changes.
    std::vector<CandySprite*> movers;
    // With A falling from row 2 to 3 and B from row 1 to 2, storing B first would make the lookup
    // for A find B.
    movers.reserve(drop.falls.size());
    for (const rules::PlannedFall& fall : drop.falls)
        movers.push_back(fall.isNew() ? spawned[static_cast<size_t>(fall.spawn)]
                                      : cells[fall.from.row][fall.from.col]->savedPiece);
    // Clearing precedes filling, so a cell both vacated and refilled keeps its new piece.
    for (const pro::IntVec2& c : drop.emptied)
        cells[c.row][c.col]->savedPiece = nullptr;
    for (size_t k = 0; k < movers.size(); ++k) {
        const rules::PlannedFall& fall = drop.falls[k];
        cells[fall.to.row][fall.to.col]->savedPiece = movers[k];
        movers[k]->setPath(new CandyPath(fall.path));
    }
}

// Each piece is started from its planned destination cell. The loop doesn't stop at the first
// success, since every piece has to get its call.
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

// The slot is cleared only if it still holds this piece; another one that has landed there
// meanwhile stays.
void Board::notifyCandyMoveStart(CandySprite* piece, Cell* from) {
    busyCount += 1;
    if (from && from->row >= 0 && from->col >= 0 && pieces[from->row][from->col] == piece)
        pieces[from->row][from->col] = nullptr;
}

// Balances one notifyCandyMoveStart. The count drops even when there is no destination cell.
void Board::notifyCandyMoveEnd(CandySprite* piece, Cell* to) {
    busyCount -= 1;
    if (to && to->row >= 0 && to->col >= 0)
        pieces[to->row][to->col] = piece;
}

// Finds the piece that could come down next onto p's place: straight above first, then upper left,
// then upper right. If p or its cell is null, atTop keeps the caller's value.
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
    // Open blanks are looked through; a closed blank, an empty cell or an unmovable piece ends the
    // search upwards. The diagonals are tried after that, one cell deep.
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
