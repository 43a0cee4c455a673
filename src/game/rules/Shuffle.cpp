// Hints and reshuffles in a play: the best-ranked swap as the hint (shown after the player
// waits), and shuffling a board that offers no swap (or on the scrambler's request): the
// screen's notice, the pieces vanish row by row, swap places at random, and come back.
#include <algorithm>
#include <optional>

#include "game/rules/Game.h"

namespace rules {

namespace {

bool isSpecialOrButterfly(CandyType t) {
    return t == CandyType::FlameGem || t == CandyType::StarGem || t == CandyType::Hypercube ||
           t == CandyType::Darksphere || t == CandyType::Butterfly;
}

}  // namespace

// ---- hints ----

int Game::findHint() {
    _hint.clear();
    // The hint is the best-ranked swap: the first of the highest judgements.
    int values[2 * kCellCount];
    const int n = judgeSwaps(values);
    int best = 0;
    for (int k = 1; k < n; ++k)
        if (values[k] > values[best])
            best = k;
    if (values[best] <= 0)
        return 0;
    const int cols = _setup.cols;
    const pro::IntVec2 start((best / 2) / cols, (best / 2) % cols);
    const Direction dir = best % 2 ? Direction::Down : Direction::Right;
    pro::IntVec2 next;
    neighbourPos(start, dir, &next);
    int record[7] = {};
    canSwap(start, dir, nullptr, false, false, record, nullptr);
    auto add = [this](const pro::IntVec2& at) {
        const int q = getPiece(at.row, at.col);
        if (q != kNone)
            _hint.push_back(q);
    };
    if (record[6] == 2) {
        add(start);
        add(next);
        return 1;
    }
    // R is where the match forms; the piece that moves into it is listed first.
    const pro::IntVec2 r = record[6] == 0 ? start : next;
    add(record[6] == 0 ? next : start);
    const int up = record[2], left = record[3], down = record[4], right = record[5];
    for (int col = r.col - left; col <= r.col + right; ++col)
        if (col != r.col)
            add({r.row, col});
    for (int row = r.row - up; row <= r.row + down; ++row)
        if (row != r.row)
            add({row, r.col});
    // A 2 × 2 square: two adjacent extents of one, the other two none.
    const int ones = (up == 1) + (left == 1) + (down == 1) + (right == 1);
    const int zeros = (up == 0) + (left == 0) + (down == 0) + (right == 0);
    if (ones == 2 && zeros == 2) {
        if (up == 1 && left == 1)
            add({r.row - 1, r.col - 1});
        else if (left == 1 && down == 1)
            add({r.row + 1, r.col - 1});
        else if (down == 1 && right == 1)
            add({r.row + 1, r.col + 1});
        else if (right == 1 && up == 1)
            add({r.row - 1, r.col + 1});
    }
    return 1;
}

void Game::showHint() {
    if (_hintShown || _hint.empty())
        return;
    _hintShown = true;
    // Each hint piece pulses three times (0.4 s a pulse); then the hint rests.
    const double pulses = static_cast<double>(0.4f * 3.0f);
    for (int q : _hint)
        animate(PieceTrack, q, pulses);
    schedule(BoardTrack, 0, 1.2f, TimerKind::HintOver);
    if (recording())
        emit({.type = EventType::HintShown, .cells = hintCells()});
}

void Game::clearHint(bool forget) {
    for (int q : _hint)
        if (!p(q).moving)
            stopAll(PieceTrack, q);
    if (forget)
        _hint.clear();
    _hintShown = false;
}

// ---- reshuffles ----

int Game::shuffleable(std::vector<int>& list) const {
    alive(
        [this](int q) {
            const Piece& pc = p(q);
            return pc.cell != kNone && !c(pc.cell).pocketCell &&
                   pc.kind.color != CandyColor::None && isMovable(pc.kind.type) &&
                   !isSpecialOrButterfly(pc.kind.type);
        },
        list);
    return static_cast<int>(list.size());
}

void Game::sortByRow(std::vector<int>& list) const {
    // Top row first (the exchange sort of the board's lists), so that the bottom row, which
    // waits least, vanishes first.
    for (size_t i = 0; i + 1 < list.size(); ++i)
        for (size_t j = i + 1; j < list.size(); ++j)
            if (c(p(list[i]).cell).row > c(p(list[j]).cell).row)
                std::swap(list[i], list[j]);
}

void Game::shake(bool byBooster) {
    _turn.shaking = true;
    const std::optional<int> notice = byBooster ? _timings.scrambling : _timings.noMoreSwaps;
    if (!notice) {
        shuffleOut(byBooster);
        return;
    }
    // The screen's notice plays first ("no more swaps", or the scrambler's).
    Timer timer;
    const std::int64_t first = _phase == Phase::Input ? _frame : _frame + 1;
    timer.frame = first + std::max(1, *notice) - 1;
    timer.seq = _noticeTrack.seq;
    timer.order = ++_order;
    timer.kind = TimerKind::ShuffleOut;
    timer.trackKind = NoticeTrack;
    timer.trackId = 0;
    timer.a = byBooster ? 1 : 0;
    _timers.push_back(timer);
    std::push_heap(_timers.begin(), _timers.end(),
                   [](const Timer& x, const Timer& y) { return x.after(y); });
}

void Game::shuffleOut(bool byBooster) {
    std::vector<int> list;
    if (shuffleable(list) == 0) {
        // Nothing can move: outside a booster's turn the level is lost at the next settle.
        if (!_turn.freeTurn) {
            _level.failed = true;
            _failReason = FailReason::NothingToShuffle;
        }
        _turn.shaking = false;
        if (byBooster)
            boosterTurnGoesOn();
        return;
    }
    sortByRow(list);
    const int rows = _setup.rows;
    for (int q : list) {
        const float wait = static_cast<float>(rows - c(p(q).cell).row - 1) * 0.15f;
        animate(PieceTrack, q,
                static_cast<float>(static_cast<double>(wait) + static_cast<double>(0.25f)));
    }
    schedule(BoardTrack, 0, static_cast<float>(rows + 1) * 0.15f, TimerKind::ShuffleSwap, kNone,
             byBooster ? 1 : 0);
}

void Game::shuffleSwap(bool byBooster) {
    std::vector<int> list;
    const int n = shuffleable(list);
    std::vector<pro::IntVec2> before;
    if (recording())
        for (int q : list)
            before.push_back({c(p(q).cell).row, c(p(q).cell).col});
    for (int k = 0; k < n - 1; ++k) {
        const int a = _random.range(0, n);
        int b = _random.range(0, n);
        while (b == a)
            b = _random.range(0, n);
        swapPieces(list[static_cast<size_t>(a)], list[static_cast<size_t>(b)]);
    }
    if (recording()) {
        emit({.type = EventType::Reshuffled});
        for (size_t k = 0; k < list.size(); ++k)
            emit({.type = EventType::Carried,
                  .piece = list[k],
                  .cell = before[k],
                  .to = {c(p(list[k]).cell).row, c(p(list[k]).cell).col}});
    }
    sortByRow(list);
    const int rows = _setup.rows;
    for (int q : list) {
        const float wait = static_cast<float>(rows - c(p(q).cell).row - 1) * 0.15f;
        animate(PieceTrack, q,
                static_cast<float>(static_cast<double>(wait) + static_cast<double>(0.25f)));
    }
    schedule(BoardTrack, 0, static_cast<float>(rows + 1) * 0.15f, TimerKind::ShuffleDone, kNone,
             byBooster ? 1 : 0);
}

}  // namespace rules
