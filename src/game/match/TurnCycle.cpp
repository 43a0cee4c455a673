// The turn cycle: the board's per-frame routine, which alternates explode and drop passes
// until four passes in a row change nothing, then settles the turn.
//
// Sections:
//   1. entering the scene and the per-frame routine (update)
//   2. the end of the level (checkGameEnd) and counting a turn (onNewTurn)
//   3. the world step (onBeforeTurnStart): automatic blocks, blackholes, conveyers
//   4. the butterflies' climb after a swap (onBeforeExplode)
#include <cmath>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"
#include "engine/platform/Log.h"
#include "game/board/Block.h"
#include "game/board/Board.h"
#include "game/board/BoardScene.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/match/CandyList.h"
#include "game/rules/Conveyers.h"

// ---- 1. entering the scene and the per-frame routine ----

void Board::onEnterTransitionDidFinish() {
    engine::Layer::onEnterTransitionDidFinish();
    // This method can run again when the scene is re-entered; without the flag a second listener
    // would be registered for the same handlers.
    if (!touch.listenerAdded) {
        touch.listenerAdded = true;
        auto* listener = engine::EventListenerTouchOneByOne::create();
        listener->setSwallowTouches(true);
        listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
            return onTouchBegan(t->getLocation());
        };
        listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) {
            onTouchMoved(t->getLocation());
        };
        listener->onTouchEnded = [this](engine::Touch* t, engine::Event*) {
            onTouchEnded(t->getLocation());
        };
        // A touch the system cancels ends like a lifted finger, so a held cloud is still put down.
        listener->onTouchCancelled = [this](engine::Touch* t, engine::Event*) {
            onTouchEnded(t->getLocation());
        };
        engine::Director::getInstance()
            ->getEventDispatcher()
            ->addEventListenerWithSceneGraphPriority(listener, this);
    }
    scheduleUpdate();
}

void Board::update(float dt) {
    // The rules run the frame first: what the board's own cycle then reads of the level
    // (targets met, moves left) is what the rules decided, as the screen shows it.
    // A level marked won through the level rather than the board (tests of the screens
    // around it do) is won for the rules too, in the frame the board's own check sees it.
    if (level && level->forceSuccess && !_rules.level().forceSuccess)
        _rules.forceWin();
    _rules.step();
    playBackEvents();
    syncLevel();
    runTurnCycle(dt);
}

void Board::syncLevel() {
    if (level) {
        const rules::LevelState& decided = _rules.level();
        level->follow(decided.score, decided.moves, decided.targets);
    }
}

void Board::runTurnCycle(float dt) {
    if (play.paused)
        return;
    if (play.ended) {
        if (play.bonusTime)
            updateBonusTime(dt);
        return;
    }
    if (boosterMode || turn.shaking || busyCount > 0)
        return;

    if (turn.state == TurnState::Explode && pendingLists.count > 0) {
        for (CandyList* l : pendingLists)
            l->delay -= dt;
        explodeCandies();
        turn.idlePasses = 1;
        return;
    }

    if (turn.idlePasses > 3) {
        if (dyingCount > 0)
            return;
        turn.idlePasses = 0;
        turn.settleExplosions = 0;
        if (checkGameEnd())
            return;
        if (!checkAndGetHints()) {
            if (level && ++turn.fruitlessShuffles > kMaxFruitlessShuffles) {
                // Arrangement after arrangement of these pieces offers no swap (too few of
                // any colour, say): no reshuffle can help, and shuffling on would never end.
                turn.fruitlessShuffles = 0;
                level->isFailed = true;
                checkGameEnd();
                return;
            }
            shakeCandies(false, nullptr);
            turn.state = TurnState::Explode;
            return;
        }
        turn.fruitlessShuffles = 0;
        if (!turn.startDone) {
            turn.startDone = true;
            if (onBeforeTurnStart()) {
                if (!checkGameEnd())
                    turn.state = TurnState::Explode;
                return;
            }
        }
        if (!turn.firstDone)
            turn.firstDone = true;  // the opening settle is not a turn
        else if (turn.freeTurn)
            turn.freeTurn = false;
        else if (turn.freeMove)
            turn.freeMove = false;
        else
            onNewTurn();
        const bool ended = checkGameEnd();
        // A level lost on this count has had its turn counted: moves bought on the
        // out-of-moves offer resume with the board waiting for the player, so the same turn
        // is not counted (and a bought move taken) a second time.
        if (ended && turn.state == TurnState::Won)
            return;
        turn.state = TurnState::AwaitingSwap;
        turn.idle = true;
        turn.startDone = false;
        hint.timer = 0.0f;
        turn.cascade = 0;
        return;
    }

    switch (turn.state) {
        case TurnState::Start:
            applyStartupBoosters();
            turn.state = TurnState::Drop;
            break;
        case TurnState::Explode:
            if (explodeCandies()) {
                turn.idlePasses = 0;
                if (++turn.settleExplosions > Turn::kMaxSettleExplosions && level &&
                    !level->isFailed) {
                    engine::logf(engine::LogLevel::Error, "Board",
                                 "level %d: the board cleared %d times without settling; it "
                                 "never settles (a fault of the level), so the level is lost",
                                 level->number, Turn::kMaxSettleExplosions);
                    turn.settleExplosions = 0;
                    level->isFailed = true;
                    checkGameEnd();
                    return;
                }
            } else {
                turn.idlePasses += 1;
            }
            turn.state = TurnState::Drop;
            break;
        case TurnState::Drop:
            turn.idlePasses = dropCandies() ? 0 : turn.idlePasses + 1;
            turn.state = TurnState::Explode;
            break;
        case TurnState::AwaitingSwap:
            if (turn.idle && !touch.draggedBlock && hint.automatic) {
                hint.timer += dt;
                if (hint.timer >= 3.0f) {
                    hint.timer = 0.0f;
                    showHints();
                }
            }
            break;
        default:
            break;
    }
}

