// Gravity's planner: the sweeps and the two queries over the drop map.
#include "game/rules/Gravity.h"

#include <algorithm>
#include <array>

namespace rules {

// The array has no initial values of its own, so the whole grid is filled here. A cell the caller
// leaves unset neither takes a piece nor lets one through.
DropBoard::DropBoard() {
    for (auto& row : cells)
        for (DropCell& c : row)
            c = DropCell::Blocked;
}

// The limits are those of the full array, not the rows and columns in use. An index off the array
// reads as Blocked, so callers need no check of their own.
DropCell DropBoard::at(int row, int col) const {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return DropCell::Blocked;
    return cells[row][col];
}

namespace {

constexpr int kNone = -1;
// Ids below kCells encode a starting cell: with 11 columns, (2, 3) is 2 * 11 + 3 = 25. The first
// new piece gets 99.
constexpr int kCells = kMaxRows * kMaxCols;

// The plan in the making. A piece is known by an id: a cell's index for the pieces on the
// board at the start, kCells + n for the n-th new piece.
class Planner {
public:
    // The board and the draw function are held by reference and must outlive the planner. Row and
    // column counts outside the array are clamped, so the sweeps can't index past it.
    Planner(const DropBoard& board, const SourceDraw& draw)
        : _board(board),
          _draw(draw),
          _rows(std::clamp(board.rows, 0, kMaxRows)),
          _cols(std::clamp(board.cols, 0, kMaxCols)) {
        for (int i = 0; i < kMaxRows; ++i)
            for (int j = 0; j < kMaxCols; ++j) {
                _map[i][j] = board.at(i, j);
                _held[i][j] = _map[i][j] == DropCell::Piece ? i * kMaxCols + j : kNone;
            }
    }

    DropPlan run() {
        // The loop ends because each fill either brings a piece down to a lower row or puts a new
        // one into an empty cell, and both can happen only a limited number of times.
        while (sweep(&Planner::vertical) > 0) {
        }
        while (sweep(&Planner::diagonal) > 0) {
        }
        while (sweep(&Planner::vertical) > 0) {
        }
        DropPlan plan;
        for (int i = 0; i < kMaxRows; ++i)
            for (int j = 0; j < kMaxCols; ++j)
                plan.map[i][j] = _map[i][j];
        for (int i = kMaxRows - 1; i >= 0; --i)
            for (int j = 0; j < kMaxCols; ++j) {
                if (i >= _rows || j >= _cols)
                    continue;
                // Compared with the board at the start, not the working map: a cell that was empty
                // before the drop and still is does not count as emptied.
                const bool hadPiece = _board.at(i, j) == DropCell::Piece;
                const int id = _held[i][j];
                if (id == kNone) {
                    if (hadPiece)
                        plan.emptied.push_back({i, j});
                    continue;
                }
                if (!_moved[id])
                    continue;  // it stays where it stood
                PlannedFall fall;
                fall.to = {i, j};
                // The id gives the origin back however often the piece was taken: 25 gives (25 /
                // 11, 25 % 11) = (2, 3), while 101 is new piece 2.
                if (id >= kCells) {
                    fall.from = {-1, -1};
                    fall.spawn = id - kCells;
                } else {
                    fall.from = {id / kMaxCols, id % kMaxCols};
                }
                fall.path = _paths[id];
                plan.falls.push_back(std::move(fall));
            }
        // The path list grows by one for each piece a source gives and by nothing else, so the
        // surplus over kCells is their number.
        plan.spawns = static_cast<int>(_paths.size()) - kCells;
        return plan;
    }

private:
    using Query = int (Planner::*)(int row, int col, FallPath& path);

    // Takes the piece planned in (row, col) out of it.
    int take(int row, int col) {
        // The cell becomes Empty at once, so a sweep, which works upwards, can refill it when it
        // gets there. The caller must place the returned id, or the piece drops out of the plan.
        const int id = _held[row][col];
        _held[row][col] = kNone;
        _map[row][col] = DropCell::Empty;
        return id;
    }

    // An empty draw function gives no piece instead of throwing. The path and moved lists must
    // grow together, because the new id indexes both.
    int reserve(int row, int col) {
        if (!_draw || !_draw({row, col}))
            return kNone;
        ++_reserved[row][col];
        _paths.emplace_back();
        _moved.push_back(false);
        return static_cast<int>(_paths.size()) - 1;
    }

    // Steps are added from the landing cell upwards, one for each cell left on the way. From an
    // empty row 5 to a piece in row 2 with 4 and 3 empty, that is three falls.
    int vertical(int row, int col, FallPath& path) {
        for (int r = row; r >= 0; --r) {
            switch (_map[r][col]) {
                case DropCell::Empty:
                    path.addStep(FallPath::Fall, 1);
                    // A source is asked only once its own cell is empty in the map, so a piece
                    // standing there goes first. If the draw fails, the search ends here and looks
                    // no higher.
                    if (_board.activeSource[r][col]) {
                        // The count is read before reserve() raises it: the first piece from a
                        // source waits 0, the third waits 2.
                        path.addStep(FallPath::Wait, _reserved[r][col]);
                        return reserve(r, col);
                    }
                    break;
                case DropCell::Piece:
                    return take(r, col);
                case DropCell::OpenHole:
                    path.addStep(FallPath::Fall, 1);
                    break;
                default:
                    return kNone;
            }
        }
        return kNone;
    }

