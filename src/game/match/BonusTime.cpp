// Bonus time: after a win with moves left, every special on the board is set off, then
// each remaining move turns a random primary gem into a flame gem, those are set off in
// turn, and so on until no move is left.
#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/match/CandyList.h"

namespace {
// Runs the closing show of a won level as a loop over the board's own explode and drop phases.
// Once startBonusTime has set the flag, updateBonusTime alternates the two phases until four quiet
// passes in a row show that the board is at rest, and only then lets stepBonusTime act. A step
// queues groups of specials, schedules conversions or calls endBonusTime. The steps borrow
// hint.timer as their clock, and busyCount holds the loop back while conversions are running.
bool isSpecialType(CandyType t) {
    return t == CandyType::FlameGem || t == CandyType::StarGem || t == CandyType::Hypercube ||
           t == CandyType::Darksphere;
}
}  // namespace

void Board::startBonusTime() {
    if (!play.ended || play.bonusTime || !level)
        return;
    if (level->remainMove <= 0)
        return;
    level->fillAllcolor();
    playSound("sounds/Showtime.ogg");
    play.bonusTime = true;
    hint.timer = 0.0f;
}

void Board::endBonusTime() {
    if (!play.ended || !play.bonusTime)
        return;
    if (level)
        level->resetfillcolor();
    play.bonusTime = false;
}

void Board::updateBonusTime(float dt) {
    if (busyCount > 0)
        return;
    // Queued groups count down only here. Resetting idlePasses to 1 means three more quiet passes
    // (explode, drop, explode) are needed to reach 4 before the next step.
    if (turn.state == TurnState::Explode && pendingLists.count > 0) {
        for (CandyList* l : pendingLists)
            l->delay -= dt;
        explodeCandies();
        turn.idlePasses = 1;
        return;
    }
    if (turn.idlePasses < 4) {
        if (turn.state == TurnState::Drop) {
            turn.idlePasses = dropCandies() ? 0 : turn.idlePasses + 1;
            turn.state = TurnState::Explode;
            return;
        }
        if (turn.state == TurnState::Explode) {
            turn.idlePasses = explodeCandies() ? 0 : turn.idlePasses + 1;
            turn.state = TurnState::Drop;
            return;
        }
        if (turn.state != TurnState::Won)
            return;
    }
    if (turn.idlePasses >= 4 && dyingCount > 0)
        return;
    stepBonusTime(dt);
}

void Board::stepBonusTime(float dt) {
    hint.timer += dt;
    // Waits longer after a conversion, 0.8 s against 0.3 s, before the next step.
    if (hint.timer < (bonus.convertedLast ? 0.8f : 0.3f))
        return;
    hint.timer = 0.0f;
    turn.cascade = 0;

    pro::List<CandySprite*> specials;
    getAliveCandies([](CandyKind k) { return isSpecialType(k.type); }, specials);
    if (specials.count > 0) {
        for (int pick = 0; pick < 5 && specials.count > 0; ++pick) {
            const int k = pro::Math::random(specials.count);
            auto* group = new CandyList(1);
            group->candies.add(specials.items[k]);
            group->reason = ExplosionReason::Special;
            // The picks go off at 0, 0.25, 0.5, 0.75 and 1 second; removing each from the list
            // keeps a piece from being queued twice.
            group->delay = 0.25f * static_cast<float>(pick);
            pendingLists.add(group);
            specials.removeAt(k);
        }
        turn.state = TurnState::Explode;
        bonus.convertedLast = false;
        return;
    }

    pro::List<CandySprite*> gems;
    getAliveCandies2(
        [](CandySprite* p) {
            return p->kind.type == CandyType::PrimaryGem && p->isExplodable() && !p->isMoving;
        },
        gems);
    bonus.convertedLast = true;
    const int moves = level ? level->remainMove : 0;
    // With moves left but no gem to convert, bonus time ends too: nothing could spend them.
    if (moves < 1 || gems.count == 0) {
        endBonusTime();
        return;
    }
    const int picks = moves < 100 ? moves : 100;
    for (int i = 0; i < picks && gems.count > 0; ++i) {
        const int k = pro::Math::random(gems.count);
        CandySprite* gem = gems.items[k];
        gems.removeAt(k);
        // Each scheduled conversion holds the count up until its callback has run, so
        // updateBonusTime returns early until the last gem has changed. With 12 picks the last one
        // starts after 1.1 s.
        busyCount += 1;
        gem->runAction(
            engine::Sequence::create(engine::DelayTime::create(0.1f * static_cast<float>(i)),
                                     engine::CallFunc::create([this, gem]() {
                                         convertCandy(gem, ConvertTo::Flame, 0);
                                         busyCount -= 1;
                                     })));
    }
}
