// The turn cycle of a play: the per-frame routine, which alternates explode and drop passes
// until four passes in a row change nothing and then settles the turn; the end of the level;
// counting a turn and the butterflies it brings; the world step (blocks that move by
// themselves, blackholes, belts); the butterflies' climb after a swap; the player's swap;
// and what each timer does when its animation ends.
//
// Sections:
//   1. the per-frame routine (update)
//   2. the end of the level and counting a turn
//   3. the world step
//   4. the butterflies' climb
//   5. the player's swap
//   6. timers
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/rules/Conveyers.h"
#include "game/rules/Game.h"

namespace rules {

// ---- 1. the per-frame routine ----

void Game::update(float dt) {
    // True after a call only when the frame went into counting down pending groups and nothing
    // exploded; each other path leaves it false.
    _lastCountdownIdle = false;
    if (_play.paused)
        return;
    if (_play.ended) {
        if (_play.bonusTime)
            updateBonusTime(dt);
        return;
    }
    // Nothing below runs while one of these holds. _busy is a count, not a flag: a block in flight
    // adds one and its BlockDone timer takes it off, so a lost decrement would freeze the board.
    if (_boosterMode || _turn.shaking || _busy > 0)
        return;

    // While groups wait, this branch replaces the passes: the state stays Explode, so no drop runs
    // until _pending is empty.
    if (_turn.state == TurnState::Explode && !_pending.empty()) {
        for (int id : _pending)
            g(id).delay -= dt;
        _lastCountdownIdle = explodeCandies() == 0;
        // Holding the count at 1 keeps the board from settling during the wait. Once the groups
        // are gone, three more idle passes are needed: explode makes 2, drop 3, explode 4.
        _turn.idlePasses = 1;
        return;
    }

    // Four idle passes are two explode and two drop passes, so each kind has looked at the board
    // again after the other found nothing.
    if (_turn.idlePasses > 3) {
        // The count stays above 3, so the settle is tried again on later frames until the last
        // dying piece is gone.
        if (_dying > 0)
            return;
        _turn.idlePasses = 0;
        _turn.settleExplosions = 0;
        if (checkEnd())
            return;
        // The turn is not counted on this path. startDone and the free flags keep their values,
        // and the settle after the shuffle carries on from them.
        if (!findHint()) {
            if (++_turn.fruitlessShuffles > TurnCounters::kMaxFruitlessShuffles) {
                // Arrangement after arrangement of these pieces offers no swap (too few of any
                // colour, say): no reshuffle can help, and shuffling on would never end.
                _turn.fruitlessShuffles = 0;
                _level.failed = true;
                _failReason = FailReason::NoSwapEver;
                checkEnd();
                return;
            }
            shake(false);
            _turn.state = TurnState::Explode;
            return;
        }
        _turn.fruitlessShuffles = 0;
        // startDone limits the world step to one per turn. If the step moved something, the board
        // has to settle again; that second settle finds the flag set and goes straight on to
        // counting the turn.
        if (!_turn.startDone) {
            _turn.startDone = true;
            if (worldStep()) {
                if (!checkEnd())
                    _turn.state = TurnState::Explode;
                return;
            }
        }
        if (!_turn.firstDone)
            _turn.firstDone = true;  // the opening settle is not a turn
        else if (_turn.freeTurn)
            _turn.freeTurn = false;
        else if (_turn.freeMove)
            _turn.freeMove = false;
        else
            newTurn();
        // The check is repeated because newTurn may have taken the last move: with one move left
        // and the goal unmet, the check above lets play go on and this one loses the level.
        const bool ended = checkEnd();
        // A level lost on this count has had its turn counted: moves bought on the offer of
        // more moves resume with the board waiting for the player, so the same turn is not
        // counted (and a bought move taken) a second time.
        if (ended && _turn.state == TurnState::Won)
            return;
        // idlePasses is already 0 and waiting does not raise it, so the settle is not entered
        // again until a swap restarts the passes.
        _turn.state = TurnState::AwaitingSwap;
        _turn.idle = true;
        _turn.startDone = false;
        _hintTimer = 0.0f;
        _turn.cascade = 0;
        return;
    }

    switch (_turn.state) {
        case TurnState::Start:
            _turn.state = TurnState::Drop;
            break;
        case TurnState::Explode:
            if (explodeCandies()) {
                _turn.idlePasses = 0;
                // Counts exploding passes since the last settle, which zeroes it. A level that has
                // already failed, by an escaped butterfly for instance, is left to settle and
                // keeps its own reason.
                if (++_turn.settleExplosions > TurnCounters::kMaxSettleExplosions &&
                    !_level.failed) {
                    // A board that clears on and on never settles (a fault of the level): lost.
                    _turn.settleExplosions = 0;
                    _level.failed = true;
                    _failReason = FailReason::NeverSettles;
                    checkEnd();
                    return;
                }
            } else {
                _turn.idlePasses += 1;
            }
            _turn.state = TurnState::Drop;
            break;
        case TurnState::Drop:
            // A drop pass that moved something starts the count again, since moved pieces may form
            // new matches for the next explode pass.
            _turn.idlePasses = drop() ? 0 : _turn.idlePasses + 1;
            _turn.state = TurnState::Explode;
            break;
        case TurnState::AwaitingSwap:
            // The timer runs only while idle, so it stands still during a refused swap's bump. It
            // restarts after each hint, so hints come again every kHintDelay while the player
            // waits.
            if (_turn.idle && _hintAutomatic) {
                _hintTimer += dt;
                if (_hintTimer >= kHintDelay) {
                    _hintTimer = 0.0f;
                    showHint();
                }
            }
            break;
        default:
            break;
    }
}

// ---- 2. the end of the level and counting a turn ----

int Game::checkEnd() {
    // A win outranks a loss: reaching the goal with the last move, or at the same settle as a
    // failure, still wins. Without a win, play goes on only with moves left and no failure set.
    const bool won = _level.won();
    if (!won && _level.moves > 0 && !_level.failed)
        return 0;
    if (won) {
        _turn.state = TurnState::Won;
        _play.ended = true;
        if (recording())
            emit({.type = EventType::Won});
        startBonusTime();
        return 1;
    }
    // An escaped butterfly replaces whatever reason was set before, even when the moves have run
    // out too.
    if (_level.butterflyEscaped)
        _failReason = FailReason::ButterflyEscaped;
    fail(_failReason);
    return 1;
}

// Neither _play.ended nor the turn state changes here, unlike on a win. That is what lets a lost
// level resume after addMoves.
void Game::fail(FailReason why) {
    // The screen holds play for its failure sequence and its offer of more moves.
    if (_timings.screen)
        _play.paused = true;
    if (recording())
        emit({.type = EventType::Failed, .value = static_cast<int>(why)});
}

void Game::newTurn() {
    _turn.score = 0;
    _turn.count += 1;
    // The count stops at 0 instead of going negative, and the event is sent only when a move was
    // really taken.
    if (_level.moves > 0) {
        --_level.moves;
        if (recording())
            emit({.type = EventType::MovesChanged, .value = _level.moves});
    }
    if (!_setup.butterflies)
        return;
    std::vector<int> spawnCells;
    for (int i = 0; i < _setup.rows; ++i) {
        for (int j = 0; j < _setup.cols; ++j) {
            const int id = _grid[i][j];
            if (id == kNone)
                continue;
            const Cell& cell = c(id);
            // Candidates lie on the last row or on a cell marked as a spawn, outside pocket cells.
            // The piece must be alive, movable and coloured, and not already a butterfly or a
            // SkyGem.
            if (cell.pocketCell || !(cell.row == _setup.rows - 1 || cell.butterflySpawn))
                continue;
            const int q = pieceOfCell(id);
            if (q != kNone && !p(q).dying && isMovable(p(q).kind.type) &&
                p(q).kind.color != CandyColor::None && p(q).kind.type != CandyType::Butterfly &&
                p(q).kind.type != CandyType::SkyGem)
                spawnCells.push_back(id);
        }
    }
    // A fractional rate rounds up: 0.5 brings one butterfly a turn and 1.2 brings two. Fewer come
    // when the candidates run out.
    const int n = static_cast<int>(std::ceil(_setup.butterflyRate));
    for (int k = 0; k < n && !spawnCells.empty(); ++k) {
        const int pick = _random.range(0, static_cast<int>(spawnCells.size()));
        const int cell = spawnCells[static_cast<size_t>(pick)];
        // Removing the picked cell keeps one piece from being converted twice in the same turn.
        spawnCells.erase(spawnCells.begin() + pick);
        convert(pieceOfCell(cell), ConvertTo::Butterfly, 0);
    }
}

// Undoes a loss as well as adding moves: both failure flags must go, or the next checkEnd would
// fail the level again despite the new moves. The reason returns to NoMoves, and _play.paused is
// not touched here.
void Game::addMoves(int n) {
    if (n <= 0)
        return;
    _level.moves += n;
    _level.failed = false;
    _level.butterflyEscaped = false;
    _failReason = FailReason::NoMoves;
    if (recording())
        emit({.type = EventType::MovesChanged, .value = _level.moves});
}

void Game::takeMoves(int n) {
    if (n <= 0)
        return;
    // Takes no more than there are: 5 from 3 leaves 0. A count already at or below zero stays as
    // it is.
    _level.moves -= std::min(n, std::max(0, _level.moves));
    if (recording())
        emit({.type = EventType::MovesChanged, .value = _level.moves});
}

// ---- 3. the world step ----

bool Game::worldStep() {
    // The flag is used up on the opening settle, so the skip happens once even though the turn
    // count is still 0 when the player's first turn settles.
    if (_turn.count == 0 && _turn.skipFirstWorldStep) {
        _turn.skipFirstWorldStep = false;
        return false;
    }
    // A free turn or move is not counted by update, so blocks, blackholes and belts stand still
    // for it too.
    if (_turn.freeTurn || _turn.freeMove)
        return false;

    bool moved = false;
    for (size_t b = 0; b < _blocks.size(); ++b) {
        Block& block = _blocks[b];
        if (block.type == BlockType::Auto) {
            int target = -1;
            // The way on is given by block number, not by index, so it has to be looked up. A
            // block whose next number matches none stays where it is.
            for (size_t k = 0; k < _blocks.size(); ++k)
                if (_blocks[k].number == block.next) {
                    target = static_cast<int>(k);
                    break;
                }
            if (target < 0 || block.cells.empty() || _blocks[target].cells.empty())
                continue;
            // The first cells of the two blocks give the shift for the whole block: from (2,3) to
            // (2,6) it is 0 rows and 3 columns. Cells keep their old row and col until BlockDone,
            // so blocks handled later still measure from the right places.
            const Cell& here = c(block.cells[0]);
            const Cell& there = c(_blocks[target].cells[0]);
            const int dr = there.row - here.row, dc = there.col - here.col;
            // Blocks trade places in a ring. If block 1 leads to 2 and 2 leads back to 1, the
            // first arrives as number 2 leading to 1 and the other as 1 leading to 2. Both read
            // these values before either number changes.
            const int nextNumber = _blocks[target].number;
            const int nextNext = _blocks[target].next;
            _busy += 1;
            moved = true;
            // The block takes its cells and pieces off the grid while it moves.
            for (int id : block.cells) {
                Cell& cell = c(id);
                // saved is the only link to the piece while the cell is off the grid; BlockDone
                // puts it back from there.
                cell.saved = _pieceGrid[cell.row][cell.col];
                _grid[cell.row][cell.col] = kNone;
                _pieceGrid[cell.row][cell.col] = kNone;
            }
            schedule(BlockTrack, static_cast<int>(b), 0.4f, TimerKind::BlockDone, kNone,
                     static_cast<int>(b), dr, dc);
            // It takes the number and the way on of the block it moves to when it arrives.
            _blocks[b].arrivalNumber = nextNumber;
            _blocks[b].arrivalNext = nextNext;
        } else if (block.type == BlockType::Blackhole && !block.cells.empty()) {
            const int holeCell = block.cells[0];
            const int hole = pieceOfCell(holeCell);
            if (hole == kNone || p(hole).kind.type != CandyType::Blackhole)
                continue;
            Piece& h = p(hole);
            bool swallow = false, acts = false;
            // A positive counter runs down to a swallow and a negative one runs up to the release.
            // From 3, the third step swallows; from -2, the second step releases. At 0 the hole
            // does nothing here.
            if (h.counter > 0) {
                if (h.counter-- == 1) {
                    swallow = true;
                    acts = true;
                }
            } else if (h.counter < 0) {
                if (h.counter++ == -1)
                    acts = true;
            }
            if (!acts)
                continue;
            moved = true;
            if (swallow) {
                // The caught pieces go into one pending group that update counts down. Its delay
                // of 0.55 is longer than their 0.4 slide to the hole.
                const int catchGroup = newGroup();
                g(catchGroup).reason = ExplosionReason::Swallow;
                g(catchGroup).delay = 0.55f;
                for (size_t k = 1; k < _blocks[b].cells.size(); ++k) {
                    const int id = _blocks[b].cells[k];
                    const int q = pieceOfCell(id);
                    if (q != kNone) {
                        g(catchGroup).pieces.push_back(q);
                        // The piece leaves its grid place but takes the hole's cell as its own,
                        // while the hole itself stays in the piece grid there.
                        _pieceGrid[c(id).row][c(id).col] = kNone;
                        p(q).cell = holeCell;
                        animate(PieceTrack, q, 0.4f);
                        if (recording())
                            emit({.type = EventType::Swallowed,
                                  .piece = q,
                                  .cell = {c(id).row, c(id).col},
                                  .to = {c(holeCell).row, c(holeCell).col}});
                    }
                    // Cells around the hole go blank whether or not they held a piece, and swap
                    // refuses to start from a blank cell.
                    c(id).blank = true;
                }
                g(catchGroup).blackhole = hole;
                _pending.push_back(catchGroup);
            } else {
                // The release opens the surrounding cells again and restarts the countdown to the
                // next swallow.
                for (size_t k = 1; k < _blocks[b].cells.size(); ++k)
                    c(_blocks[b].cells[k]).blank = false;
                p(hole).counter = p(hole).swallowTurns;
            }
        }
    }

    // Belts: every chain whose pieces can all ride moves one tile along (Conveyers.h); each
    // piece leaves its tile as its move starts.
    ConveyerBoard map;
    // The map is drawn after the blocks and blackholes have acted, so lifted blocks are missing
    // from it and swallowed pieces no longer count as riders.
    map.grid = {_setup.rows, _setup.cols};
    for (int i = 0; i < kMaxRows; ++i)
        for (int j = 0; j < kMaxCols; ++j)
            if (_grid[i][j] != kNone) {
                const Cell& cell = c(_grid[i][j]);
                const int q = _pieceGrid[i][j];
                map.cells[i][j] = {true, cell.pocketCell, q != kNone,
                                   q != kNone && isConveyable(p(q).kind.type), cell.conveyerNext};
            }
    // All moves are planned from one picture of the board before the first piece starts. Pieces
    // arrive only when BeltDone calls endMove, so a later move still finds its own piece on its
    // tile.
    for (const ConveyerMove& move : planConveyers(map, _setup.conveyerPaths)) {
        const int dest = _grid[move.to.row][move.to.col];
        const int q = _pieceGrid[move.from.row][move.from.col];
        startMove(q);
        // Both cases last 0.4; the wrap is written as two halves of 0.2.
        const double travel =
            move.wraps ? static_cast<double>(0.2f) + static_cast<double>(0.2f) : 0.4f;
        schedule(PieceTrack, q, travel, TimerKind::BeltDone, q, dest);
        if (recording())
            emit({.type = EventType::Carried, .piece = q, .cell = move.from, .to = move.to});
        moved = true;
    }
    return moved;
}

// ---- 4. the butterflies' climb ----

bool Game::butterfliesClimb() {
    // The butterflies are listed before the first one climbs, because each climb changes the grid.
    std::vector<int> butterflies;
    alive([this](int q) { return p(q).kind.type == CandyType::Butterfly; }, butterflies);
    bool any = false;
    for (int b : butterflies) {
        // The two pieces of the player's swap are still on their way, so a butterfly among them
        // does not climb this time.
        if (p(b).dying || isDirty(b) || b == _selected || b == _partner)
            continue;
        bool atTop = false;
        const int above = pieceAbove(b, atTop);
        if (atTop) {
            // It flies off: the level is lost unless it is won at the same settle.
            playAnimation(b, _timings.butterflyDeath, TimerKind::Escape);
            // The loss is only marked here. update acts on it at the next settle, through
            // checkEnd, which looks for a win first.
            _level.failed = true;
            _level.butterflyEscaped = true;
            if (recording())
                emit({.type = EventType::Escaped,
                      .piece = b,
                      .cell = {c(p(b).cell).row, c(p(b).cell).col}});
            any = true;
            continue;
        }
        if (above == kNone || p(above).kind.type == CandyType::Butterfly || isDirty(above) ||
            above == _selected || above == _partner)
            continue;
        // Noted before swapPieces, which changes the butterfly's cell; the same expression read
        // afterwards gives the cell it climbed to.
        const pro::IntVec2 from{c(p(b).cell).row, c(p(b).cell).col};
        swapPieces(b, above);
        // One for each of the two ClimbDone timers below, so the passes wait for both pieces. The
        // last argument, 1 or 0, tells the butterfly from the piece it pushed down.
        _busy += 2;
        playAnimation(b, -1, TimerKind::DeathEnds);  // its climb
        schedule(PieceTrack, b, 0.18f, TimerKind::ClimbDone, b, 1);
        schedule(PieceTrack, above, 0.18f, TimerKind::ClimbDone, above, 0);
        if (recording()) {
            const pro::IntVec2 to{c(p(b).cell).row, c(p(b).cell).col};
            emit({.type = EventType::Carried, .piece = b, .cell = from, .to = to});
            emit({.type = EventType::Carried, .piece = above, .cell = to, .to = from});
        }
        any = true;
    }
    return any;
}

// ---- 5. the player's swap ----

bool Game::exchangeBlocks(int number, int other) {
    beginFrame();
    if (_play.paused || _play.ended || _turn.state != TurnState::AwaitingSwap || number == other)
        return false;
    Block* moved = nullptr;
    Block* parking = nullptr;
    for (Block& b : _blocks) {
        if (b.number == number)
            moved = &b;
        else if (b.number == other)
            parking = &b;
    }
    // Only the block being moved has to be Manual; the parking block may be of another type, but
    // both need a first cell to measure from.
    if (!moved || !parking || moved->type != BlockType::Manual || moved->cells.empty() ||
        parking->cells.empty())
        return false;
    const int dr = c(parking->cells[0]).row - c(moved->cells[0]).row;
    const int dc = c(parking->cells[0]).col - c(moved->cells[0]).col;
    // Both leave the grid before either lands, as the two clouds cross.
    for (const Block* b : {moved, parking})
        for (int id : b->cells) {
            Cell& cell = c(id);
            cell.saved = _pieceGrid[cell.row][cell.col];
            _grid[cell.row][cell.col] = kNone;
            _pieceGrid[cell.row][cell.col] = kNone;
        }
    auto land = [&](const Block& b, int rows, int cols) {
        for (int id : b.cells) {
            Cell& cell = c(id);
            if (cell.saved != kNone && recording())
                emit({.type = EventType::Carried,
                      .piece = cell.saved,
                      .cell = {cell.row, cell.col},
                      .to = {cell.row + rows, cell.col + cols}});
            cell.row += rows;
            cell.col += cols;
            // A cell shifted outside the arrays keeps its new position but is not entered in
            // either grid.
            if (cell.row >= 0 && cell.row < kMaxRows && cell.col >= 0 && cell.col < kMaxCols) {
                _grid[cell.row][cell.col] = id;
                _pieceGrid[cell.row][cell.col] = cell.saved;
            }
            cell.saved = kNone;
        }
    };
    // The blocks move by opposite shifts and keep their numbers, unlike Auto blocks, which take on
    // the number of the place they reach.
    land(*moved, dr, dc);
    land(*parking, -dr, -dc);
    resetNeighbours();
    // The settle that follows takes no move and skips the world step, but matches made by the
    // exchange still explode and drop.
    _turn.freeMove = true;
    _turn.state = TurnState::Explode;
    _turn.idlePasses = 0;
    _hintTimer = 0.0f;
    return true;
}

bool Game::swap(pro::IntVec2 at, Direction dir) {
    beginFrame();
    // The state alone is not enough: while a swap is still animating it remains AwaitingSwap, and
    // only idle shows that the board is not ready for another.
    if (_play.paused || _play.ended || _turn.state != TurnState::AwaitingSwap || !_turn.idle)
        return false;
    if (!inside(at.row, at.col))
        return false;
    const int from = _grid[at.row][at.col];
    if (from == kNone || c(from).blank || _boosterMode)
        return false;
    const int piece = pieceOfCell(from);
    const bool pocket =
        c(from).layerCount > 0 && p(c(from).bottom()).kind.type == CandyType::Pocket;
    int selected = kNone;
    // In a pocket cell a piece can be picked only when the cell's bottom layer is a Pocket;
    // elsewhere being movable is enough.
    if (!c(from).pocketCell || pocket)
        selected = piece != kNone && isMovable(p(piece).kind.type) ? piece : kNone;
    if (selected == kNone)
        return false;
    _selected = selected;
    int partner = kNone, target = kNone;
    // A negative result means no swap at all, 0 a swap that is shown and taken back, and a
    // positive one a swap that is carried out.
    const int r = canSwap(at, dir, &partner, true, true, nullptr, &target);
    _partner = partner;
    if (r < 0) {
        _selected = _partner = kNone;
        return false;
    }
    auto isPocket = [this](int cell) {
        return cell != kNone && c(cell).layerCount > 0 &&
               p(c(cell).bottom()).kind.type == CandyType::Pocket;
    };
    if (r == 0) {
        clearHint(false);
        _turn.idle = false;
        // Out and back take 0.12 each. The 1 makes SwapDone set only idle again, so a refused swap
        // starts no passes and costs no move.
        schedule(PieceTrack, selected, static_cast<double>(0.12f) + static_cast<double>(0.12f),
                 TimerKind::SwapDone, selected, 1);
        if (partner != kNone)
            animate(PieceTrack, partner, static_cast<double>(0.12f) + static_cast<double>(0.12f));
        if (recording())
            emit({.type = EventType::SwapRefused,
                  .piece = selected,
                  .other = partner,
                  .cell = at,
                  .to = {c(target).row, c(target).col}});
        return true;
    }
    clearHint(true);
    _turn.idle = false;
    // A swap into or out of a pocket is free: update clears the flag at the settle instead of
    // calling newTurn.
    if (isPocket(p(selected).cell) || isPocket(target))
        _turn.freeMove = true;
    // Read before swapPieceToCell, after which the target holds the selected piece.
    const int other = pieceOfCell(target);
    schedule(PieceTrack, selected, 0.12f, TimerKind::SwapDone, selected, 0);
    if (other != kNone && other != selected && !isFixed(p(other).kind.type))
        animate(PieceTrack, other, 0.12f);
    if (recording())
        emit({.type = EventType::Swapped,
              .piece = selected,
              .other = other,
              .cell = at,
              .to = {c(target).row, c(target).col}});
    // The grid changes at once, but the passes start only when SwapDone sets Explode, so nothing
    // is matched before the 0.12 slide ends.
    swapPieceToCell(selected, target);
    // Runs while _selected and _partner are still set, since the climb uses them to leave the
    // swapped pieces alone.
    butterfliesClimb();
    return true;
}

// ---- 6. timers ----

void Game::fire(const Timer& t) {
    switch (t.kind) {
        case TimerKind::Land:
        case TimerKind::BeltDone:
            endMove(t.piece, t.a);
            break;
        case TimerKind::DeathEnds:
            deathEnds(t.piece, t.a);
            break;
        case TimerKind::SwapDone:
            _selected = _partner = kNone;
            if (t.a == 1) {
                _turn.idle = true;  // the refused swap bumped back
            } else {
                _turn.state = TurnState::Explode;
                _turn.idlePasses = 0;
            }
            break;
        case TimerKind::ClimbDone:
            _busy -= 1;
            // The butterfly may have lost its cell during the climb; the busy count above is
            // released either way.
            if (t.a == 1 && p(t.piece).cell != kNone) {
                const Cell& cell = c(p(t.piece).cell);
                // 2 on an exit cell, 1 on the cell just below one, otherwise 0. The animation
                // restarts only when this value changes.
                int urgency = 0;
                if (cell.butterflyExit)
                    urgency = 2;
                else if (cell.up != kNone && c(cell.up).butterflyExit)
                    urgency = 1;
                if (urgency != p(t.piece).urgency) {
                    p(t.piece).urgency = urgency;
                    playAnimation(t.piece, -1, TimerKind::DeathEnds);
                }
            }
            break;
        case TimerKind::BlockDone: {
            Block& block = _blocks[static_cast<size_t>(t.a)];
            for (int id : block.cells) {
                Cell& cell = c(id);
                const int piece = cell.saved;
                if (piece != kNone && recording())
                    emit({.type = EventType::Carried,
                          .piece = piece,
                          .cell = {cell.row, cell.col},
                          .to = {cell.row + t.b, cell.col + t.c}});
                cell.row += t.b;
                cell.col += t.c;
                // A cell that lands outside the arrays drops its saved piece and stays off the
                // grid.
                if (cell.row < 0 || cell.row >= kMaxRows || cell.col < 0 || cell.col >= kMaxCols) {
                    cell.saved = kNone;
                    continue;
                }
                _grid[cell.row][cell.col] = id;
                _pieceGrid[cell.row][cell.col] = cell.saved;
                cell.saved = kNone;
            }
            // The new number and way on take effect only now, then the neighbours are linked
            // afresh before the busy count lets the passes run.
            block.number = block.arrivalNumber;
            block.next = block.arrivalNext;
            resetNeighbours();
            _busy -= 1;
            break;
        }
        case TimerKind::ShuffleOut:
            shuffleOut(t.a != 0);
            break;
        case TimerKind::ShuffleSwap:
            shuffleSwap(t.a != 0);
            break;
        case TimerKind::ShuffleDone:
            _turn.shaking = false;
            // A nonzero value marks a shuffle that belongs to a booster, whose turn has to be
            // carried on afterwards.
            if (t.a != 0)
                boosterTurnGoesOn();
            break;
        case TimerKind::BonusConvert:
            // Each conversion spends one leftover move, stopping at zero, and turns one piece into
            // a Flame.
            if (_level.moves > 0) {
                --_level.moves;
            }
            if (recording())
                emit({.type = EventType::MovesChanged, .value = _level.moves});
            convert(t.piece, ConvertTo::Flame, 0);
            _busy -= 1;
            break;
        case TimerKind::Escape:
            killPiece(t.piece, true, 0, kNone);
            break;
        case TimerKind::CopyScore:
            if (t.a > 0)
                addScore(t.a);
            killPiece(t.piece, true, 0, kNone);
            break;
        case TimerKind::BeamLands: {
            Group& group = g(t.a);
            const int q = group.pieces[static_cast<size_t>(t.b)];
            const auto convertTo = static_cast<ConvertTo>(t.c);
            // The piece may have died or left its place while the beam was flying, so it is
            // converted only if its cell still holds it.
            if (convertTo != ConvertTo::None && q != kNone && !p(q).dying && p(q).cell != kNone &&
                pieceOfCell(p(q).cell) == q) {
                convert(q, convertTo, 0);
                g(t.a).pieces[static_cast<size_t>(t.b)] = kNone;
            }
            // Each beam that lands takes 1000 off the delay, and the last one brings it below
            // 1000. From 2000.3 the first landing leaves 1000.3 and the group waits on; the second
            // leaves 0.3, which is replaced by the short final delay.
            g(t.a).delay -= 1000.0f;
            if (g(t.a).delay < 1000.0f)
                g(t.a).delay = convertTo != ConvertTo::None ? 0.4f : 0.2f;
            break;
        }
        case TimerKind::HintOver:
            clearHint(false);
            break;
        case TimerKind::HammerDone:
            _boosterMode = false;
            break;
        case TimerKind::GloveDone: {
            // The pieces trade cells first; then the track of each one that is not moving is
            // stopped before the booster's turn goes on.
            swapPieces(t.piece, t.a);
            if (!p(t.piece).moving)
                stopAll(PieceTrack, t.piece);
            if (!p(t.a).moving)
                stopAll(PieceTrack, t.a);
            boosterTurnGoesOn();
            break;
        }
        case TimerKind::ScramblerOut:
            shuffleOut(true);
            break;
    }
}

}  // namespace rules