    int diagonal(int row, int col, FallPath& path) {
        if (row < 0 || row >= _rows || col < 0 || col >= _cols)
            return kNone;
        const DropCell v = _map[row][col];
        if (v == DropCell::Piece)
            return take(row, col);
        // An open hole ends this query too; holes are crossed only by the straight query. The
        // dead-end mark stops the recursion from exploring a cell again when several routes lead
        // to it.
        if (v != DropCell::Empty || _deadEnd[row][col])
            return kNone;

        struct Attempt {
            int code;  // the step added before looking further up; -1 for the straight query
            int dRow, dCol;
        };
        static constexpr Attempt kAttempts[] = {
            {-1, 0, 0},
            {FallPath::Fall, -1, 0},
            {FallPath::FromUpperLeft, -1, -1},
            {FallPath::FromUpperRight, -1, 1},
        };
        for (const Attempt& a : kAttempts) {
            // Each attempt works on its own copy, so steps of a failed route don't end up in the
            // path.
            FallPath trial = path;
            int id = kNone;
            if (a.code < 0) {
                id = vertical(row, col, trial);
            } else {
                trial.addStep(a.code, 1);
                id = diagonal(row + a.dRow, col + a.dCol, trial);
            }
            if (id != kNone) {
                path = std::move(trial);
                return id;
            }
        }
        // Asking again gives the same answer until the map changes.
        _deadEnd[row][col] = true;
        return kNone;
    }

    // A fill changes both the cell filled and the one the piece left, so a cell marked earlier may
    // now lead to a piece.
    void forgetDeadEnds() {
        for (auto& row : _deadEnd)
            row.fill(false);
    }

    // One sweep with `query`; the number of cells filled.
    int sweep(Query query) {
        forgetDeadEnds();
        int filled = 0;
        for (int i = _rows - 1; i >= 0; --i) {
            for (int j = 0; j < _cols; ++j) {
                if (_map[i][j] != DropCell::Empty)
                    continue;
                FallPath found;
                const int id = (this->*query)(i, j, found);
                if (id == kNone)
                    continue;
                // The id is already out of its old cell here, so it stands in one cell at a time.
                _held[i][j] = id;
                _map[i][j] = DropCell::Piece;
                forgetDeadEnds();  // the map changed
                if (_moved[id])
                    found.addPath(_paths[id]);
                _paths[id] = std::move(found);
                _moved[id] = true;
                ++filled;
            }
        }
        return filled;
    }

    const DropBoard& _board;
    const SourceDraw& _draw;
    const int _rows, _cols;  // in use, within the grid
    DropCell _map[kMaxRows][kMaxCols];
    int _held[kMaxRows][kMaxCols];  // the id of the piece planned in each cell, or kNone
    int _reserved[kMaxRows][kMaxCols] = {};
    std::array<std::array<bool, kMaxCols>, kMaxRows> _deadEnd{};
    std::vector<FallPath> _paths = std::vector<FallPath>(kCells);  // by piece id
    std::vector<bool> _moved = std::vector<bool>(kCells, false);   // has a path in this plan
};

}  // namespace

// Every entry of the full array is written, so the caller need not clear it. In row 0 the loop
// upwards has nothing to check and the source stays on.
void findActiveSources(const SourceBoard& board, bool (&active)[kMaxRows][kMaxCols]) {
    using Cell = SourceBoard::Cell;
    auto blankNoBlock = [](const Cell& c) { return c.blank && c.block == 0; };
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            const Cell& cell = board.cells[i][j];
            active[i][j] = false;
            if (!cell.exists || !cell.source)
                continue;
            bool on = true;
            for (int r = i - 1; r >= 0; --r) {
                const Cell& above = board.cells[r][j];
                if (!above.exists || !above.blank) {
                    on = false;
                    break;
                }
            }
            // The second chance for a source under a playable cell. With a source in (3, 4), a
            // closed hole in (2, 4) and a playable (1, 4), the column test fails at row 1, and the
            // cells (2, 3) and (2, 5) decide.
            if (!on && cell.block == 0 && i > 0) {
                const Cell& above = board.cells[i - 1][j];
                auto sideOk = [&](int c) {
                    if (c < 0 || c >= board.cols)
                        return true;
                    const Cell& side = board.cells[i - 1][c];
                    return !side.exists || blankNoBlock(side);
                };
                on = above.exists && above.blank && !above.open && above.block == 0 &&
                     sideOk(j - 1) && sideOk(j + 1);
            }
            active[i][j] = on;
        }
    }
}

DropPlan planDrop(const DropBoard& board, const SourceDraw& draw) {
    // The temporary planner lives until run() has returned, and the plan holds its own copies of
    // map and paths.
    return Planner(board, draw).run();
}

}  // namespace rules
