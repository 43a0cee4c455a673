/*
 * Answers the pointer code's questions from the live board and keeps no state of its own. Grid
 * cells are built column first, while the board's positions and arrays go row first, so each
 * method converts between the two orders.
 */
#include "game/scenes/BoardPointerGrid.h"

#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"

bool BoardPointerGrid::acceptsInput() const {
    // Checks the pointer before using it; the other methods do not, so they need a board.
    return _board && _board->rootNode && !_board->isHeld() && !_board->hasEnded();
}

bool BoardPointerGrid::isCell(const engine::GridCell& cell) const {
    const pro::IntVec2 pos(cell.row, cell.col);
    if (!_board->isInside(pos))
        return false;
    const Cell* c = _board->cells[pos.row][pos.col];
    return c && !c->isBlank;
}

std::optional<engine::GridCell> BoardPointerGrid::pieceAt(const engine::Vec2& point) const {
    pro::IntVec2 pos;
    if (!_board->worldToCell(point, &pos))
        return std::nullopt;
    const engine::GridCell cell{pos.col, pos.row};
    if (!isCell(cell))
        return std::nullopt;
    const CandySprite* piece = _board->cells[pos.row][pos.col]->getCandy();
    if (!piece || !piece->isMovable())
        return std::nullopt;
    return cell;
}

engine::Vec2 BoardPointerGrid::centreOf(const engine::GridCell& cell) const {
    return _board->cellToWorld(pro::IntVec2(cell.row, cell.col));
}

float BoardPointerGrid::pitch() const {
    // Measured between columns 0 and 1 of row 0, whether or not cells exist there.
    const engine::Vec2 a = centreOf({0, 0}), b = centreOf({1, 0});
    return (b - a).length();
}

engine::GridCell BoardPointerGrid::firstCell() const {
    // Prefers the middle, then the first usable cell row by row; without one, the middle is
    // returned although isCell refuses it.
    const engine::GridCell middle{_board->cols / 2, _board->rows / 2};
    if (isCell(middle))
        return middle;
    for (int r = 0; r < _board->rows; ++r)
        for (int c = 0; c < _board->cols; ++c)
            if (isCell({c, r}))
                return {c, r};
    return middle;
}

int BoardPointerGrid::columns() const {
    return _board->cols;
}

int BoardPointerGrid::rows() const {
    return _board->rows;
}

bool BoardPointerGrid::tapsPieces() const {
    return _board->inBoosterMode();
}
