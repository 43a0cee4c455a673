// BoardEffects: what the board asks of its presentation, behind one small interface.
//
// Pieces and cells ask the board to show effect nodes, cell animations, score labels and
// the last-target zoom, and to play sounds by file name. The board forwards these to the
// BoardEffects it was given (the match engine's presentation, or a recording double in
// tests); without one it keeps only what the game state needs: a pooled effect goes back to
// the pool, and `done` callbacks still run. Scores are the board's: it counts them for the
// level before it asks for a label, with or without a presentation.
#pragma once

#include <functional>

#include "engine/core/Types.h"
#include "game/foundation/CandyKind.h"

namespace engine {
class Node;
}
class Board;

class BoardEffects {
public:
    virtual ~BoardEffects() = default;
    // Shows `node` at `position` in the effects layer for `duration` seconds (after
    // `delay`), then calls done, removes it and, when pooled, gives it back to the pool.
    virtual void showEffect(Board& board, engine::Node* node, const engine::Vec2& position,
                            float duration, float scale, bool pooled,
                            const std::function<void()>& done, float delay) = 0;
    // Plays the named animation of the cell's effect node.
    virtual void showCellEffect(Board& board, int row, int col, const char* animation,
                                bool loop) = 0;
    // Floats a label of `score` points at `position` (the board has counted them already).
    virtual void showScoreLabel(Board& board, int score, const engine::Vec2& position,
                                CandyColor color) = 0;
    // The zoom shown when a dying piece completes the level's last target.
    virtual void showLastTargetEffect(Board& board, const engine::Vec2& position) = 0;
    // Plays a sound effect named by its file ("sounds/Jelly.mp3").
    virtual void playSound(const char* file) = 0;
};
