// Finding blocks, and where a block the player drags would land.
#include <cmath>

#include "game/board/Block.h"
#include "game/board/Board.h"
#include "game/board/Cell.h"

Block* Board::getBlock(int number) const {
    for (Block* b : blocks) {
        if (b->number == number)
            return b;
    }
    return nullptr;
}

// Measures between first cells in world space and takes the first block in list order within
// reach, not the nearest; offset is rewritten per candidate, so use it only with a non-null
// result.
Block* Board::getAttachBlock(const Block* dragged, engine::Vec2& offset) const {
    if (!dragged || dragged->cells.count == 0)
        return nullptr;
    const Cell* first = dragged->cells.items[0];
    const engine::Vec2 from = dragged->convertToWorldSpace(getCellPos(first->pos()));
    for (Block* b : blocks) {
        if (b->type != BlockType::Manual || b->cells.count != dragged->cells.count)
            continue;
        // The dragged block itself qualifies, so it can snap back to where it started.
        if (b != dragged && !b->isAllBlank)
            continue;
        const engine::Vec2 to = rootNode->convertToWorldSpace(getCellPos(b->cells.items[0]->pos()));
        offset = to - from;
        // Inclusive: with cells 78 wide, 39 still snaps.
        if (std::sqrt(offset.x * offset.x + offset.y * offset.y) <= cellSize.width * 0.5f)
            return b;
    }
    return nullptr;
}
