// Touch input: a drag of half a cell on a piece asks the swap judgement; an accepted
// swap animates and hands the board to the turn cycle, a refused one bumps the piece
// towards its neighbour and back. A touch held still on a cloud for a second picks the
// cloud up; it follows the finger and snaps onto a parking place or back home. While the
// booster selection is open a touch only reports the piece to the scene.
#include <cmath>
#include <cstdlib>

#include "engine/core/Action.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/platform/Clock.h"
#include "game/board/Block.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/GameState.h"

Direction Board::getDirection(const engine::Vec2& delta) {
    const int dx = static_cast<int>(delta.x);
    const int dy = static_cast<int>(delta.y);
    if (std::abs(dy) >= std::abs(dx)) {
        if (dy > 0)
            return Direction::Up;  // the board's y axis points up: row − 1
        return dy < 0 ? Direction::Down : Direction::None;
    }
    return dx > 0 ? Direction::Right : Direction::Left;
}

bool Board::onTouchBegan(const engine::Vec2& location) {
    if (GameState::_isPaused || GameState::_isEnded || state != 4 || !idle)
        return false;
    touchStart = rootNode->convertToNodeSpace(location);
    touchTime = engine::Clock::now();

    if (draggedBlock) {
        pro::IntVec2 pos;
        getInBoardPos(draggedBlock->convertToNodeSpace(location), &pos);
        if (!draggedBlock->containsCell(pos))
            return false;
        touchedBlock = draggedBlock;
        return true;
    }

    if (!getInBoardPos(touchStart, &touchCell))
        return false;
    Cell* cell = cells[touchCell.row][touchCell.col];
    if (!cell || cell->isBlank)
        return false;
    CandySprite* piece = cell->getCandy();
    if (boosterMode) {
        if (piece && piece->isExplodable() && scene)
            scene->onSelectBoosterCandy(piece);
        return false;
    }
    selected = nullptr;
    if (!cell->isPocketCell || cell->isPocket())
        selected = (piece && piece->isMovable()) ? piece : nullptr;
    touchedBlock = nullptr;
    if (cell->blockNumber != 0) {
        Block* block = getBlock(cell->blockNumber);
        if (block && block->type == BlockType::Manual && !block->isAllBlank)
            touchedBlock = block;
    }
    return selected != nullptr;
}

void Board::onTouchMoved(const engine::Vec2& location) {
    if (GameState::_isPaused || GameState::_isEnded || state != 4 || !idle)
        return;
    if (!selected && !touchedBlock)
        return;
    const engine::Vec2 here = rootNode->convertToNodeSpace(location);
    const engine::Vec2 delta = here - touchStart;
    const float half = cellSize.width * 0.5f;

    if (draggedBlock) {
        Block* block = draggedBlock;
        block->setPosition(block->getPosition() + delta);
        auto inside = [&](const Cell* c) {
            const engine::Vec2 p = block->getPosition() + getCellPos(c->pos());
            return p.x >= origin.x - half && p.x <= origin.x + (cols - 1) * cellSize.width + half &&
                   p.y <= origin.y + cellSize.height * 0.5f &&
                   p.y >= origin.y - (rows - 1) * cellSize.height - cellSize.height * 0.5f;
        };
        if (block->cells.count == 0 || !inside(block->cells.items[0]) ||
            !inside(block->cells.items[block->cells.count - 1]))
            block->setPosition(block->getPosition() - delta);
        touchStart = here;
        return;
    }
    if (selected && delta.length() >= half) {
        touchedBlock = nullptr;
        onTouchEnded(location);  // the swap happens without lifting the finger
        return;
    }
    if (touchedBlock && delta.length() < half && engine::Clock::now() >= touchTime + 1) {
        selected = nullptr;
        draggedBlock = touchedBlock;
        draggedBlock->packForMove();
        draggedBlock->runAction(engine::EaseElasticOut::create(
            engine::MoveBy::create(0.15f, engine::Vec2(0.0f, cellSize.height)), 0.3f));
        touchStart = here;
    }
}

