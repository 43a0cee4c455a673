// Game: building a play from its setup, the pieces' pool, the clock and its frames, and the
// queries.
//
// Sections:
//   1. construction: cells, blocks, the first fill
//   2. pieces, the pool, cells and groups
//   3. the clock: tracks, timers, one frame, skipping the frames in which nothing happens
//   4. queries
#include "game/rules/Game.h"

#include <algorithm>
#include <limits>

#include "game/rules/Colours.h"

namespace rules {

namespace {

constexpr std::int64_t kForever = std::numeric_limits<std::int64_t>::max();

}  // namespace

// ---- 1. construction ----

Game::Game(const Setup& setup, const Timings& timings, long seed)
    : Game(setup, timings, pro::Random(seed)) {}

Game::Game(const Setup& setup, const Timings& timings, const pro::Random& random, bool record)
    : _setup(setup), _timings(timings), _random(random), _recording(record) {
    _setup.rows = std::clamp(_setup.rows, 1, kMaxRows);
    _setup.cols = std::clamp(_setup.cols, 1, kMaxCols);
    _pieces.reserve(160);
    _groups.reserve(16);
    _level.targetCount = _setup.targetCount;
    for (int k = 0; k < _setup.targetCount; ++k)
        _level.targets[k] = _setup.targets[k];
    _level.moves = _setup.moves;
    _level.colours = _setup.colours;
    buildCells();
    resetNeighbours();
    buildBlocks();
    for (int i = 0; i < _setup.rows; ++i) {
        for (int j = 0; j < _setup.cols; ++j) {
            Cell& cell = c(_grid[i][j]);
            if (cell.blank)
                continue;
            auto lay = [&](CandyType type) {
                const int id = spawn(CandyKind{type, CandyColor::None, 0}, 0);
                p(id).cell = _grid[i][j];
                cell.layers[cell.layerCount++] = id;
            };
            if (_setup.goldTarget && cell.block == 0)
                lay(CandyType::Gold);
            if (_setup.cells[i][j].layer != CandyType::None)
                lay(_setup.cells[i][j].layer);
        }
    }
    _turn.state = TurnState::Start;
    fill();
    // The screen's effects start animating once the board is built.
    if (_timings.screen) {
        _noticeTrack.seq = ++_seq;
        _noticeTrack.end = kForever;
    }
}

void Game::buildCells() {
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            const CellSetup& s = _setup.cells[i][j];
            const int id = i * kMaxCols + j;
            Cell& cell = _cells[id];
            cell.row = i;
            cell.col = j;
            cell.blank = s.blank;
            cell.open = s.open;
            cell.butterflySpawn = s.butterflySpawn;
            cell.butterflyExit = s.butterflyExit;
            cell.source = s.source;
            cell.hasSource = s.source;
            cell.block = s.block;
            cell.pocketCell = s.pocketCell;
            cell.conveyer = s.conveyer;
            cell.conveyerNext = s.conveyerNext;
            _grid[i][j] = id;
            _pieceGrid[i][j] = kNone;
        }
    }
}

void Game::resetNeighbours() {
    const int rows = _setup.rows, cols = _setup.cols;
    for (int i = 0; i < kMaxRows; ++i) {
        for (int j = 0; j < kMaxCols; ++j) {
            const int id = _grid[i][j];
            if (id == kNone)
                continue;
            Cell& cell = c(id);
            cell.up = cell.left = cell.down = cell.right = cell.upLeft = cell.upRight = kNone;
            if (i > 0) {
                cell.up = _grid[i - 1][j];
                if (j > 0)
                    cell.upLeft = _grid[i - 1][j - 1];
                if (j < cols - 1)
                    cell.upRight = _grid[i - 1][j + 1];
            }
            if (j > 0)
                cell.left = _grid[i][j - 1];
            if (j < cols - 1)
                cell.right = _grid[i][j + 1];
            if (i < rows - 1)
                cell.down = _grid[i + 1][j];
        }
    }
}

