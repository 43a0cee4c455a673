// BoardPresentation: what the player sees of the board's requests: effect nodes on the
// effects layer, the per-cell effect animations, the floating score labels (the board has
// counted the points already), the zoom when the last target is met, and sounds by file.
//
// The in-level scene makes one and hands it to its board (`board->effects = &presentation`,
// not owned by the board); tests use a recording double instead. Without any, the board
// still counts scores and runs completions (board/BoardEffects.cpp).
#pragma once

#include "game/board/BoardEffects.h"

class BoardPresentation : public BoardEffects {
public:
    void showEffect(Board& board, engine::Node* node, const engine::Vec2& position, float duration,
                    float scale, bool pooled, const std::function<void()>& done,
                    float delay) override;
    void showCellEffect(Board& board, int row, int col, const char* animation, bool loop) override;
    void showScoreLabel(Board& board, int score, const engine::Vec2& position,
                        CandyColor color) override;
    void showLastTargetEffect(Board& board, const engine::Vec2& position) override;
    void playSound(const char* file) override;

    // Whether score labels float at all (they do by default). A game nobody watches (the
    // bot's, whose frames are not drawn) goes without them: a label decides nothing, and
    // each is a text laid out with its font.
    void setScoreLabelsShown(bool shown) { _scoreLabels = shown; }

private:
    bool _scoreLabels = true;
};
