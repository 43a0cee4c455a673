// The board's presentation requests, forwarded to its BoardEffects. Without one only
// what the game state needs happens: scores still count, pooled effects go back to the
// pool and completion callbacks still run.
#include "game/board/BoardEffects.h"

#include "game/board/Board.h"
#include "game/board/Cell.h"
#include "game/board/SpawnManager.h"
#include "game/level/Level.h"

void Board::showEffect(engine::Node* node, const engine::Vec2& position, float duration,
                       float effectScale, bool pooled, const std::function<void()>& done,
                       float delay) {
    if (!node)
        return;
    if (effects) {
        effects->showEffect(*this, node, position, duration, effectScale, pooled, done, delay);
        return;
    }
    if (pooled)
        spawnManager->returnEffect(node);
    if (done)
        done();
}

void Board::showCellEffect(int row, int col, const char* animation, bool loop) {
    if (!isInside({row, col}) || !cells[row][col] || cells[row][col]->isBlank)
        return;
    if (effects)
        effects->showCellEffect(*this, row, col, animation, loop);
}

void Board::showCellEffect(const Cell* cell, const char* animation, bool loop) {
    if (cell)
        showCellEffect(cell->row, cell->col, animation, loop);
}

void Board::showScoreLabel(int score, const engine::Vec2& position, CandyColor color) {
    if (score < 1)
        return;
    // The points are the rules' (they counted them already); the label only shows them.
    if (effects)
        effects->showScoreLabel(*this, score, position, color);
}

void Board::showLastTargetEffect(const engine::Vec2& position) {
    if (effects)
        effects->showLastTargetEffect(*this, position);
}

void Board::playSound(const char* file) {
    if (effects)
        effects->playSound(file);
}
