// GamePlayScene: the screen on which one level is played.
//
// For now this holds only what the board calls on its scene: the failure sequence, the
// named full-screen effects, the five-moves-left cue, the booster selection protocol and
// the fireworks after a win. The board keeps a pointer to its scene (not owned) and a
// board without a scene runs the same, with every effect's completion called at once.
// The in-level screen itself (HUD, dialogs, the end of the level) builds on this class.
#pragma once

#include <functional>

class CandySprite;

class GamePlayScene {
public:
    virtual ~GamePlayScene() = default;

    // The level is lost (out of moves, a butterfly escaped, nothing left to reshuffle).
    virtual void onGameFailed() {}
    // Plays a named full-screen effect ("awesome", "no_more_swaps", ...); `done` runs at
    // its last frame.
    virtual void showBuiltinEffect(const char* name, bool loop, std::function<void()> done) {
        (void)name;
        (void)loop;
        if (done)
            done();
    }
    // Five moves are left.
    virtual void showFiveLeftEffect() {}
    // The player touched a piece while the booster selection is open.
    virtual void onSelectBoosterCandy(CandySprite* piece) { (void)piece; }
    // Starts the endless fireworks after the last target.
    virtual void showFireworksEffect(float delay) { (void)delay; }
};
