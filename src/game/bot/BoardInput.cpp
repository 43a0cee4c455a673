// Reading the board's state and ranking, and the drag of a swap.
#include "game/bot/BoardInput.h"

#include "engine/core/Director.h"
#include "engine/event/InputQueue.h"
#include "game/board/Board.h"
#include "game/level/LevelManager.h"

namespace bot {

namespace {

// Reads a board on behalf of the bot and plays swaps on it through the engine's input queue.
// rankedSwaps() turns the board's own ranking into candidates; queueSwapDrag() takes one of them
// and builds its touches from cellOnScreen() and the offset of swapDrag(). The last two functions
// pass on the load notes of the LevelManager.
constexpr float kDragCells = 0.6f;

}  // namespace

engine::Vec2 cellOnScreen(const Board& board, pro::IntVec2 cell) {
    return board.cellToWorld(cell);
}

// The length comes from the cell's width in all four directions: a width of 100 gives a drag of
// 60. Any other direction gives a zero offset.
engine::Vec2 swapDrag(const Board& board, Direction dir) {
    const float length = board.cellSize.width * kDragCells;
    switch (dir) {
        case Direction::Up:  // the board's y axis points up, rows grow downwards
            return {0.0f, length};
        case Direction::Down:
            return {0.0f, -length};
        case Direction::Left:
            return {-length, 0.0f};
        case Direction::Right:
            return {length, 0.0f};
        default:
            return {};
    }
}

bool boardTakesInput(const Board& b) {
    return !b.hasEnded() && !b.isHeld() && b.isAwaitingSwap() && b.busyCount == 0 &&
           !b.turn.shaking && !b.boosterMode && !b.touch.draggedBlock;
}

bool boardAtRest(const Board& b) {
    return b.isAtRest();
}

void rankedSwaps(Board& board, std::vector<SwapCandidate>& out) {
    out.clear();
    // Two slots for each cell, one for the swap to the right and one for the swap downwards.
    int values[2 * Board::kMaxRows * Board::kMaxCols];
    int order[2 * Board::kMaxRows * Board::kMaxCols];
    const int n = board.getSwapPossibilities(values, order);
    const int cols = board.cols;
    for (int i = 0; i < n; ++i) {
        const int k = order[i];
        if (values[k] < 0)
            continue;  // not a move at all
        // Even indices mean right, odd ones down, and half the index is the cell counted row by
        // row. With 8 columns, k = 37 is cell 18: row 2, column 2, swapped down.
        out.push_back({pro::IntVec2((k / 2) / cols, (k / 2) % cols),
                       k % 2 ? Direction::Down : Direction::Right, values[k]});
    }
}

void queueSwapDrag(Board& board, const SwapCandidate& swap) {
    const engine::Vec2 at = cellOnScreen(board, swap.cell);
    const engine::Vec2 to = at + swapDrag(board, swap.dir);
    engine::InputQueue* input = engine::Director::getInstance()->getInputQueue();
    // The order matters: the touch must begin on the piece before it can move, and it lifts where
    // the move ended.
    input->touchBegan(at);
    input->touchMoved(to);
    input->touchEnded(to);
}

std::string levelRefusal(int level) {
    std::string error = "level " + std::to_string(level) + " cannot be read from the level pack";
    const std::vector<std::string>& notes = pro::LevelManager::getInstance()->getLoadNotes();
    return notes.empty() ? error : error + " (" + notes.back() + ")";
}

std::vector<std::string> levelLoadWarnings() {
    return pro::LevelManager::getInstance()->getLoadNotes();
}

}  // namespace bot
