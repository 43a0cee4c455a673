// BoardPointerGrid: the board as the desktop controls see it: where its cells are on screen
// and which hold a piece a player could move. It only reads the board; swaps and a booster's
// picks still go through the board's touch code.
#pragma once

#include "engine/event/GridPointer.h"

class Board;

class BoardPointerGrid : public engine::PointerGrid {
public:
    explicit BoardPointerGrid(Board* board) : _board(board) {}

    bool acceptsInput() const override;
    std::optional<engine::GridCell> pieceAt(const engine::Vec2& point) const override;
    bool isCell(const engine::GridCell& cell) const override;
    engine::Vec2 centreOf(const engine::GridCell& cell) const override;
    float pitch() const override;
    engine::GridCell firstCell() const override;
    int columns() const override;
    int rows() const override;
    // A booster waiting for its pieces takes taps, not swaps.
    bool tapsPieces() const override;

private:
    Board* _board;
};