void Board::onTouchEnded(const engine::Vec2& location) {
    if (GameState::_isPaused || GameState::_isEnded || state != 4 || !idle)
        return;
    if (selected) {
        touchedBlock = nullptr;
        draggedBlock = nullptr;
        const Direction dir = getDirection(rootNode->convertToNodeSpace(location) - touchStart);
        const int r = canSwapCandies(touchCell, dir, &partner, true, true, nullptr, &swapTarget);
        if (r > 0) {
            clearHints(true);
            idle = false;
            playSound("sounds/move.mp3");
            if ((selected->cell && selected->cell->isPocket()) || swapTarget->isPocket())
                freeMove = true;
            playSwapAnimation(selected, swapTarget, [this]() {
                selected = nullptr;
                partner = nullptr;
                swapTarget = nullptr;
                state = 2;
                idlePasses = 0;
            });
            swapCandiesInternal(selected, swapTarget);
            onBeforeExplode();
        } else if (r < 0) {
            selected = nullptr;
            partner = nullptr;
            swapTarget = nullptr;
        } else {
            clearHints(false);
            idle = false;
            playSound("sounds/misoperation.mp3");
            playNoSwapAnimation(selected, partner, [this]() {
                selected = nullptr;
                partner = nullptr;
                swapTarget = nullptr;
                idle = true;
            });
        }
        return;
    }
    if (!draggedBlock) {
        touchedBlock = nullptr;
        return;
    }

    Block* block = draggedBlock;
    touchedBlock = nullptr;
    engine::Vec2 offset;
    Block* target = getAttachBlock(block, offset);
    const Cell* first = block->cells.items[0];
    const engine::Vec2 drawn = block->convertToWorldSpace(getCellPos(first->pos()));
    if (!target) {
        target = block;
        offset = rootNode->convertToWorldSpace(getCellPos(first->pos())) - drawn;
    }
    engine::Node* parent = block->getParent();
    const engine::Vec2 move =
        parent->convertToNodeSpace(drawn + offset) - parent->convertToNodeSpace(drawn);
    idle = false;
    block->runAction(engine::Sequence::create(
        engine::EaseElasticIn::create(engine::MoveBy::create(0.15f, move), 0.3f),
        engine::CallFunc::create([this, block, target]() {
            if (target != block) {
                // The cloud and the parking place exchange places.
                const pro::IntVec2 delta =
                    target->cells.items[0]->pos() - block->cells.items[0]->pos();
                target->packForMove();
                block->unpackAfterMove(delta);
                target->unpackAfterMove(pro::IntVec2(-delta.row, -delta.col));
                resetNeighborCells();
                freeMove = true;
                state = 2;
                idlePasses = 0;
            } else {
                block->unpackAfterMove(pro::IntVec2::ZERO);
            }
            draggedBlock = nullptr;
            hintTimer = 0.0f;
            idle = true;
        })));
}

void Board::playSwapAnimation(CandySprite* piece, Cell* target, const std::function<void()>& done) {
    const engine::Vec2 from = piece->getPosition();
    CandySprite* other = target->getCandy();
    piece->runAction(engine::Sequence::create(
        engine::MoveTo::create(0.12f, getCellPos(target->pos())), engine::CallFunc::create(done)));
    if (other && other != piece && !other->isFixed())
        other->runAction(engine::MoveTo::create(0.12f, from));
}

void Board::playNoSwapAnimation(CandySprite* piece, CandySprite* partnerPiece,
                                const std::function<void()>& done) {
    const engine::Vec2 d =
        partnerPiece ? (partnerPiece->getPosition() - piece->getPosition()) * 0.3f : engine::Vec2();
    piece->runAction(engine::Sequence::create(engine::MoveBy::create(0.12f, d),
                                              engine::MoveBy::create(0.12f, -d),
                                              engine::CallFunc::create(done)));
    if (!partnerPiece)
        return;
    const float s = pieceScale;
    const bool vertical = static_cast<int>(d.x) == 0;
    partnerPiece->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.12f, vertical ? 1.15f * s : 0.82f * s,
                                                         vertical ? 0.82f * s : 1.15f * s),
                                 engine::ScaleTo::create(0.12f, s)));
}