void Game::buildBlocks() {
    for (const BlockSetup& info : _setup.blocks) {
        Block block;
        block.number = info.number;
        block.next = info.next;
        block.type = info.next > 0 ? BlockType::Auto : BlockType::Manual;
        for (int i = 0; i < _setup.rows; ++i)
            for (int j = 0; j < _setup.cols; ++j)
                if (c(_grid[i][j]).block == info.number)
                    block.cells.push_back(_grid[i][j]);
        if (block.cells.empty())
            continue;
        block.allBlank = std::all_of(block.cells.begin(), block.cells.end(),
                                     [this](int id) { return c(id).blank; });
        if (block.type == BlockType::Manual) {
            for (size_t k = 0; k < block.cells.size(); ++k) {
                const Cell& cell = c(block.cells[k]);
                if (!cell.blank && _setup.cells[cell.row][cell.col].blackhole) {
                    // The blackhole's own cell heads the block, the others keep their order.
                    block.type = BlockType::Blackhole;
                    const int head = block.cells[k];
                    block.cells.erase(block.cells.begin() + static_cast<long>(k));
                    block.cells.insert(block.cells.begin(), head);
                    break;
                }
            }
        }
        _blocks.push_back(std::move(block));
    }
}

void Game::fill() {
    const ColourSet colours{_level.colours.data(), static_cast<int>(_level.colours.size())};
    ColourGrid known(_setup.rows, _setup.cols);
    auto fills = [this](int i, int j) {
        return !c(_grid[i][j]).blank && _setup.cells[i][j].filled;
    };
    for (int i = 0; i < _setup.rows; ++i)
        for (int j = 0; j < _setup.cols; ++j)
            if (fills(i, j))
                known.set(i, j, _setup.cells[i][j].piece.color);
    auto sharedColour = [this](int a, int b) {
        if (a == kNone || b == kNone)
            return CandyColor::None;
        return p(a).kind.color == p(b).kind.color ? p(a).kind.color : CandyColor::None;
    };
    for (int i = 0; i < _setup.rows; ++i) {
        for (int j = 0; j < _setup.cols; ++j) {
            if (!fills(i, j))
                continue;
            const CellSetup& s = _setup.cells[i][j];
            const CandyColor above =
                i > 1 ? sharedColour(_pieceGrid[i - 1][j], _pieceGrid[i - 2][j]) : CandyColor::None;
            const CandyColor left =
                j > 1 ? sharedColour(_pieceGrid[i][j - 1], _pieceGrid[i][j - 2]) : CandyColor::None;
            // Drawn for every visited cell, whatever it places, so the draws do not depend on
            // the cells' codes; a second draw only replaces a colour that completes a match.
            CandyColor colour = drawColourAvoiding(colours, above, left, _random);
            if (s.randomColour)
                colour = avoidReadyMatch(colours, known, i, j, colour, _random);
            CandyKind kind = s.piece;
            if (s.randomColour)
                kind.color = colour;
            if (kind.type == CandyType::None || kind.type >= CandyType::Moss)
                continue;  // nothing to place (moss and relics have no piece yet)
            known.set(i, j, kind.color);
            placeNew(i, j, kind, s.extraValue);
        }
    }
    // A resting blackhole starts with its block open: every cell but its own is empty.
    std::vector<int> holes;
    for (int i = 0; i < _setup.rows; ++i)
        for (int j = 0; j < _setup.cols; ++j) {
            const int id = _pieceGrid[i][j];
            if (id != kNone && !p(id).dying && p(id).kind.type == CandyType::Blackhole)
                holes.push_back(id);
        }
    for (int hole : holes) {
        if (p(hole).counter >= 0 || p(hole).cell == kNone)
            continue;
        for (Block& block : _blocks) {
            if (block.number != c(p(hole).cell).block)
                continue;
            for (size_t k = 1; k < block.cells.size(); ++k) {
                Cell& cell = c(block.cells[k]);
                cell.blank = true;
                const int piece = pieceOfCell(block.cells[k]);
                if (piece != kNone)
                    killPiece(piece, true, 0, kNone);
            }
            break;
        }
    }
}

// ---- 2. pieces, the pool, cells and groups ----

