// Boosters on the board: the hammer, scrambler, flame, hyper and glove. A booster turn is
// free (no move, no world step, nothing added to the turn score) and can start only while
// the board waits for the player and no other booster turn runs.
#include <cmath>
#include <utility>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "game/board/ArtLoader.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "game/foundation/Math.h"
#include "game/match/CandyList.h"

// Turns a booster into work for the normal explode phase. useBooster checks the request, reports
// it to the rules and marks the turn free, then either queues a group of pieces or starts an
// animation whose callback finishes the job. Whichever way is taken, the booster ends by setting
// turn.idlePasses to 0 and turn.state to Explode, which hands the board back to the turn loop.
// While an animation runs the state has not changed yet, so it is turn.freeTurn that keeps a
// second booster out.
bool Board::canUseBooster(BoosterType type) const {
    (void)type;
    return !play.paused && !play.ended && turn.state == TurnState::AwaitingSwap && turn.idle &&
           !turn.freeTurn;
}

// Returns false before anything has changed when the booster cannot run, and true once it is
// accepted, even if its effect comes later. When `done` is called depends on the booster: at once
// for the flame, after the animation for the scrambler and glove.
bool Board::useBooster(BoosterType type, CandySprite* first, CandySprite* second,
                       const std::function<void()>& done) {
    if (!canUseBooster(type) || !boosterMode)
        return false;
    const bool needsFirst = type != BoosterType::Scrambler;
    if ((needsFirst && (!first || !first->cell)) ||
        (type == BoosterType::Glove && (!second || !second->cell)))
        return false;  // the scene picked nothing usable; the booster is not spent

    // The positions are read before the glove exchanges the two pieces' cells; a piece that is
    // absent is reported as MINUS_ONE.
    _rules.useBooster(type, first ? first->cell->pos() : pro::IntVec2::MINUS_ONE,
                      second && second->cell ? second->cell->pos() : pro::IntVec2::MINUS_ONE);
    // Must be set before anything explodes: explodeCandyList leaves the turn score alone while it
    // is true, and shakeCandiesFormer does not fail the level.
    turn.freeTurn = true;
    // Forgets the hinted pieces as well as stopping their pulse, since the booster may destroy or
    // move them.
    clearHints(true);
    CandyList* group = nullptr;
    switch (type) {
        case BoosterType::Hammer:
            group = new CandyList(1);
            group->candies.add(first);
            group->extraCells.add(first->cell);
            group->delay = 0.3f;
            showEffect("effects/booster_hammer.csb", first->getPosition(), 0.4f, done, 0.0f);
            break;
        case BoosterType::Scrambler:
            // Returns while the shuffle is still running. The explode phase starts only from the
            // callback, when the pieces have their new cells and can be judged for matches.
            shakeCandies(true, [this, done]() {
                if (done)
                    done();
                turn.idlePasses = 0;
                turn.state = TurnState::Explode;
            });
            return true;
        case BoosterType::Flame: {
            group = new CandyList(9);
            const int row = first->cell->row, col = first->cell->col;
            getAliveCandiesAtFlame(row, col, group->candies, true);
            getCellsAtFlame(row, col, group->extraCells, true);
            engine::Node* effect =
                spawnManager->spawnCandyExplosionEffect(ExplosionAnimType::Flame, first->kind);
            showEffect(effect, first->getPosition(), 1.5f, 1.0f, true, nullptr, 0.0f);
            for (Cell* c : group->extraCells)
                showCellEffect(c, "fire", false);
            group->delay = 0.1f;
            if (done)
                done();
            break;
        }
        case BoosterType::Hyper: {
            auto* targets = new CandyList(0);
            targets->candies.add(first);
            // A piece without a colour has no fellows to gather, so it stays the only target.
            if (first->kind.color != CandyColor::None) {
                const CandyColor c = first->kind.color;
                getAliveCandies2(
                    [c](CandySprite* p) {
                        return p->isExplodable() && !p->isMoving && p->kind.color == c;
                    },
                    targets->candies);
            }
            playSound("sounds/Booster.mp3");
            explodeHyperBooster(first, targets, done);
            return true;
        }
        case BoosterType::Glove: {
            hideGloveSelectedEffect();
            const pro::IntVec2 d = second->cell->pos() - first->cell->pos();
            // The distance is measured in cells, so longer exchanges take longer: neighbours take
            // 0.35 s, and pieces 3 rows and 4 columns apart (distance 5) take 0.55 s. Half of that
            // is a pause and half is the move.
            const float distance = std::sqrt(static_cast<float>(d.row * d.row + d.col * d.col));
            const float t = 0.3f + 0.05f * distance;
            const float h = t / 2.0f;
            const engine::Vec2 p1 = first->getPosition(), p2 = second->getPosition();
            first->runAction(engine::Sequence::create(engine::DelayTime::create(h),
                                                      engine::MoveTo::create(h, p2)));
            engine::Node* hand = ArtLoader::createSprite("images/booster/glove_hand.png");
            hand->setPosition(0.0f, 0.65f * kCellPoints);
            hand->setGlobalZOrder(12.0f);
            // As a child of the second piece the hand travels with it, and the callback has to
            // take it off again.
            second->addChild(hand, 12);
            second->runAction(engine::Sequence::create(
                engine::DelayTime::create(h), engine::MoveTo::create(h, p1),
                engine::CallFunc::create([this, first, second, hand, done]() {
                    hand->removeFromParent();
                    // The board's slots change only at the end of the move, so that until then
                    // each piece still belongs to the cell it started from.
                    swapCandiesInternal(first, second);
                    first->resetBehaviour(true);
                    second->resetBehaviour(true);
                    if (done)
                        done();
                    turn.idlePasses = 0;
                    turn.state = TurnState::Explode;
                })));
            playSound("sounds/Booster.mp3");
            return true;
        }
    }
    if (group) {
        // This reason makes explodeCandyList start the cascade count again from 0.
        group->reason = ExplosionReason::Booster;
        pendingLists.add(group);
    }
    turn.idlePasses = 0;
    turn.state = TurnState::Explode;
    playSound("sounds/Booster.mp3");
    return true;
}

