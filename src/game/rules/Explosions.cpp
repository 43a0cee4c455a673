// Explosions: the explode phase, one group at a time, one piece and how it dies, the cells
// that pass hits on, conversions into specials, the combinations of two swapped specials and
// the beams of the hypercube and the darksphere.
//
// Sections:
//   1. the explode phase and one group
//   2. one piece: its hit, its death, conversions
//   3. cells passing hits on, fixed pieces, score and targets
//   4. combinations of two swapped specials
//   5. beams
#include <algorithm>

#include "game/rules/Areas.h"
#include "game/rules/Colours.h"
#include "game/rules/Game.h"

namespace rules {

namespace {

// Indexed by the numeric value of MatchShape, so the entries must stay in that enum's order.
constexpr int kShapeBonus[5] = {0, 250, 500, 750, 1000};
// Seconds. The beams' landings and the copy's score timer share it, so they come due together.
constexpr float kBeamTime = 0.7f;

// Codes of the combination table: 0 plain, 1 flame, 2 star, 3 hypercube, 4 darksphere.
int comboCode(CandyType t) {
    switch (t) {
        case CandyType::FlameGem:
            return 1;
        case CandyType::StarGem:
            return 2;
        case CandyType::Hypercube:
            return 3;
        case CandyType::Darksphere:
            return 4;
        default:
            return 0;
    }
}

// Takes out one entry at most; an id that is not in the list changes nothing.
void removeFirst(std::vector<int>& list, int id) {
    auto it = std::find(list.begin(), list.end(), id);
    if (it != list.end())
        list.erase(it);
}

}  // namespace

// ---- 1. the explode phase and one group ----

int Game::explodeCandies() {
    // Explodes every queued group whose delay has run out and tells whether there was one. The
    // loop goes by index and asks for the size anew each round, because explodeGroup may append to
    // _pending, which would invalidate iterators.
    auto explodeDue = [this]() {
        int exploded = 0;
        for (size_t i = 0; i < _pending.size();) {
            const int id = _pending[i];
            if (g(id).delay > 0.0f) {
                ++i;
                continue;
            }
            explodeGroup(id);
            // Groups queued meanwhile went to the end; this one is still at i.
            _pending.erase(_pending.begin() + static_cast<long>(i));
            deleteGroup(id);
            exploded = 1;
        }
        return exploded;
    };
    // Groups already due go first. New matches are queued only in a call where none was due, and
    // those without a delay explode in that same call.
    if (explodeDue())
        return 1;
    queueMatchGroups();
    return explodeDue();
}

int Game::explodeGroup(int groupId) {
    {
        // The kNone entries must go before the size is tested below, or a pair with a gap in its
        // list would not count as two pieces.
        std::vector<int>& pieces = g(groupId).pieces;
        pieces.erase(std::remove(pieces.begin(), pieces.end(), kNone), pieces.end());
    }
    if (g(groupId).reason == ExplosionReason::Booster)
        _turn.cascade = 0;
    if (g(groupId).pieces.empty())
        _turn.cascade += 1;
    // A cascade of 3 makes the base 530 for each piece of the group. A booster's group that has
    // pieces starts again from 500.
    const int groupScore = 500 + 10 * _turn.cascade;

    int chosen = -1;
    int bonus = 0;
    if (g(groupId).reason == ExplosionReason::Match) {
        // A combination takes over the whole group: it explodes both pieces and queues an area of
        // its own, so the steps below must not run as well. When it returns 0 the pair goes on as
        // an ordinary match.
        if (g(groupId).pieces.size() == 2 && explodeSpecialPair(groupId, groupScore))
            return 1;
        if (g(groupId).shape != MatchShape::None && !g(groupId).pieces.empty()) {
            // The index of the piece that turns into the special: the first in the list after a
            // swap, a random one when the match came about by itself.
            chosen = g(groupId).fromSwap
                         ? 0
                         : _random.range(0, static_cast<int>(g(groupId).pieces.size()));
            // A shape of value 2 in cascade 1 gives the chosen piece 510 + 500 = 1010, while the
            // others get 510.
            bonus = kShapeBonus[static_cast<int>(g(groupId).shape)];
        }
    }
    // The group may grow no more; copies keep it safe from groups queued meanwhile.
    const std::vector<int> cells = g(groupId).cells;
    const bool allLayers = g(groupId).allLayers;
    // Cells take their area hit before any piece explodes; the pieces then hit their own cells
    // again through cellHitByPiece.
    for (int cell : cells)
        cellHitAsArea(cell, allLayers);

    const std::vector<int> pieces = g(groupId).pieces;
    const ExplosionReason reason = g(groupId).reason;
    const MatchShape shape = g(groupId).shape;
    // The other pieces get this id as the one that consumed them, which makes plain gems fly to it
    // instead of popping in place.
    const int source = chosen >= 0 ? pieces[static_cast<size_t>(chosen)] : kNone;
    for (size_t i = 0; i < pieces.size(); ++i) {
        const bool special = static_cast<int>(i) == chosen;
        const int score = groupScore + (special ? bonus : 0);
        // The cast from shape to ConvertTo relies on both enums giving a special the same number,
        // so they must be changed together.
        explodeByFunction(pieces[i], reason,
                          special ? static_cast<ConvertTo>(shape) : ConvertTo::None, source, score);
        // The turn's tally grows at once, whereas the level's score waits until deathEnds.
        if (!_turn.freeTurn)
            _turn.score += score;
    }
    const int hole = g(groupId).blackhole;
    if (hole != kNone) {
        // The blackhole rests after its catch.
        Piece& h = p(hole);
        h.counter = -h.restTurns;
    }
    return 1;
}

// ---- 2. one piece ----

int Game::explodeByFunction(int piece, ExplosionReason reason, ConvertTo convertTo, int source,
                            int score) {
    // Returns 0 when the explosion passes the piece by. A piece already dying is left alone, so
    // overlapping areas can list it twice without killing it twice.
    if (piece == kNone || p(piece).dying)
        return 0;
    // Tested before the moving check, so a hit on a new special that is still moving also uses up
    // its protection.
    if (p(piece).newlyConverted) {
        // A special made earlier in this cascade survives the first explosion reaching it.
        p(piece).newlyConverted = false;
        return 0;
    }
    if (p(piece).moving)
        return 0;

    // Without a cell there is no centre for an area, so such a piece explodes by itself.
    if (p(piece).cell != kNone) {
        const int row = c(p(piece).cell).row, col = c(p(piece).cell).col;
        int area = kNone;
        switch (p(piece).kind.type) {
            case CandyType::Hypercube:
            case CandyType::Darksphere: {
                // No swap partner names a colour here, so one is drawn from the level's colours.
                // If none comes out, or no piece can be hit, the special falls through to
                // explodeOne and dies alone.
                const CandyColor colour = drawColour(
                    {_level.colours.data(), static_cast<int>(_level.colours.size())}, _random);
                if (colour == CandyColor::None)
                    break;
                const int targets = newGroup();
                alive(
                    [&](int q) {
                        return isExplodable(p(q).kind.type) && !p(q).moving &&
                               p(q).kind.color == colour;
                    },
                    g(targets).pieces);
                if (g(targets).pieces.empty()) {
                    deleteGroup(targets);
                    break;
                }
                // Returns at once because explodeBeams kills the piece itself. A darksphere turns
                // its targets into hypercubes, a hypercube just destroys them.
                return explodeBeams(piece, kNone, reason, targets, score,
                                    p(piece).kind.type == CandyType::Darksphere
                                        ? ConvertTo::Hypercube
                                        : ConvertTo::None);
            }
            case CandyType::FlameGem:
                area = newGroup();
                aliveAtFlame(row, col, g(area).pieces, false);
                cellsAtFlame(row, col, g(area).cells, true);
                // The area is queued rather than exploded here, so a chain of specials spreads in
                // visible steps instead of by recursion. A star waits 0.2, twice as long.
                g(area).delay = 0.1f;
                break;
            case CandyType::StarGem:
                area = newGroup();
                aliveAtRow(row, col, g(area).pieces, false);
                aliveAtCol(row, col, g(area).pieces, false);
                cellsAtRow(row, col, g(area).cells, true);
                cellsAtCol(row, col, g(area).cells, false);
                g(area).delay = 0.2f;
                break;
            case CandyType::TiedGem:
                // This overrides the special that the match's shape may have asked for at this
                // piece.
                convertTo = ConvertTo::Primary;  // untied, not destroyed
                break;
            default:
                break;
        }
        if (area != kNone) {
            if (!g(area).pieces.empty()) {
                g(area).reason = ExplosionReason::Special;
                _pending.push_back(area);
            } else {
                deleteGroup(area);
            }
        }
    }
    // The special dies now; its queued area follows when the delay is over.
    explodeOne(piece, reason, score, convertTo, source, false);
    return 1;
}

void Game::explodeOne(int piece, ExplosionReason reason, int score, ConvertTo convertTo, int source,
                      bool hitCellAsSelf) {
    if (piece == kNone || p(piece).dying || p(piece).moving)
        return;
    // hitPiece passes the hit on to the cell and the neighbours itself. The conversion below
    // bypasses it, so the same hits are repeated there.
    if (convertTo == ConvertTo::None) {
        hitPiece(piece, reason, score, source);
        return;
    }
    const int cell = p(piece).cell;
    // These hits must come before convert, which takes the old piece off its cell.
    if (cell != kNone) {
        cellHitByPiece(cell, reason);
        if (hitCellAsSelf)
            cellHitAsArea(cell, false);
        if (isEffectiveToNeighbours(p(piece).kind.type) && reason == ExplosionReason::Match)
            hitNeighbours(cell);
    }
    const int made = convert(piece, convertTo, 0);
    if (made != kNone) {
        // Protects the new piece from the next explosion that reaches it, which explodeByFunction
        // answers by clearing the flag.
        p(made).newlyConverted = true;
        if (recording() && convertTo != ConvertTo::Primary && p(made).cell != kNone)
            emit({.type = EventType::SpecialMade,
                  .piece = made,
                  .cell = {c(p(made).cell).row, c(p(made).cell).col},
                  .kind = p(made).kind});
    }
}

// Puts a newly spawned piece in the old one's place and returns its id. The old piece is untouched
// until the spawn has succeeded, so a kNone result means that nothing changed.
int Game::convert(int piece, ConvertTo convertTo, int value) {
    if (piece == kNone)
        return kNone;
    const CandyKind kind = convertedKind(convertTo, p(piece).kind.color);
    if (kind.type == CandyType::None)
        return kNone;
    const int made = spawn(kind, value);
    if (made == kNone)
        return kNone;
    const int cell = p(piece).cell;
    p(made).cell = cell;
    // The grid slot is handed over only if the old piece really holds it; a piece on the move has
    // already given its slot up.
    if (cell != kNone && pieceOfCell(cell) == piece)
        _pieceGrid[c(cell).row][c(cell).col] = made;
    if (recording())
        emit({.type = EventType::Converted,
              .piece = piece,
              .other = made,
              .cell =
                  cell != kNone ? pro::IntVec2{c(cell).row, c(cell).col} : pro::IntVec2::MINUS_ONE,
              .kind = p(made).kind});
    // An untied gem dies openly, so that its death is recorded and counts for the targets. Other
    // converted pieces go back to the pool silently and count for nothing.
    const bool wasTied = p(piece).kind.type == CandyType::TiedGem;
    // With the cell cleared first, killPiece cannot touch the slot that now belongs to the new
    // piece.
    p(piece).cell = kNone;
    killPiece(piece, !wasTied, 0, kNone);
    return made;
}

// Returns true only if the piece began to die. A rock that merely weakens gives false and scores
// nothing.
bool Game::hitPiece(int piece, ExplosionReason reason, int score, int by) {
    Piece& q = p(piece);
    if (q.dying || !isExplodable(q.kind.type))
        return false;
    if (q.kind.type >= CandyType::Rock2 && q.kind.type <= CandyType::Rock5) {
        // A rock loses one strength per hit; only the weakest breaks.
        const CandyType before = q.kind.type;
        // Subtracting one works because the rock types are consecutive in CandyType: Rock3 becomes
        // Rock2. Rock1 lies outside the range tested above and goes on to die.
        q.kind.type = static_cast<CandyType>(toInt(q.kind.type) - 1);
        if (recording() && q.cell != kNone)
            emit({.type = EventType::ObstacleHit,
                  .piece = piece,
                  .cell = {c(q.cell).row, c(q.cell).col},
                  .kind = {before, CandyColor::None, 0},
                  .value = toInt(q.kind.type)});
        return false;
    }
    if (q.cell != kNone) {
        // A swallowed piece hits neither its cell nor its neighbours. One killed by a neighbour's
        // explosion does not pass the hit on either, which keeps such hits from spreading further
        // than one cell.
        if (reason == ExplosionReason::Swallow) {
            q.cell = kNone;
        } else if (reason != ExplosionReason::Neighbor) {
            const int cell = q.cell;
            cellHitByPiece(cell, reason);
            if (isEffectiveToNeighbours(p(piece).kind.type) && reason == ExplosionReason::Match)
                hitNeighbours(cell);
        }
    }
    killPiece(piece, false, score, by);
    return true;
}

// The one way into death for pieces off the board's grid and for fixed layers that break. It frees
// the grid slot straight away and leaves points and targets to deathEnds, now or by timer.
void Game::killPiece(int piece, bool silent, int score, int by) {
    if (p(piece).dying)
        return;
    p(piece).dying = true;
    if (p(piece).moving) {
        // Killed on its way (a butterfly flying off while it falls): its move ends here, and
        // the slot it was heading for stays empty for the next drop.
        stopAll(PieceTrack, piece);
        p(piece).moving = false;
        // Takes back the count that startMove added, as endMove will not run for this move.
        _busy -= 1;
    }
    const int cell = p(piece).cell;
    // Fixed pieces are left out since they sit in the cell's layers, and the slot may hold another
    // piece lying there.
    if (cell != kNone && !isFixed(p(piece).kind.type) && pieceOfCell(cell) == piece)
        _pieceGrid[c(cell).row][c(cell).col] = kNone;
    // The silent way returns before _dying is raised, so it must not lead to deathEnds, which
    // lowers it.
    if (silent) {
        returnToPool(piece);
        p(piece).cell = kNone;
        return;
    }
    if (recording())
        emit({.type = EventType::Cleared,
              .piece = piece,
              .other = by,
              .cell =
                  cell != kNone ? pro::IntVec2{c(cell).row, c(cell).col} : pro::IntVec2::MINUS_ONE,
              .kind = p(piece).kind,
              .score = score});
    _dying += 1;
    // The target is reserved when the death starts and accepted in deathEnds, so a kill still
    // under way is already spoken for.
    reserveTarget(_level.targets, _level.targetCount, p(piece).kind);
    const CandyType type = p(piece).kind.type;
    // A gem consumed by another piece takes 0.2 s to die, one that pops by itself 0.05 + 0.05 =
    // 0.1 s.
    if (type == CandyType::PrimaryGem) {
        // A gem flies to the special it makes, or swells and pops.
        const double seconds = by != kNone && by != piece
                                   ? static_cast<double>(0.2f)
                                   : static_cast<double>(0.05f) + static_cast<double>(0.05f);
        schedule(PieceTrack, piece, seconds, TimerKind::DeathEnds, piece, score);
    } else if (type == CandyType::Butterfly) {
        playAnimation(piece, _timings.butterflyDeath, TimerKind::DeathEnds, score);
    } else {
        // Without a death to show, the end comes within this call, and _dying goes up and down
        // again at once.
        deathEnds(piece, score);
    }
    p(piece).cell = kNone;
}

void Game::deathEnds(int piece, int score) {
    // Copied because the piece goes back to the pool below.
    const CandyKind kind = p(piece).kind;
    if (kind.type == CandyType::Gold) {
        // A cell turned to gold keeps showing it: it stays where it is.
        acquire(kind);
        _dying -= 1;
        return;
    }
    if (recording())
        emit({.type = EventType::Died, .piece = piece, .kind = kind, .score = score});
    acquire(kind);
    _dying -= 1;
    if (score > 0)
        addScore(score);
    returnToPool(piece);
}

// ---- 3. cells passing hits on ----

bool Game::hitFixed(int cellId, int fixed, ExplosionReason reason) {
    Piece& f = p(fixed);
    const CandyType type = f.kind.type;
    if (type == CandyType::Gold) {
        f.goldHits += 1;
        // Tested for exactly 2, so the target counts once; later hits still raise goldHits and are
        // recorded.
        if (f.goldHits == 2) {
            // Lead turns to gold: the cell counts for the gold target, and keeps it.
            stopAll(PieceTrack, fixed);
            playAnimation(fixed, -1, TimerKind::DeathEnds);
            if (!f.dying) {
                f.dying = true;
                // killPiece is not used for gold, so the count that deathEnds will lower has to be
                // raised here.
                _dying += 1;
                reserveTarget(_level.targets, _level.targetCount, f.kind);
                deathEnds(fixed, 0);
            }
        } else if (f.goldHits == 1) {
            playAnimation(fixed, -1, TimerKind::DeathEnds);
        }
        if (recording())
            emit({.type = EventType::ObstacleHit,
                  .piece = fixed,
                  .cell = {c(cellId).row, c(cellId).col},
                  .kind = f.kind,
                  .value = f.goldHits});
        return false;
    }
    if (f.dying)
        return false;
    const bool weakest = type == CandyType::Crystal1 || type == CandyType::Wall1;
    // Recorded before the type changes, so that kind still shows the strength from before the hit.
    if (recording())
        emit({.type = EventType::ObstacleHit,
              .piece = fixed,
              .cell = {c(cellId).row, c(cellId).col},
              .kind = f.kind,
              .value = weakest ? 0 : toInt(type) - 1});
    if (!weakest) {
        // One strength less; the piece stays.
        f.kind.type = static_cast<CandyType>(toInt(type) - 1);
        if (isLayout(type))
            playAnimation(fixed, -1, TimerKind::DeathEnds);
        return false;
    }
    if (reason == ExplosionReason::Swallow)
        f.cell = kNone;
    killPiece(fixed, false, 0, kNone);
    return true;
}

void Game::cellHitByPiece(int cellId, ExplosionReason r) {
    Cell& cell = c(cellId);
    const int top = cell.top();
    // Layers that yield only to specials are skipped here; cellHitAsArea deals with them.
    if (top != kNone && isExplodable(p(top).kind.type) && !isOnlyBySpecials(p(top).kind.type)) {
        if (hitFixed(cellId, top, r))
            c(cellId).layerCount -= 1;
    }
    goldHit(cellId);
}

void Game::cellHitAsArea(int cellId, bool all) {
    const int top = c(cellId).top();
    if (top != kNone && isExplodable(p(top).kind.type) && isOnlyBySpecials(p(top).kind.type)) {
        if (hitFixed(cellId, top, ExplosionReason::Special))
            c(cellId).layerCount -= 1;
    }
    // cellHitByPiece asks for the top layer anew, after the hit above. Both branches reach goldHit
    // exactly once, since cellHitByPiece ends with it.
    if (all)
        cellHitByPiece(cellId, ExplosionReason::Special);
    else
        goldHit(cellId);
}

void Game::goldHit(int cellId) {
    const int bottom = c(cellId).bottom();
    if (bottom != kNone && p(bottom).kind.type == CandyType::Gold)
        hitFixed(cellId, bottom, ExplosionReason::Special);
}

void Game::neighbourHit(int cellId) {
    // No fixed piece yields to a neighbour's explosion; a rock on the cell does.
    const int piece = pieceOfCell(cellId);
    if (piece != kNone && !p(piece).dying && isExplodableByNeighbour(p(piece).kind.type))
        hitPiece(piece, ExplosionReason::Neighbor, 500, kNone);
}

void Game::hitNeighbours(int cellId) {
    const Cell& cell = c(cellId);
    // Diagonal cells are not neighbours here, and kNone marks a side without a cell.
    const int around[4] = {cell.up, cell.left, cell.down, cell.right};
    for (int n : around)
        if (n != kNone)
            neighbourHit(n);
}

void Game::addScore(int points) {
    _level.score += points;
    if (recording())
        emit({.type = EventType::ScoreChanged, .score = points, .value = _level.score});
}

void Game::acquire(CandyKind kind) {
    // A negative slot means that no target took this kind, and nothing is recorded.
    const int slot = acceptTarget(_level.targets, _level.targetCount, kind);
    if (slot >= 0 && recording())
        emit({.type = EventType::TargetChanged,
              .kind = kind,
              .score = _level.targets[slot].remaining,
              .value = slot});
}

// ---- 4. combinations of two swapped specials ----

int Game::explodeSpecialPair(int groupId, int groupScore) {
    // Each return of 0 in this method leaves both pieces as they were, so explodeGroup can treat
    // them as a plain match.
    if (!g(groupId).fromSwap || g(groupId).pieces.size() != 2)
        return 0;
    int a = g(groupId).pieces[0];
    int b = g(groupId).pieces[1];
    if (a == kNone || b == kNone || p(a).cell == kNone || p(b).cell == kNone)
        return 0;
    int ca = comboCode(p(a).kind.type), cb = comboCode(p(b).kind.type);
    // Puts the stronger beam special in a, so a plain gem with a hypercube (0, 3) becomes (3, 0)
    // and a hypercube with a darksphere (3, 4) becomes (4, 3). Flames and stars keep their order.
    if ((cb == 3 && ca <= 2) || (cb == 4 && ca <= 3)) {
        std::swap(a, b);
        std::swap(ca, cb);
    }
    // Read after the exchange: the flame and star areas below are centred on the piece that is now
    // a.
    const int ar = c(p(a).cell).row, ac = c(p(a).cell).col;
    const int group = newGroup();
    float delay = 0.1f;
    int bonus = 0;

    if (ca >= 3) {
        // Beams: a hypercube or darksphere with anything coloured, or with another.
        ConvertTo converts = ConvertTo::None;
        if (cb <= 2) {
            // A partner without a colour gives the beams nothing to pick by, so there is no
            // combination.
            if (p(b).kind.color == CandyColor::None) {
                deleteGroup(group);
                return 0;
            }
            const CandyColor colour = p(b).kind.color;
            // The partner has the chosen colour itself but is left out, as explodeBeams explodes
            // it separately.
            alive(
                [&](int q) {
                    return q != b && isExplodable(p(q).kind.type) && !p(q).moving &&
                           p(q).kind.color == colour;
                },
                g(group).pieces);
            if (ca == 3) {
                bonus = 1500;
                // With a hypercube, the partner's type decides what the targets become: a flame
                // makes flames, a star makes stars, a plain gem just clears its colour.
                converts =
                    cb == 1 ? ConvertTo::Flame : (cb == 2 ? ConvertTo::Star : ConvertTo::None);
            } else {
                bonus = 2000;
                converts = ConvertTo::Hypercube;
            }
        } else {
            // Two beam specials aim at explodable pieces of any colour that are not moving.
            alive(
                [&](int q) {
                    return q != a && q != b && isExplodable(p(q).kind.type) && !p(q).moving;
                },
                g(group).pieces);
            bonus = ca == 3 ? 3000 : 4000;
            converts = ca == 3 ? ConvertTo::None : ConvertTo::Hypercube;
        }
        if (!g(group).pieces.empty())
            return explodeBeams(a, b, g(groupId).reason, group, groupScore + bonus, converts);
        // Nothing to aim at: the pair simply explodes in place.
    } else if (ca == 1 && cb == 1) {
        aliveAtBigFlame(ar, ac, c(p(b).cell).row, c(p(b).cell).col, g(group).pieces);
        // Both flames explode directly at the end with the bonus, so the queued area must not list
        // them again.
        removeFirst(g(group).pieces, a);
        removeFirst(g(group).pieces, b);
        bonus = 1000;
    } else if ((ca == 1 && cb == 2) || (ca == 2 && cb == 1)) {
        aliveAtRow(ar, ac, g(group).pieces, false);
        aliveAtCol(ar, ac, g(group).pieces, false);
        aliveAtFlame(ar, ac, g(group).pieces, false);
        removeFirst(g(group).pieces, b);
        delay = 1.0f;
        bonus = 1500;
    } else if (ca == 2 && cb == 2) {
        // Three rows and three columns around a: from (4,4) that is rows 3 to 5 and columns 3 to
        // 5.
        aliveAtRow(ar - 1, ac, g(group).pieces, true);
        aliveAtRow(ar, ac, g(group).pieces, false);
        aliveAtRow(ar + 1, ac, g(group).pieces, true);
        for (int col = ac - 1; col <= ac + 1; ++col)
            aliveAtCol(ar, col, g(group).pieces, false);
        removeFirst(g(group).pieces, b);
        bonus = 2000;
    } else {
        deleteGroup(group);
        return 0;
    }

    // The pair's cells are noted while the pieces still have them; explodeOne below clears both.
    g(group).cells.push_back(p(a).cell);
    if (std::find(g(group).cells.begin(), g(group).cells.end(), p(b).cell) == g(group).cells.end())
        g(group).cells.push_back(p(b).cell);
    cellsOfPieces(g(group).pieces, g(group).cells);
    const ExplosionReason reason = g(groupId).reason;
    if (!g(group).pieces.empty()) {
        g(group).delay = delay;
        g(group).reason = ExplosionReason::Special;
        _pending.push_back(group);
    } else {
        deleteGroup(group);
    }
    // explodeOne, unlike explodeByFunction, sets off no area of the piece's own, so the
    // combination replaces the two single effects.
    explodeOne(a, reason, groupScore + bonus, ConvertTo::None, kNone, false);
    explodeOne(b, reason, groupScore + bonus, ConvertTo::None, kNone, false);
    return 1;
}

// ---- 5. beams ----

int Game::explodeBeams(int five, int partner, ExplosionReason reason, int groupId, int score,
                       ConvertTo convertTo) {
    // The cells must be collected before the specials explode and lose them.
    if (five != kNone && p(five).cell != kNone)
        g(groupId).cells.push_back(p(five).cell);
    if (partner != kNone && p(partner).cell != kNone &&
        std::find(g(groupId).cells.begin(), g(groupId).cells.end(), p(partner).cell) ==
            g(groupId).cells.end())
        g(groupId).cells.push_back(p(partner).cell);
    cellsOfPieces(g(groupId).pieces, g(groupId).cells);
    if (convertTo != ConvertTo::None)
        g(groupId).allLayers = true;

    // Copied while the special still lives, as its slot may be back in the pool after explodeOne.
    const CandyKind shown =
        five != kNone ? p(five).kind : CandyKind{CandyType::Hypercube, CandyColor::None, 0};
    // Both specials die for 0 points; the whole score is handed to the copy's timer below.
    explodeOne(five, reason, 0, ConvertTo::None, kNone, false);
    if (partner != kNone)
        explodeOne(partner, reason, 0, ConvertTo::None, kNone, false);

    g(groupId).reason = ExplosionReason::Special;
    // Due only once every beam has landed: each landing takes 1000 off.
    g(groupId).delay = 1000.0f * static_cast<float>(g(groupId).pieces.size()) + 999.0f;
    _pending.push_back(groupId);

    // A copy of the special shows at the beams' centre; its points count when it goes.
    const int copy = spawn(shown, 0);
    if (copy != kNone)
        schedule(PieceTrack, copy, static_cast<double>(kBeamTime), TimerKind::CopyScore, copy,
                 score);

    const size_t n = g(groupId).pieces.size();
    for (size_t i = 0; i < n; ++i) {
        // The timer gets the target's position in the group rather than its id, so the order of
        // pieces must hold until the beams have landed.
        const int target = g(groupId).pieces[i];
        playAnimation(target, -1, TimerKind::DeathEnds);  // its "fire" loop
        _oneShots.emplace_back();
        const int beam = static_cast<int>(_oneShots.size()) - 1;
        schedule(OneShotTrack, beam, static_cast<double>(kBeamTime), TimerKind::BeamLands, kNone,
                 groupId, static_cast<int>(i), static_cast<int>(convertTo));
    }
    return 1;
}

}  // namespace rules