int Game::spawn(CandyKind kind, int extraValue) {
    const int t = toInt(kind.type);
    if (!isPieceType(t) || kind.type >= CandyType::Moss)
        return kNone;
    int id = kNone;
    if (!_pool[t].empty()) {
        id = _pool[t].back();
        _pool[t].pop_back();
    } else {
        id = static_cast<int>(_pieces.size());
        _pieces.emplace_back();
    }
    Piece& piece = p(id);
    const Track track = piece.track;
    const Track layoutTrack = piece.layoutTrack;
    const int animation = piece.animation;
    piece = Piece{};
    piece.track = track;
    piece.layoutTrack = layoutTrack;
    piece.animation = animation;
    piece.inUse = true;
    piece.kind = kind;
    if (kind.type == CandyType::Blackhole) {
        const int h = extraValue / 100, turns = (extraValue % 100) / 10, u = extraValue % 10;
        piece.swallowTurns = std::clamp(h, 1, 5);
        piece.restTurns = std::clamp(turns, 1, 5);
        piece.counter = std::max(std::min(piece.swallowTurns, u - turns), -piece.restTurns);
        if (piece.counter == 0)
            piece.counter = piece.swallowTurns;
    }
    // A gem made without a colour takes one of the level's (a draw).
    if (t >= 1 && t <= 5 && piece.kind.color == CandyColor::None)
        piece.kind.color =
            drawColour({_level.colours.data(), static_cast<int>(_level.colours.size())}, _random);
    if (isLayout(kind.type) && _timings.animations) {
        // Its layout's idle loop starts: the layout animates from now on.
        ++piece.animation;
        if (!isLive(piece.layoutTrack)) {
            piece.layoutTrack.seq = ++_seq;
        }
        piece.layoutTrack.end = kForever;
    }
    return id;
}

void Game::returnToPool(int id) {
    Piece& piece = p(id);
    // Off the screen, its animations stop.
    piece.track.end = -1;
    piece.layoutTrack.end = -1;
    piece.inUse = false;
    const int t = toInt(piece.kind.type);
    if (isPieceType(t))
        _pool[t].push_back(id);
}

int Game::placeNew(int row, int col, CandyKind kind, int extraValue) {
    const int id = spawn(kind, extraValue);
    if (id == kNone)
        return kNone;
    p(id).cell = _grid[row][col];
    _pieceGrid[row][col] = id;
    if (recording())
        emit({.type = EventType::Placed, .piece = id, .cell = {row, col}, .kind = p(id).kind});
    return id;
}

int Game::getCell(int row, int col) const {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return kNone;
    return _grid[row][col];
}

int Game::getPiece(int row, int col) const {
    if (row < 0 || row >= kMaxRows || col < 0 || col >= kMaxCols)
        return kNone;
    return _pieceGrid[row][col];
}

int Game::pieceOfCell(int cellId) const {
    if (cellId == kNone)
        return kNone;
    return getPiece(c(cellId).row, c(cellId).col);
}

int Game::newGroup() {
    for (size_t k = 0; k < _groups.size(); ++k) {
        if (!_groups[k].inUse) {
            _groups[k] = Group{};
            _groups[k].inUse = true;
            return static_cast<int>(k);
        }
    }
    _groups.emplace_back();
    _groups.back().inUse = true;
    return static_cast<int>(_groups.size()) - 1;
}

void Game::deleteGroup(int id) {
    Group& group = g(id);
    group.inUse = false;
    group.pieces.clear();
    group.cells.clear();
}

bool Game::isDirty(int piece) const {
    for (int id : _pending) {
        const Group& group = _groups[static_cast<size_t>(id)];
        if (std::find(group.pieces.begin(), group.pieces.end(), piece) != group.pieces.end())
            return true;
    }
    return false;
}

void Game::emit(Event e) {
    e.frame = _frame;
    _events.push_back(std::move(e));
}

// ---- 3. the clock ----

Track* Game::trackOf(int kind, int id) {
    switch (kind) {
        case PieceTrack:
            return &p(id).track;
        case LayoutTrack:
            return &p(id).layoutTrack;
        case BoardTrack:
            return &_boardTrack;
        case BlockTrack:
            return &_blocks[static_cast<size_t>(id)].track;
        case NoticeTrack:
            return &_noticeTrack;
        default:
            return &_oneShots[static_cast<size_t>(id)];
    }
}

bool Game::isLive(const Track& t) const {
    if (t.seq == 0 || t.end < 0 || t.end < _frame)
        return false;
    if (t.end > _frame)
        return true;
    // Its last animation ends in this frame: it is still animating until the animations
    // of this frame have reached it.
    switch (_phase) {
        case Phase::Input:
            return true;
        case Phase::Animations:
            return t.seq >= _firingSeq;
        case Phase::Turn:
            return false;
    }
    return false;
}

std::int64_t Game::animate(int trackKind, int trackId, double seconds) {
    Track* t = trackOf(trackKind, trackId);
    const std::int64_t first = _phase == Phase::Input ? _frame : _frame + 1;
    const std::int64_t done = first + framesFor(seconds) - 1;
    if (!isLive(*t)) {
        t->seq = ++_seq;
        t->end = done;
    } else {
        t->end = std::max(t->end, done);
    }
    return done;
}