// Without a scene done is called at once, so a caller that waits for the effect still goes on.
void Board::showSceneEffect(const char* name, bool loop, const std::function<void()>& done) {
    if (scene)
        scene->showBuiltinEffect(name, loop, done);
    else if (done)
        done();
}

// ---- 2. the end of the level and counting a turn ----

int Board::checkGameEnd() {
    if (!level)
        return 0;
    // A win outranks a failure: with the goal met, neither isFailed nor an empty move count
    // matters.
    const bool won = level->isSuccess();
    if (!won && level->remainMove > 0 && !level->isFailed)
        return 0;
    if (won) {
        turn.state = TurnState::Won;
        play.ended = true;
        startBonusTime();
        return 1;
    }
    // play.ended and turn.state are left alone on a loss, so a level that is given more moves can
    // go on from the state update puts it in.
    if (scene)
        scene->onGameFailed();
    return 1;
}

void Board::onNewTurn() {
    showHighScoreEffect(turn.score);
    turn.score = 0;
    turn.count += 1;
    if (level->remainMove == 5 && scene)
        scene->showFiveLeftEffect();

    if (!level->generateButterflies)
        return;
    pro::List<Cell*> spawnCells;
    getCells(
        [this](const Cell* c) {
            if (!c || c->isPocketCell || !(c->row == rows - 1 || c->isButterflySpawn))
                return false;
            const CandySprite* p = c->getCandy();
            return p && !p->isDying && p->isMovable() && p->kind.color != CandyColor::None &&
                   p->kind.type != CandyType::Butterfly && p->kind.type != CandyType::SkyGem;
        },
        spawnCells);
    const int n = static_cast<int>(std::ceil(level->butterflyRate));
    for (int k = 0; k < n && spawnCells.count > 0; ++k) {
        const int pick = pro::Math::random(spawnCells.count);
        Cell* c = spawnCells.items[pick];
        spawnCells.removeAt(pick);
        convertCandy(c->getCandy(), ConvertTo::Butterfly, 0);
    }
}

// ---- 3. the world step ----

