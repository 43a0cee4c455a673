// Bonus time and boosters in a play.
//
// Bonus time follows a win with moves left: every special on the board is set off (five at
// a time, a quarter second apart), then each move left turns a random primary gem into a
// flame gem (a tenth of a second apart), those are set off in turn, and so on until no move
// is left. A booster's turn is free (no move, no world step, nothing added to the turn's
// score) and starts only while the board waits for the player and no other booster's turn
// runs: the hammer smashes one piece, the scrambler reshuffles, the flame clears a 3 × 3,
// the hyper sends beams to every piece of a colour, the glove exchanges two pieces.
#include <algorithm>
#include <cmath>

#include "game/rules/Game.h"

namespace rules {

namespace {

bool isSpecialType(CandyType t) {
    return t == CandyType::FlameGem || t == CandyType::StarGem || t == CandyType::Hypercube ||
           t == CandyType::Darksphere;
}

}  // namespace

// ---- bonus time ----

void Game::startBonusTime() {
    if (!_play.ended || _play.bonusTime)
        return;
    if (_level.moves <= 0)
        return;
    _level.colours.clear();
    for (int k = 1; k <= 7; ++k)
        _level.colours.push_back(static_cast<CandyColor>(k));
    _play.bonusTime = true;
    _hintTimer = 0.0f;
    if (recording())
        emit({.type = EventType::BonusTimeBegan});
}

void Game::endBonusTime() {
    if (!_play.ended || !_play.bonusTime)
        return;
    _level.colours = _setup.colours;
    _play.bonusTime = false;
    if (recording())
        emit({.type = EventType::BonusTimeEnded});
}

void Game::updateBonusTime(float dt) {
    if (_busy > 0)
        return;
    if (_turn.state == TurnState::Explode && !_pending.empty()) {
        for (int id : _pending)
            g(id).delay -= dt;
        _lastCountdownIdle = explodeCandies() == 0;
        _turn.idlePasses = 1;
        return;
    }
    if (_turn.idlePasses < 4) {
        if (_turn.state == TurnState::Drop) {
            _turn.idlePasses = drop() ? 0 : _turn.idlePasses + 1;
            _turn.state = TurnState::Explode;
            return;
        }
        if (_turn.state == TurnState::Explode) {
            _turn.idlePasses = explodeCandies() ? 0 : _turn.idlePasses + 1;
            _turn.state = TurnState::Drop;
            return;
        }
        if (_turn.state != TurnState::Won)
            return;
    }
    if (_turn.idlePasses >= 4 && _dying > 0)
        return;
    stepBonusTime(dt);
}

void Game::stepBonusTime(float dt) {
    _hintTimer += dt;
    if (_hintTimer < (_bonusConvertedLast ? 0.8f : 0.3f))
        return;
    _hintTimer = 0.0f;
    _turn.cascade = 0;

    std::vector<int> specials;
    alive([this](int q) { return isSpecialType(p(q).kind.type); }, specials);
    if (!specials.empty()) {
        for (int pick = 0; pick < 5 && !specials.empty(); ++pick) {
            const int k = _random.range(0, static_cast<int>(specials.size()));
            const int id = newGroup();
            g(id).pieces.push_back(specials[static_cast<size_t>(k)]);
            g(id).reason = ExplosionReason::Special;
            g(id).delay = 0.25f * static_cast<float>(pick);
            _pending.push_back(id);
            specials.erase(specials.begin() + k);
        }
        _turn.state = TurnState::Explode;
        _bonusConvertedLast = false;
        return;
    }

    std::vector<int> gems;
    alive(
        [this](int q) {
            return p(q).kind.type == CandyType::PrimaryGem && isExplodable(p(q).kind.type) &&
                   !p(q).moving;
        },
        gems);
    _bonusConvertedLast = true;
    const int moves = _level.moves;
    // With moves left but no gem to convert, bonus time ends too: nothing could spend them.
    if (moves < 1 || gems.empty()) {
        endBonusTime();
        return;
    }
    const int picks = std::min(moves, 100);
    for (int i = 0; i < picks && !gems.empty(); ++i) {
        const int k = _random.range(0, static_cast<int>(gems.size()));
        const int gem = gems[static_cast<size_t>(k)];
        gems.erase(gems.begin() + k);
        _busy += 1;
        schedule(PieceTrack, gem, 0.1f * static_cast<float>(i), TimerKind::BonusConvert, gem);
    }
}

// ---- boosters ----

bool Game::canUseBooster() const {
    return !_play.paused && !_play.ended && _turn.state == TurnState::AwaitingSwap && _turn.idle &&
           !_turn.freeTurn;
}

void Game::boosterTurnGoesOn() {
    _boosterMode = false;
    _turn.idlePasses = 0;
    _turn.state = TurnState::Explode;
}

bool Game::useBooster(BoosterType type, pro::IntVec2 firstCell, pro::IntVec2 secondCell) {
    beginFrame();
    if (!canUseBooster() || !_boosterMode)
        return false;
    const int first = pieceAt(firstCell);
    const int second = pieceAt(secondCell);
    const bool needsFirst = type != BoosterType::Scrambler;
    if ((needsFirst && (first == kNone || p(first).cell == kNone)) ||
        (type == BoosterType::Glove &&
         (second == kNone || p(second).cell == kNone || !isMovable(p(second).kind.type))))
        return false;  // nothing usable was picked; the booster is not spent

    _turn.freeTurn = true;
    clearHint(true);
    int group = kNone;
    switch (type) {
        case BoosterType::Hammer: {
            group = newGroup();
            g(group).pieces.push_back(first);
            g(group).cells.push_back(p(first).cell);
            g(group).delay = 0.3f;
            // The blow plays; the booster's turn goes on when it ends.
            _oneShots.emplace_back();
            Timer timer;
            timer.frame = _frame + std::max(1, _timings.hammer) - 1;
            timer.kind = TimerKind::HammerDone;
            timer.trackKind = OneShotTrack;
            timer.trackId = static_cast<int>(_oneShots.size()) - 1;
            Track& track = _oneShots.back();
            track.seq = ++_seq;
            track.end = timer.frame;
            timer.seq = track.seq;
            timer.order = ++_order;
            _timers.push_back(timer);
            std::push_heap(_timers.begin(), _timers.end(),
                           [](const Timer& x, const Timer& y) { return x.after(y); });
            break;
        }
        case BoosterType::Scrambler:
            shake(true);
            return true;
        case BoosterType::Flame: {
            group = newGroup();
            const int row = c(p(first).cell).row, col = c(p(first).cell).col;
            aliveAtFlame(row, col, g(group).pieces, true);
            cellsAtFlame(row, col, g(group).cells, true);
            g(group).delay = 0.1f;
            _boosterMode = false;
            break;
        }
        case BoosterType::Hyper: {
            const int targets = newGroup();
            g(targets).pieces.push_back(first);
            if (p(first).kind.color != CandyColor::None) {
                const CandyColor colour = p(first).kind.color;
                alive(
                    [&](int q) {
                        return isExplodable(p(q).kind.type) && !p(q).moving &&
                               p(q).kind.color == colour;
                    },
                    g(targets).pieces);
            }
            const int n = static_cast<int>(g(targets).pieces.size());
            for (int i = 1; i < n; ++i) {
                const int a = _random.range(0, n);
                const int b = _random.range(0, n);
                if (a != b)
                    std::swap(g(targets).pieces[static_cast<size_t>(a)],
                              g(targets).pieces[static_cast<size_t>(b)]);
            }
            explodeBeams(kNone, kNone, ExplosionReason::Booster, targets, 0, ConvertTo::None);
            boosterTurnGoesOn();
            return true;
        }
        case BoosterType::Glove: {
            const int dr = c(p(second).cell).row - c(p(first).cell).row;
            const int dc = c(p(second).cell).col - c(p(first).cell).col;
            const float distance = std::sqrt(static_cast<float>(dr * dr + dc * dc));
            const float t = 0.3f + 0.05f * distance;
            const float h = t / 2.0f;
            const double both = static_cast<double>(h) + static_cast<double>(h);
            animate(PieceTrack, first, static_cast<float>(both));
            schedule(PieceTrack, second, both, TimerKind::GloveDone, first, second);
            return true;
        }
    }
    if (group != kNone) {
        g(group).reason = ExplosionReason::Booster;
        _pending.push_back(group);
    }
    _turn.idlePasses = 0;
    _turn.state = TurnState::Explode;
    return true;
}

}  // namespace rules