void Game::schedule(int trackKind, int trackId, double seconds, TimerKind kind, int piece, int a,
                    int b, int cc) {
    Timer timer;
    timer.frame = animate(trackKind, trackId, seconds);
    timer.seq = trackOf(trackKind, trackId)->seq;
    timer.order = ++_order;
    timer.kind = kind;
    timer.trackKind = static_cast<std::int8_t>(trackKind);
    timer.trackId = trackId;
    timer.piece = piece;
    timer.a = a;
    timer.b = b;
    timer.c = cc;
    _timers.push_back(timer);
    std::push_heap(_timers.begin(), _timers.end(),
                   [](const Timer& x, const Timer& y) { return x.after(y); });
}

void Game::playAnimation(int piece, int frames, TimerKind kind, int a) {
    Piece& pc = p(piece);
    if (!isLayout(pc.kind.type))
        return;
    if (!_timings.animations) {
        // Without art an animation that someone waits for ends at the next frame.
        if (frames >= 0)
            schedule(LayoutTrack, piece, 0.0, kind, piece, a);
        return;
    }
    ++pc.animation;  // a newer animation on the layout cancels the one playing
    if (frames < 0)
        return;
    Timer timer;
    const std::int64_t first = _phase == Phase::Input ? _frame : _frame + 1;
    timer.frame = first + std::max(1, frames) - 1;
    if (!isLive(pc.layoutTrack)) {
        pc.layoutTrack.seq = ++_seq;
        pc.layoutTrack.end = kForever;
    }
    timer.seq = pc.layoutTrack.seq;
    timer.order = ++_order;
    timer.kind = kind;
    timer.trackKind = LayoutTrack;
    timer.trackId = piece;
    timer.piece = piece;
    timer.generation = pc.animation;
    timer.a = a;
    _timers.push_back(timer);
    std::push_heap(_timers.begin(), _timers.end(),
                   [](const Timer& x, const Timer& y) { return x.after(y); });
}

void Game::stopAll(int trackKind, int trackId) {
    Track* t = trackOf(trackKind, trackId);
    if (isLive(*t))
        t->end = -1;
}

bool Game::timerLive(const Timer& t) {
    const Track* track = trackOf(t.trackKind, t.trackId);
    if (track->seq != t.seq || track->end < t.frame)
        return false;
    if (t.trackKind == LayoutTrack && _timings.animations && t.generation != 0)
        return p(t.piece).animation == t.generation;
    return true;
}

std::int64_t Game::nextTimerFrame() const {
    return _timers.empty() ? kForever : _timers.front().frame;
}

void Game::beginFrame() {
    if (!_frameOpen) {
        ++_frame;
        _frameOpen = true;
    }
    _phase = Phase::Input;
}

void Game::step() {
    if (!_frameOpen)
        ++_frame;
    _frameOpen = false;
    _phase = Phase::Animations;
    auto later = [](const Timer& x, const Timer& y) { return x.after(y); };
    while (!_timers.empty() && _timers.front().frame <= _frame) {
        std::pop_heap(_timers.begin(), _timers.end(), later);
        const Timer t = _timers.back();
        _timers.pop_back();
        if (!timerLive(t))
            continue;
        _firingSeq = t.seq;
        fire(t);
    }
    _firingSeq = 0;
    _phase = Phase::Turn;
    update(kFrameTime);
}

std::int64_t Game::advance() {
    // A frame a command began counts as this one.
    const std::int64_t start = _frameOpen ? _frame - 1 : _frame;
    step();
    // Where the player may act, time is not skipped: the frame they act in counts.
    if (takesSwap() || canUseBooster())
        return _frame - start;
    const std::int64_t n = skippableFrames();
    if (n > 0)
        skip(n);
    return _frame - start;
}

namespace {

// Frames, at most `bound`, over which `value` counts down by the frame time and stays above 0.
std::int64_t framesAbove(float value, std::int64_t bound) {
    std::int64_t n = 0;
    while (n < bound) {
        value -= kFrameTime;
        if (value <= 0.0f)
            break;
        ++n;
    }
    return n;
}

// Frames, at most `bound`, over which `timer` counts up by the frame time and stays below
// `limit`.
std::int64_t framesBelow(float timer, float limit, std::int64_t bound) {
    std::int64_t n = 0;
    while (n < bound) {
        timer += kFrameTime;
        if (timer >= limit)
            break;
        ++n;
    }
    return n;
}

}  // namespace

