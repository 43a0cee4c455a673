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
#include "game/board/BoardScene.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"

// Fractions are cut off first, so a drag below one unit on both axes gives None. Ties go to the
// vertical: (5, -5) is Down.
Direction Board::getDirection(const engine::Vec2& delta) {
    const int dx = static_cast<int>(delta.x);
    const int dy = static_cast<int>(delta.y);
    if (std::abs(dy) >= std::abs(dx)) {
        if (dy > 0)
            return Direction::Up;  // the board's y axis points up: row − 1
        return dy < 0 ? Direction::Down : Direction::None;
    }
    // dx can't be 0 here, because its size is greater than that of dy.
    return dx > 0 ? Direction::Right : Direction::Left;
}

// Records where and when the touch began and what it may act on: a piece to swap, a manual block
// to pick up, or both. onTouchMoved decides between them by distance and time.
bool Board::onTouchBegan(const engine::Vec2& location) {
    if (play.paused || play.ended || turn.state != TurnState::AwaitingSwap || !turn.idle)
        return false;
    touch.start = rootNode->convertToNodeSpace(location);
    touch.time = engine::Clock::now();

    // While a block is already picked up, only a touch on one of its cells is taken. The position
    // is worked out in the block's own space, since the block has moved away from its cells.
    if (touch.draggedBlock) {
        pro::IntVec2 pos;
        getInBoardPos(touch.draggedBlock->convertToNodeSpace(location), &pos);
        if (!touch.draggedBlock->containsCell(pos))
            return false;
        touch.block = touch.draggedBlock;
        return true;
    }

    if (!getInBoardPos(touch.start, &touch.cell))
        return false;
    Cell* cell = cells[touch.cell.row][touch.cell.col];
    if (!cell || cell->isBlank)
        return false;
    CandySprite* piece = cell->getCandy();
    // Returns false in either case, so picking a booster's piece never starts a drag.
    if (boosterMode) {
        if (piece && piece->isExplodable() && scene)
            scene->onSelectBoosterCandy(piece);
        return false;
    }
    touch.selected = nullptr;
    // A pocket cell whose isPocket() is false offers no piece to swap.
    if (!cell->isPocketCell || cell->isPocket())
        touch.selected = (piece && piece->isMovable()) ? piece : nullptr;
    touch.block = nullptr;
    // Block number 0 means the cell belongs to no block. Only manual blocks that aren't wholly
    // blank can be picked up.
    if (cell->blockNumber != 0) {
        Block* block = getBlock(cell->blockNumber);
        if (block && block->type == BlockType::Manual && !block->isAllBlank)
            touch.block = block;
    }
    return touch.selected != nullptr;
}

void Board::onTouchMoved(const engine::Vec2& location) {
    if (play.paused || play.ended || turn.state != TurnState::AwaitingSwap || !turn.idle)
        return;
    if (!touch.selected && !touch.block)
        return;
    const engine::Vec2 here = rootNode->convertToNodeSpace(location);
    // For a swap or a hold this is the whole distance since the touch began. While a block is
    // carried, touch.start follows the finger, so it is only the latest step.
    const engine::Vec2 delta = here - touch.start;
    const float half = cellSize.width * 0.5f;

    if (touch.draggedBlock) {
        Block* block = touch.draggedBlock;
        // The step is made first, then tested and taken back if the block's first or last cell
        // falls outside the area.
        block->setPosition(block->getPosition() + delta);
        // The board's area widened by half a cell, and above it by the cell the block rose
        // by when picked up: a cloud of the top row can follow small moves too.
        auto inside = [&](const Cell* c) {
            const engine::Vec2 p = block->getPosition() + getCellPos(c->pos());
            return p.x >= origin.x - half && p.x <= origin.x + (cols - 1) * cellSize.width + half &&
                   p.y <= origin.y + cellSize.height * 1.5f &&
                   p.y >= origin.y - (rows - 1) * cellSize.height - cellSize.height * 0.5f;
        };
        if (block->cells.count == 0 || !inside(block->cells.items[0]) ||
            !inside(block->cells.items[block->cells.count - 1]))
            block->setPosition(block->getPosition() - delta);
        touch.start = here;
        return;
    }
    // With cells 80 wide, a drag of 40 starts the swap. Afterwards either the board is busy or
    // nothing is selected, so further moves of the same touch do nothing.
    if (touch.selected && delta.length() >= half) {
        touch.block = nullptr;
        onTouchEnded(location);  // the swap happens without lifting the finger
        return;
    }
    // The hold is tested only when a move event arrives, and it needs the finger to be within half
    // a cell of its start.
    if (touch.block && delta.length() < half && engine::Clock::now() >= touch.time + 1) {
        // Dropping the selection sends the later release to the block part of onTouchEnded instead
        // of a swap.
        touch.selected = nullptr;
        touch.draggedBlock = touch.block;
        touch.draggedBlock->packForMove();
        touch.draggedBlock->runAction(engine::EaseElasticOut::create(
            engine::MoveBy::create(0.15f, engine::Vec2(0.0f, cellSize.height)), 0.3f));
        touch.start = here;
    }
}

