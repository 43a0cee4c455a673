// RecordingScene: a stand-in for the in-level scene in board tests. It records what the
// board asks of its scene and behaves like the real one where play depends on it: a
// failure pauses the game, built-in effects end at once.
#pragma once

#include <string>
#include <vector>

#include "game/board/CandySprite.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/GameState.h"

class RecordingScene : public GamePlayScene {
public:
    int failures = 0;
    int fiveLeft = 0;
    int fireworks = 0;
    std::vector<std::string> builtinEffects;
    std::vector<CandySprite*> boosterPicks;

    // The flags are statics: a test's failure or win must not leak into the next test.
    ~RecordingScene() override {
        GameState::_isEnded = GameState::_isPaused = GameState::_isBonusTime = false;
    }

    void onGameFailed() override {
        ++failures;
        GameState::_isPaused = true;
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
};