// Shuffles the targets with up to n - 1 random exchanges, then gives the group to
// explodeFiveCandy, which queues it, so it must not be deleted here. With no piece passed as the
// source, the beams start from the board's centre. `done` is called before the beams land.
void Board::explodeHyperBooster(CandySprite* piece, CandyList* group,
                                const std::function<void()>& done) {
    (void)piece;
    const int n = group->candies.count;
    for (int i = 1; i < n; ++i) {
        const int a = pro::Math::random(n);
        const int b = pro::Math::random(n);
        if (a != b)
            std::swap(group->candies.items[a], group->candies.items[b]);
    }
    explodeFiveCandy(nullptr, nullptr, ExplosionReason::Booster, group, 0, ConvertTo::None);
    if (done)
        done();
    turn.idlePasses = 0;
    turn.state = TurnState::Explode;
}

void Board::showGloveSelectedEffect(CandySprite* piece) {
    if (!piece || !piece->cell)
        return;
    // The marker is loaded once and then only moved, shown and hidden, so later selections reuse
    // the same node.
    if (!touch.gloveEffect) {
        touch.gloveEffect = ArtLoader::loadLayout("effects/booster_glove_select.csb");
        getLayer(BoardLayer::Markers)->addChild(touch.gloveEffect);
        ArtLoader::playTimeline(touch.gloveEffect, "effects/booster_glove_select.csb", "", true);
    }
    touch.gloveEffect->setPosition(getCellPos(piece->cell->pos()));
    touch.gloveEffect->setVisible(true);
}

void Board::hideGloveSelectedEffect() {
    if (touch.gloveEffect)
        touch.gloveEffect->setVisible(false);
}