// Ends a swap or a block drag. It also runs for cancelled touches and, from onTouchMoved, while
// the finger is still down.
void Board::onTouchEnded(const engine::Vec2& location) {
    if (play.paused || play.ended || turn.state != TurnState::AwaitingSwap || !turn.idle)
        return;
    if (touch.selected) {
        touch.block = nullptr;
        touch.draggedBlock = nullptr;
        const Direction dir = getDirection(rootNode->convertToNodeSpace(location) - touch.start);
        // The rules are told of the swap before the board judges it, whatever the result below.
        _rules.swap(touch.cell, dir);
        // Groups found here wait in pendingLists until the turn state becomes Explode. A tap
        // without movement has direction None and gives -1.
        const int r =
            canSwapCandies(touch.cell, dir, &touch.partner, true, true, nullptr, &touch.swapTarget);
        if (r > 0) {
            clearHints(true);
            turn.idle = false;
            playSound("sounds/move.mp3");
            // Must be read before swapCandiesInternal, which changes the selected piece's cell to
            // the target. A move from or into a pocket is free: the turn cycle doesn't count it as
            // a turn.
            if ((touch.selected->cell && touch.selected->cell->isPocket()) ||
                touch.swapTarget->isPocket())
                turn.freeMove = true;
            // Started before the grid changes, because playSwapAnimation looks up the other piece
            // in the target cell. The state turns to Explode only when the movement is over.
            playSwapAnimation(touch.selected, touch.swapTarget, [this]() {
                touch.selected = nullptr;
                touch.partner = nullptr;
                touch.swapTarget = nullptr;
                turn.state = TurnState::Explode;
                turn.idlePasses = 0;
            });
            swapCandiesInternal(touch.selected, touch.swapTarget);
            // Runs while touch.selected and touch.partner are still set, so the butterflies' climb
            // leaves the two swapped pieces alone.
            onBeforeExplode();
        } else if (r < 0) {
            touch.selected = nullptr;
            touch.partner = nullptr;
            touch.swapTarget = nullptr;
        } else {
            // The state stays AwaitingSwap; clearing idle is what blocks touches until the bump
            // has finished.
            clearHints(false);
            turn.idle = false;
            playSound("sounds/misoperation.mp3");
            playNoSwapAnimation(touch.selected, touch.partner, [this]() {
                touch.selected = nullptr;
                touch.partner = nullptr;
                touch.swapTarget = nullptr;
                turn.idle = true;
            });
        }
        return;
    }
    // Released before any block was picked up, so there is nothing to put back.
    if (!touch.draggedBlock) {
        touch.block = nullptr;
        return;
    }

    Block* block = touch.draggedBlock;
    touch.block = nullptr;
    engine::Vec2 offset;
    Block* target = getAttachBlock(block, offset);
    const Cell* first = block->cells.items[0];
    const engine::Vec2 drawn = block->convertToWorldSpace(getCellPos(first->pos()));
    // Without a parking place the block is its own target, and the offset leads from where it is
    // drawn to its home cell.
    if (!target) {
        target = block;
        offset = rootNode->convertToWorldSpace(getCellPos(first->pos())) - drawn;
    }
    engine::Node* parent = block->getParent();
    // Converting two points and subtracting them turns a world offset into the parent's units: the
    // parent's position cancels out while its scale still counts.
    const engine::Vec2 move =
        parent->convertToNodeSpace(drawn + offset) - parent->convertToNodeSpace(drawn);
    turn.idle = false;
    block->runAction(engine::Sequence::create(
        engine::EaseElasticIn::create(engine::MoveBy::create(0.15f, move), 0.3f),
        engine::CallFunc::create([this, block, target]() {
            if (target != block) {
                // The cloud and the parking place exchange places.
                const pro::IntVec2 delta =
                    target->cells.items[0]->pos() - block->cells.items[0]->pos();
                _rules.exchangeBlocks(block->number, target->number);
                // The dragged block was packed at pickup. Packing the target now means both are
                // lifted before either is unpacked onto the other's cells.
                target->packForMove();
                block->unpackAfterMove(delta);
                target->unpackAfterMove(pro::IntVec2(-delta.row, -delta.col));
                resetNeighborCells();
                // The exchange sets off explode and drop passes, but the settle after them is not
                // counted as a turn.
                turn.freeMove = true;
                turn.state = TurnState::Explode;
                turn.idlePasses = 0;
            } else {
                // Back home the state stays AwaitingSwap, so no pass runs and the player can go on
                // at once.
                block->unpackAfterMove(pro::IntVec2::ZERO);
            }
            touch.draggedBlock = nullptr;
            hint.timer = 0.0f;
            turn.idle = true;
        })));
}

// done hangs on the dragged piece alone; the other moves for the same 0.12 seconds. An empty
// target or a fixed piece there leaves only the dragged one moving.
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
    // The bump covers 0.3 of the distance: 24 for pieces 80 apart. Without a partner it is zero,
    // but the sequence still runs, so done is called and the board becomes idle again.
    const engine::Vec2 d =
        partnerPiece ? (partnerPiece->getPosition() - piece->getPosition()) * 0.3f : engine::Vec2();
    piece->runAction(engine::Sequence::create(engine::MoveBy::create(0.12f, d),
                                              engine::MoveBy::create(0.12f, -d),
                                              engine::CallFunc::create(done)));
    if (!partnerPiece)
        return;
    const float s = pieceScale;
    // The partner is squashed along the line of the bump: a vertical one makes it 1.15 times as
    // wide and 0.82 times as high. It then returns to pieceScale, not to 1.
    const bool vertical = static_cast<int>(d.x) == 0;
    partnerPiece->runAction(
        engine::Sequence::create(engine::ScaleTo::create(0.12f, vertical ? 1.15f * s : 0.82f * s,
                                                         vertical ? 0.82f * s : 1.15f * s),
                                 engine::ScaleTo::create(0.12f, s)));
}