bool Board::onBeforeTurnStart() {
    if (turn.count == 0 && turn.skipFirstWorldStep) {
        turn.skipFirstWorldStep = false;
        return false;
    }
    if (turn.freeTurn || turn.freeMove)
        return false;

    bool moved = false;
    for (Block* block : blocks) {
        if (block->type == BlockType::Auto) {
            Block* target = getBlock(block->next);
            if (!target || block->cells.count == 0 || target->cells.count == 0)
                continue;
            const pro::IntVec2 delta = target->cells.items[0]->pos() - block->cells.items[0]->pos();
            const int nextNumber = target->number;
            const int nextNext = target->next;
            busyCount += 1;
            moved = true;
            block->packForMove();
            block->runAction(engine::Sequence::create(
                engine::MoveBy::create(
                    0.4f, engine::Vec2(delta.col * cellSize.width, -delta.row * cellSize.height)),
                engine::CallFunc::create([this, block, delta, nextNumber, nextNext]() {
                    block->unpackAfterMove(delta);
                    block->number = nextNumber;
                    block->next = nextNext;
                    resetNeighborCells();
                    busyCount -= 1;
                })));
        } else if (block->type == BlockType::Blackhole && block->cells.count > 0) {
            Cell* holeCell = block->cells.items[0];
            CandySprite* p = holeCell->getCandy();
            if (!p || p->kind.type != CandyType::Blackhole)
                continue;
            auto* hole = static_cast<BlackholeCandySprite*>(p);
            bool swallow = false;
            if (!hole->updateState(swallow))
                continue;
            moved = true;
            if (swallow) {
                auto* catchList = new CandyList(0);
                catchList->reason = ExplosionReason::Swallow;
                catchList->delay = 0.55f;
                const engine::Vec2 at = hole->getPosition();
                for (int k = 1; k < block->cells.count; ++k) {
                    Cell* c = block->cells.items[k];
                    if (CandySprite* piece = c->getCandy()) {
                        catchList->candies.add(piece);
                        pieces[c->row][c->col] = nullptr;
                        piece->cell = holeCell;
                        piece->runAction(engine::Sequence::create(engine::MoveTo::create(0.4f, at),
                                                                  engine::Hide::create()));
                    }
                    c->isBlank = true;
                }
                catchList->onExploded = [hole]() { hole->resetState(true); };
                pendingLists.add(catchList);
            } else {
                for (int k = 1; k < block->cells.count; ++k)
                    block->cells.items[k]->isBlank = false;
                hole->resetState(false);
            }
        }
    }

    // Conveyers: every chain whose pieces can all ride moves one tile along (the rules'
    // plan, rules/Conveyers.h); each piece leaves its tile as its move is started.
    if (level) {
        rules::ConveyerBoard map;
        map.grid = {rows, cols};
        for (int i = 0; i < kMaxRows; ++i)
            for (int j = 0; j < kMaxCols; ++j)
                if (const Cell* c = cells[i][j]) {
                    const CandySprite* piece = c->getCandy();
                    map.cells[i][j] = {true, c->isPocketCell != 0, piece != nullptr,
                                       piece && piece->isConveyable(), c->conveyerNext};
                }
        std::vector<std::vector<pro::IntVec2>> chains;
        for (const Level::ConveyerPath& path : level->conveyerPaths)
            chains.emplace_back(path.begin(), path.end());
        for (const rules::ConveyerMove& move : rules::planConveyers(map, chains)) {
            Cell* c = cells[move.from.row][move.from.col];
            Cell* dest = cells[move.to.row][move.to.col];
            CandySprite* piece = c->getCandy();
            const engine::Vec2 to = getCellPos(dest->pos());
            piece->startMove();
            engine::FiniteTimeAction* travel = nullptr;
            if (!move.wraps) {
                travel = engine::MoveTo::create(0.4f, to);
            } else {
                // The chain wraps: off the end of this tile, in at the start of the other.
                const engine::Vec2 out = getCellPos(Level::getNextCellPos(c->pos(), c->conveyer));
                const engine::Vec2 in =
                    getCellPos(Level::getPrevCellPos(dest->pos(), dest->conveyer));
                travel = engine::Sequence::create(engine::MoveTo::create(0.2f, out),
                                                  engine::Place::create(in),
                                                  engine::MoveTo::create(0.2f, to));
            }
            piece->runAction(engine::Sequence::create(
                travel, engine::CallFunc::create([piece, dest]() { piece->endMove(dest); })));
            moved = true;
        }
    }
    return moved;
}

// ---- 4. the butterflies' climb ----

bool Board::onBeforeExplode() {
    pro::List<CandySprite*> butterflies;
    getAliveCandies([](CandyKind k) { return k.type == CandyType::Butterfly; }, butterflies);
    bool any = false;
    for (CandySprite* b : butterflies) {
        if (b->isDying || isDirty(b) || b == touch.selected || b == touch.partner)
            continue;
        bool atTop = false;
        CandySprite* above = getJustTopCandy(b, atTop);
        if (atTop) {
            // It flies off: the level is lost unless it is won at the same settle.
            b->playAnim("explode", false, [b]() { b->explodeSelf(true, 0, nullptr); });
            level->isFailed = true;
            level->butterflyEscaped = true;
            any = true;
            continue;
        }
        if (!above || above->kind.type == CandyType::Butterfly || isDirty(above) ||
            above == touch.selected || above == touch.partner)
            continue;
        const engine::Vec2 from = b->getPosition();
        swapCandiesInternal(b, above);
        const engine::Vec2 to = getCellPos(b->cell->pos());
        busyCount += 2;
        b->setLocalZOrder(8);
        b->playAnim("climbup", false, nullptr);
        auto* fly = static_cast<ButterflyCandySprite*>(b);
        b->runAction(engine::Sequence::create(engine::MoveTo::create(0.18f, to),
                                              engine::CallFunc::create([this, fly]() {
                                                  busyCount -= 1;
                                                  fly->updateState();
                                                  fly->setLocalZOrder(7);
                                              })));
        above->runAction(
            engine::Sequence::create(engine::MoveBy::create(0.18f, from - to),
                                     engine::CallFunc::create([this]() { busyCount -= 1; })));
        any = true;
    }
    return any;
}
