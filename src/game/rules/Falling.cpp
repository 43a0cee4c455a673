// Gravity and refill in a play: which sources send pieces (findActiveSources), the drop's
// plan (planDrop, Gravity.h), drawing new pieces the moment the plan asks, and every fall
// started together from the bottom row up, each landing when its path and the first part of
// its squash have played (FallPath's times).
#include "game/rules/Colours.h"
#include "game/rules/Game.h"
#include "game/rules/Gravity.h"

namespace rules {

void Game::resetSources() {
    SourceBoard map;
    map.cols = _setup.cols;
    for (int i = 0; i < kMaxRows; ++i)
        for (int j = 0; j < kMaxCols; ++j)
            if (_grid[i][j] != kNone) {
                const Cell& cell = c(_grid[i][j]);
                map.cells[i][j] = {true, cell.blank, cell.open, cell.block, cell.hasSource};
            }
    bool active[kMaxRows][kMaxCols];
    findActiveSources(map, active);
    for (int i = 0; i < kMaxRows; ++i)
        for (int j = 0; j < kMaxCols; ++j)
            if (_grid[i][j] != kNone && c(_grid[i][j]).hasSource)
                c(_grid[i][j]).source = active[i][j];
}

bool Game::drop() {
    resetSources();
    DropBoard map;
    map.rows = _setup.rows;
    map.cols = _setup.cols;
    for (int i = 0; i < _setup.rows; ++i) {
        for (int j = 0; j < _setup.cols; ++j) {
            const int id = _grid[i][j];
            if (id == kNone)
                continue;  // carried off by a block: blocked
            Cell& cell = c(id);
            cell.saved = _pieceGrid[i][j];
            const int piece = cell.saved;
            if (piece != kNone) {
                p(piece).hasPath = false;
                p(piece).path.steps.clear();
            }
            DropCell& v = map.cells[i][j];
            if (cell.blank)
                v = cell.open ? DropCell::OpenHole : DropCell::Blocked;
            else if (cell.pocketCell)
                v = DropCell::Blocked;
            else if (piece == kNone)
                v = DropCell::Empty;
            else
                v = isMovable(p(piece).kind.type) ? DropCell::Piece : DropCell::Blocked;
            map.activeSource[i][j] = cell.source && cell.hasSource;
        }
    }
    // New pieces are drawn from the level the moment the plan asks for them.
    std::vector<int> spawned;
    const DropPlan plan = planDrop(map, [&](pro::IntVec2 at) {
        if (_level.colours.empty())
            return false;
        const CandyColor colour =
            drawColourAvoiding({_level.colours.data(), static_cast<int>(_level.colours.size())},
                               CandyColor::None, CandyColor::None, _random);
        const int piece = spawn({CandyType::PrimaryGem, colour, 0}, 0);
        if (piece == kNone)
            return false;
        if (recording())
            emit({.type = EventType::Placed, .piece = piece, .cell = at, .kind = p(piece).kind});
        spawned.push_back(piece);
        return true;
    });
    // Every piece that moves is found before any cell's plan changes.
    std::vector<int> movers;
    movers.reserve(plan.falls.size());
    for (const PlannedFall& fall : plan.falls)
        movers.push_back(fall.isNew() ? spawned[static_cast<size_t>(fall.spawn)]
                                      : c(_grid[fall.from.row][fall.from.col]).saved);
    for (const pro::IntVec2& e : plan.emptied)
        c(_grid[e.row][e.col]).saved = kNone;
    for (size_t k = 0; k < movers.size(); ++k) {
        const PlannedFall& fall = plan.falls[k];
        c(_grid[fall.to.row][fall.to.col]).saved = movers[k];
        p(movers[k]).path = fall.path;
        p(movers[k]).hasPath = true;
    }
    // Every planned move starts now, the bottom row first.
    bool moved = false;
    for (int i = _setup.rows - 1; i >= 0; --i) {
        for (int j = 0; j < _setup.cols; ++j) {
            const int id = _grid[i][j];
            if (id == kNone)
                continue;
            const int piece = c(id).saved;
            if (piece == kNone || !p(piece).hasPath)
                continue;
            const pro::IntVec2 from = p(piece).cell != kNone
                                          ? pro::IntVec2{c(p(piece).cell).row, c(p(piece).cell).col}
                                          : pro::IntVec2::MINUS_ONE;
            startMove(piece);
            // The path replays from its end, then the landing squash: the piece is in its
            // cell a squash step after its last movement, and done two steps later.
            double arrival = 0.0;
            for (auto it = p(piece).path.steps.rbegin(); it != p(piece).path.steps.rend(); ++it) {
                const int code = FallPath::codeOf(*it);
                if (code <= FallPath::FromUpperLeft)
                    arrival +=
                        static_cast<double>(FallPath::stepDuration(code, FallPath::countOf(*it)));
            }
            const double squash = static_cast<double>(FallPath::kSquashTime);
            animate(PieceTrack, piece, static_cast<float>(arrival + 3.0 * squash));
            schedule(PieceTrack, piece, arrival + squash, TimerKind::Land, piece, id);
            if (recording())
                emit({.type = EventType::Moved,
                      .piece = piece,
                      .cell = from,
                      .to = {i, j},
                      .path = p(piece).path});
            p(piece).hasPath = false;
            p(piece).path.steps.clear();
            moved = true;
        }
    }
    return moved;
}

void Game::startMove(int piece) {
    // Whatever it was showing stops; it leaves its cell and counts as moving.
    if (!p(piece).moving)
        stopAll(PieceTrack, piece);
    p(piece).moving = true;
    _busy += 1;
    const int from = p(piece).cell;
    if (from != kNone && c(from).row >= 0 && c(from).col >= 0 && pieceOfCell(from) == piece)
        _pieceGrid[c(from).row][c(from).col] = kNone;
}

void Game::endMove(int piece, int cellId) {
    p(piece).cell = cellId;
    _busy -= 1;
    if (cellId != kNone && c(cellId).row >= 0 && c(cellId).col >= 0)
        _pieceGrid[c(cellId).row][c(cellId).col] = piece;
    p(piece).moving = false;
    if (recording())
        emit({.type = EventType::Landed, .piece = piece, .to = {c(cellId).row, c(cellId).col}});
    if (p(piece).kind.type == CandyType::Butterfly && p(piece).cell != kNone) {
        // Its look follows how near the exit it is.
        const Cell& cell = c(p(piece).cell);
        int urgency = 0;
        if (cell.butterflyExit)
            urgency = 2;
        else if (cell.up != kNone && c(cell.up).butterflyExit)
            urgency = 1;
        if (urgency != p(piece).urgency) {
            p(piece).urgency = urgency;
            playAnimation(piece, -1, TimerKind::DeathEnds);
        }
    }
}

int Game::pieceAbove(int piece, bool& atTop) {
    if (piece == kNone || p(piece).cell == kNone)
        return kNone;
    const Cell& cell = c(p(piece).cell);
    if (cell.butterflyExit || (cell.row == 0 && cell.up == kNone)) {
        atTop = true;
        return kNone;
    }
    atTop = false;
    auto movableIn = [this](int n) {
        if (n == kNone || c(n).blank || c(n).pocketCell)
            return kNone;
        const int q = pieceOfCell(n);
        return q != kNone && isMovable(p(q).kind.type) ? q : kNone;
    };
    for (int n = cell.up; n != kNone; n = c(n).up) {
        if (c(n).blank) {
            if (!c(n).open)
                break;
            continue;
        }
        const int q = movableIn(n);
        if (q != kNone)
            return q;
        break;
    }
    const int left = movableIn(cell.upLeft);
    if (left != kNone)
        return left;
    return movableIn(cell.upRight);
}

}  // namespace rules
