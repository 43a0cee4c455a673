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
    const std::optional<GridCell> here = _grid->pieceAt(_downAt);
    if (here && (!_picked || *_picked != *here))
        _picked = here;
    else
        _picked.reset();  // a click on the picked piece again, or off the pieces
}

bool GridPointer::keyPressed(KeyCode key) {
    if (!isActive())
        return false;
    if (key != KeyCode::Left && key != KeyCode::Right && key != KeyCode::Up &&
        key != KeyCode::Down && key != KeyCode::Enter && key != KeyCode::Space)
        return false;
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
    // Holes in the grid are stepped over; at the edge the cursor stays.
    GridCell next = _cursor;
    for (int step = 0; step < 16; ++step) {
        next = {next.col + dc, next.row + dr};
        if (_grid->isCell(next)) {
            _cursor = next;
            break;
        }
    }
    return true;
}

}  // namespace engine
