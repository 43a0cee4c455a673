// RecordingScene: a stand-in for the in-level scene in board tests. It records what the
// board asks of its scene and behaves like the real one where play depends on it: a
// failure pauses the game, built-in effects end at once.
#pragma once

#include <string>
#include <vector>

#include "game/board/Board.h"
#include "game/board/BoardScene.h"
#include "game/board/CandySprite.h"

class RecordingScene : public BoardScene {
public:
    int failures = 0;
    int fiveLeft = 0;
    int fireworks = 0;
    std::vector<std::string> builtinEffects;
    std::vector<CandySprite*> boosterPicks;

    // Becomes the board's scene; a failure then holds the board's play.
    void attach(Board& b) {
        _board = &b;
        b.scene = this;
    }

    void onGameFailed() override {
        ++failures;
        if (_board)
            _board->play.paused = true;
    }
    void showBuiltinEffect(const char* name, bool, std::function<void()> done) override {
        builtinEffects.push_back(name);
        if (done)
            done();
    }
    void showFiveLeftEffect() override { ++fiveLeft; }
    void onSelectBoosterCandy(CandySprite* piece) override { boosterPicks.push_back(piece); }
    void showFireworksEffect(float) override { ++fireworks; }
    int count(const std::string& effect) const {
        int n = 0;
        for (const std::string& e : builtinEffects)
            n += e == effect;
        return n;
    }

private:
    Board* _board = nullptr;
};
