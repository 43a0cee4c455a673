// BoardScene: what the board asks of the screen it plays on, behind one small interface.
//
// The in-level scene implements it (GamePlayScene); a board test stands in a recording
// double, and a board without a scene (the bot's board-alone driver, benchmarks) carries on
// as if every effect had ended at once.
#pragma once

#include <functional>

class CandySprite;

class BoardScene {
public:
    virtual ~BoardScene() = default;
    // The level is lost (out of moves, a butterfly escaped, nothing left to reshuffle).
    virtual void onGameFailed() = 0;
    // Plays a named full-screen effect; `done` runs at its last frame (at once when there
    // is no such effect).
    virtual void showBuiltinEffect(const char* name, bool loop, std::function<void()> done) = 0;
    // Five moves are left.
    virtual void showFiveLeftEffect() = 0;
    // The player touched a piece while a booster waits for pieces.
    virtual void onSelectBoosterCandy(CandySprite* piece) = 0;
    // One firework now, then more after random pauses, until the scene goes.
    virtual void showFireworksEffect(float delay) = 0;
};
