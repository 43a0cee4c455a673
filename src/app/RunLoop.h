// RunLoop: the frame loop of the game, windowed, headless or for one offscreen frame.
//
// Each frame: window events (touches, keys, resize, background and foreground, close) go
// to the Director's input queue and the application's hooks; the Director steps 1/60 s and
// draws; the HTTP client is polled; the host advances its timers. While the host shows an
// advertisement, a full-screen overlay with its countdown is drawn over the game and input
// is kept from the game. The loop ends when the window closes or the Director is asked to
// end, or after a given number of frames (in a window too: the first frame's cost is timed that
// way against a bare SDL2 + GL program, bench/run-extra).
#pragma once

#include <string>

#include "game/scenes/GameApplication.h"

namespace host {
class Host;
}

namespace app {

struct RunOptions {
    enum class Mode { Window, Headless, Screenshot };
    Mode mode = Mode::Window;
    // Window points; 0 × 0 reopens the size of the last run (first: the AppDescriptor's
    // default size). The window's size and full-screen state are kept for the next run.
    int width = 0;
    int height = 0;
    // The size of a first window (nothing kept from a run before); 0 x 0: the
    // AppDescriptor's, the game's portrait window.
    int defaultWidth = 0;
    int defaultHeight = 0;
    std::string title;        // the window's title; "" the AppDescriptor's
    bool fullscreen = false;  // true: full screen whatever the last run did
    int frames = -1;          // frames to run, then quit (-1: until the end)
    std::string screenshot;   // the PNG a screenshot run writes
    bool winLevels = false;   // headless: win level after level (WinLoop.h)
};

// Runs the game until it ends; returns the process exit code.
int runGame(const GameOptions& game, const RunOptions& run, host::Host* host);

}  // namespace app