// What the turn cycle's step does in a frame in which no timer fires and nothing else
// happens: wait, count the groups' delays down, or count bonus time's or the hint's timer up.
Game::Quiet Game::quietStep() const {
    // A held or finished play is not skipped over: whoever holds it decides what comes next
    // (the offer of more moves, the result), frame by frame.
    if (_play.paused || (_play.ended && !_play.bonusTime))
        return Quiet::Acts;
    if (_play.ended) {
        if (_busy > 0)
            return Quiet::Waits;
        if (_turn.state == TurnState::Explode && !_pending.empty())
            return _lastCountdownIdle ? Quiet::Delays : Quiet::Acts;
        if (_turn.idlePasses < 4) {
            if (_turn.state == TurnState::Drop || _turn.state == TurnState::Explode)
                return Quiet::Acts;
            return _turn.state == TurnState::Won ? Quiet::BonusTimer : Quiet::Waits;
        }
        return _dying > 0 ? Quiet::Waits : Quiet::BonusTimer;
    }
    if (_boosterMode || _turn.shaking || _busy > 0)
        return Quiet::Waits;
    if (_turn.state == TurnState::Explode && !_pending.empty())
        return _lastCountdownIdle ? Quiet::Delays : Quiet::Acts;
    if (_turn.idlePasses > 3)
        return _dying > 0 ? Quiet::Waits : Quiet::Acts;
    switch (_turn.state) {
        case TurnState::Start:
        case TurnState::Explode:
        case TurnState::Drop:
            return Quiet::Acts;
        case TurnState::AwaitingSwap:
            return _turn.idle && _hintAutomatic ? Quiet::HintTimer : Quiet::Waits;
        default:
            return Quiet::Waits;
    }
}

// The frames after this one in which no timer fires and the turn cycle's step only waits or
// counts (and no count reaches its end).
std::int64_t Game::skippableFrames() const {
    // A play stuck for good (nothing left to wait for) still moves on by a bounded stretch,
    // so whoever watches the frames sees it stall.
    constexpr std::int64_t kLongestSkip = 1 << 20;
    const std::int64_t next = nextTimerFrame();
    const std::int64_t bound =
        next == kForever ? kLongestSkip : std::min(kLongestSkip, next - _frame - 1);
    if (bound <= 0)
        return 0;
    switch (quietStep()) {
        case Quiet::Waits:
            return bound;
        case Quiet::Acts:
            return 0;
        case Quiet::Delays: {
            std::int64_t n = bound;
            for (int id : _pending)
                n = std::min(n, framesAbove(_groups[static_cast<size_t>(id)].delay, n));
            return n;
        }
        case Quiet::BonusTimer:
            return framesBelow(_hintTimer, _bonusConvertedLast ? 0.8f : 0.3f, bound);
        case Quiet::HintTimer:
            return framesBelow(_hintTimer, kHintDelay, bound);
    }
    return 0;
}

void Game::skip(std::int64_t frames) {
    // What those frames would have counted, one frame at a time (floats add up unevenly).
    switch (quietStep()) {
        case Quiet::Delays:
            for (int id : _pending)
                for (std::int64_t k = 0; k < frames; ++k)
                    g(id).delay -= kFrameTime;
            break;
        case Quiet::BonusTimer:
        case Quiet::HintTimer:
            for (std::int64_t k = 0; k < frames; ++k)
                _hintTimer += kFrameTime;
            break;
        default:
            break;
    }
    _frame += frames;
}

// ---- 4. queries ----

bool Game::takesSwap() const {
    return !_play.ended && !_play.paused && isAwaitingSwap() && _busy == 0 && !_turn.shaking &&
           !_boosterMode;
}

bool Game::isAtRest() const {
    return _busy == 0 && _dying == 0 && !_turn.shaking && _pending.empty();
}

int Game::pieceAt(pro::IntVec2 pos) const {
    return getPiece(pos.row, pos.col);
}

int Game::cellAt(pro::IntVec2 pos) const {
    return getCell(pos.row, pos.col);
}

std::vector<pro::IntVec2> Game::hintCells() const {
    std::vector<pro::IntVec2> out;
    for (int id : _hint)
        if (p(id).cell != kNone)
            out.push_back({c(p(id).cell).row, c(p(id).cell).col});
    return out;
}

}  // namespace rules
