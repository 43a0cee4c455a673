// GridPointer: plays a grid of pieces (the board) by mouse clicks and by a key cursor, through
// the same touches a finger gives.
//
// A click on a piece picks it; a click on one of its four neighbours then swaps the two, a
// click anywhere else (or on the piece again) lets it go. The arrow keys move a cursor over
// the grid, Enter picks the piece under it and an arrow then swaps it that way. A swap is
// queued as a short drag from the piece's centre to its neighbour's, so the grid's own touch
// code judges it: there is no second set of rules here. Every other touch passes unchanged.
// While the grid taps pieces (a booster waiting for its pieces), nothing is picked and Enter
// taps the cell under the cursor. At the grid's edge an arrow goes nowhere (canStep): the
// desktop controls then take the keys to the buttons around the grid.
//
// The grid (a PointerGrid, set while it is on screen) says where its cells are; points are in
// design coordinates, cells counted from the top left (row grows downwards).
#pragma once

#include <optional>

#include "engine/core/Types.h"
#include "engine/event/Event.h"

namespace engine {

class InputQueue;

struct GridCell {
    int col = 0;
    int row = 0;
    bool operator==(const GridCell& o) const { return col == o.col && row == o.row; }
    bool operator!=(const GridCell& o) const { return !(*this == o); }
};

class PointerGrid {
public:
    virtual ~PointerGrid() = default;
    // Whether the grid takes input now (no dialog over it, not paused, not over).
    virtual bool acceptsInput() const = 0;
    // The cell at a point, when there is one a player could move a piece from.
    virtual std::optional<GridCell> pieceAt(const Vec2& point) const = 0;
    // Whether a cell is part of the grid (the cursor may rest on it).
    virtual bool isCell(const GridCell& cell) const = 0;
    virtual Vec2 centreOf(const GridCell& cell) const = 0;
    // The distance between neighbouring centres.
    virtual float pitch() const = 0;
    // Where the cursor first shows.
    virtual GridCell firstCell() const = 0;
    // The grid's extent: cells lie in columns 0..columns()-1 and rows 0..rows()-1.
    virtual int columns() const = 0;
    virtual int rows() const = 0;
    // Whether a press on a piece is a plain tap (a booster choosing its pieces) instead of
    // the start of a swap: nothing is picked, and Enter taps the cell under the cursor.
    virtual bool tapsPieces() const { return false; }
};

class GridPointer {
public:
    explicit GridPointer(InputQueue& queue) : _queue(queue) {}

    // The grid on screen, or null. A new grid starts with nothing picked and no cursor.
    void setGrid(PointerGrid* grid);
    PointerGrid* grid() const { return _grid; }
    bool isActive() const { return _grid && _grid->acceptsInput(); }

    // Touches (design points); each is queued as given unless it completes a click swap.
    void touchBegan(const Vec2& point);
    void touchMoved(const Vec2& point);
    void touchEnded(const Vec2& point);
    // Arrows, Enter and Space; true when the key was used.
    bool keyPressed(KeyCode key);

    // Whether an arrow would move the cursor (a cell lies that way); false at the edge.
    bool canStep(KeyCode arrow) const;
    // Shows the cursor on `cell` (keys coming back to the grid); hides it (keys leaving it).
    void showCursorAt(const GridCell& cell);
    void hideCursor() { _cursorShown = false; }

    std::optional<GridCell> picked() const { return _picked; }
    // The key cursor, once a key has shown it (a click hides it again).
    std::optional<GridCell> cursor() const {
        return _cursorShown ? std::optional(_cursor) : std::nullopt;
    }

private:
    void swap(const GridCell& from, const GridCell& to);
    // The next cell from the cursor that way, stepping over holes.
    std::optional<GridCell> stepFrom(const GridCell& from, KeyCode arrow) const;
    static bool neighbours(const GridCell& a, const GridCell& b);

    InputQueue& _queue;
    PointerGrid* _grid = nullptr;
    std::optional<GridCell> _picked;
    GridCell _cursor;
    bool _cursorShown = false;
    // The touch now down: where it began, whether it passes to the queue, how far it went.
    Vec2 _downAt;
    bool _swallowed = false;
    bool _dragged = false;
};

}  // namespace engine
