// WinLoop: a headless run that wins level after level on the player's real progress, the
// load of the crash test (kill it at any moment; the store must stay whole).
//
// From the map it starts the top level (no start dialog, no energy), has the board count
// it as won at its next check with no moves left to spend, and once the success dialog has
// stored the win it goes back to the map, closes the dialogs open there as a player would
// (their close button; a dialog left open would stay on the map for the whole session) and
// starts the next. On standard output it writes
// "start N" with the top level it found, and "top N" each time a win reached the disk (the
// store has nothing left to write), each line flushed to the disk before play goes on. At
// the last level of the pack it wins that level again and again; a level that is not won
// within 20 s of game time (something waits for a tap) is logged and the one below it is
// won again instead. It ends with --frames, or when it is killed.
#pragma once

namespace engine {
class Node;
}

namespace app {

class WinLoop {
public:
    // Called once a frame, after the frame's step.
    void step();
    // Wins that reached the disk so far ("top" lines).
    int levelsWon() const { return _levelsWon; }

private:
    void report(const char* what, int level);
    // Starts closing every dialog open on `map`; true while any is still there.
    static bool closeDialogs(engine::Node* map);

    bool _started = false;
    int _playing = 0;  // the level started, 0 when none
    int _framesOnMap = 0;
    long _flushesAtWin = -1;  // the store's flushes when the level was won, -1 before
    int _framesPlaying = 0;
    int _stuck = 0;     // a level that could not be won headless
    bool _won = false;  // the level played now was won (its board said so)
    int _levelsWon = 0;
    static constexpr int kMaxFramesToWin = 1200;
};

}  // namespace app
