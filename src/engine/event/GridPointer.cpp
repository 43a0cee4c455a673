#include "engine/event/GridPointer.h"

#include <cstdlib>

#include "engine/event/InputQueue.h"

namespace engine {
namespace {

constexpr float kClickSlop = 0.25f;  // of a cell: a press that moves less is a click

}  // namespace

void GridPointer::setGrid(PointerGrid* grid) {
    if (grid == _grid)
        return;
    _grid = grid;
    _picked.reset();
    _cursorShown = false;
    if (grid)
        _cursor = grid->firstCell();
}

bool GridPointer::neighbours(const GridCell& a, const GridCell& b) {
    return std::abs(a.col - b.col) + std::abs(a.row - b.row) == 1;
}

void GridPointer::swap(const GridCell& from, const GridCell& to) {
    const Vec2 a = _grid->centreOf(from), b = _grid->centreOf(to);
    _queue.touchBegan(a);
    _queue.touchMoved(b);
    _queue.touchEnded(b);
    _picked.reset();
}

void GridPointer::touchBegan(const Vec2& point) {
    _downAt = point;
    _dragged = false;
    _swallowed = false;
    _cursorShown = false;
    if (isActive() && _grid->tapsPieces())
        _picked.reset();  // a booster's pick: the touch is the grid's own tap
    if (isActive() && _picked) {
        const std::optional<GridCell> here = _grid->pieceAt(point);
        if (here && neighbours(*here, *_picked)) {
            _swallowed = true;  // this press is the second click: the rest of it is ours
            swap(*_picked, *here);
            return;
        }
    }
    _queue.touchBegan(point);
}

void GridPointer::touchMoved(const Vec2& point) {
    if (_swallowed)
        return;
    if (_grid && (point - _downAt).length() > kClickSlop * _grid->pitch())
        _dragged = true;
    _queue.touchMoved(point);
}

void GridPointer::touchEnded(const Vec2& point) {
    if (_swallowed) {
        _swallowed = false;
        return;
    }
    _queue.touchEnded(point);
    if (!isActive() || _dragged || (point - _downAt).length() > kClickSlop * _grid->pitch()) {
        _picked.reset();  // a drag plays by itself and lets a picked piece go
        return;
    }
    if (_grid->tapsPieces())
        return;
    const std::optional<GridCell> here = _grid->pieceAt(_downAt);
    if (here && (!_picked || *_picked != *here))
        _picked = here;
    else
        _picked.reset();  // a click on the picked piece again, or off the pieces
}

std::optional<GridCell> GridPointer::stepFrom(const GridCell& from, KeyCode arrow) const {
    const int dc = arrow == KeyCode::Left ? -1 : arrow == KeyCode::Right ? 1 : 0;
    const int dr = arrow == KeyCode::Up ? -1 : arrow == KeyCode::Down ? 1 : 0;
    if (!_grid || (dc == 0 && dr == 0))
        return std::nullopt;
    // Holes in the grid are stepped over.
    GridCell next = from;
    for (int step = 0; step < 16; ++step) {
        next = {next.col + dc, next.row + dr};
        if (_grid->isCell(next))
            return next;
    }
    return std::nullopt;
}

bool GridPointer::canStep(KeyCode arrow) const {
    return stepFrom(_cursor, arrow).has_value();
}

void GridPointer::showCursorAt(const GridCell& cell) {
    if (!_grid || !_grid->isCell(cell))
        return;
    _cursor = cell;
    _cursorShown = true;
}

bool GridPointer::keyPressed(KeyCode key) {
    if (!isActive())
        return false;
    if (key != KeyCode::Left && key != KeyCode::Right && key != KeyCode::Up &&
        key != KeyCode::Down && key != KeyCode::Enter && key != KeyCode::Space)
        return false;
    if (_grid->tapsPieces())
        _picked.reset();
    if (!_cursorShown) {
        // The first key shows where the cursor is (on the picked piece, if any).
        _cursorShown = true;
        if (_picked)
            _cursor = *_picked;
        if (!_grid->isCell(_cursor))
            _cursor = _grid->firstCell();
        if (key == KeyCode::Enter || key == KeyCode::Space || !_picked)
            return true;
    }
    if ((key == KeyCode::Enter || key == KeyCode::Space) && _grid->tapsPieces()) {
        _queue.tap(_grid->centreOf(_cursor));
        return true;
    }
    if (key == KeyCode::Enter || key == KeyCode::Space) {
        const std::optional<GridCell> here = _grid->pieceAt(_grid->centreOf(_cursor));
        if (_picked && *_picked == _cursor)
            _picked.reset();
        else if (here)
            _picked = here;
        return true;
    }
    const int dc = key == KeyCode::Left ? -1 : key == KeyCode::Right ? 1 : 0;
    const int dr = key == KeyCode::Up ? -1 : key == KeyCode::Down ? 1 : 0;
    if (_picked) {
        const GridCell to{_picked->col + dc, _picked->row + dr};
        _cursor = to;
        if (_grid->isCell(to))
            swap(*_picked, to);
        else
            _cursor = *_picked;
        _picked.reset();
        return true;
    }
    // At the edge the cursor stays.
    if (const std::optional<GridCell> next = stepFrom(_cursor, key))
        _cursor = *next;
    return true;
}

}  // namespace engine
