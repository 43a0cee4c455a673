// WebPage: what the web build's frame loop needs from the page around the game.
//
// The page's size in CSS pixels (the window opens at it), a durable save of the browser's file
// system after each flush of the settings store (IndexedDB), the page's visibility (a hidden
// page pauses the game like a minimised window), and the hooks the browser tests read
// (window.gemlore: the scene, moves, score, top level and coins, and where to tap; a long
// session of levels won one after the other and the page's memory). Only the web build has
// an implementation (WebPage.web.cpp).
#pragma once

#include <functional>

namespace app::web {

// The page's inner size in CSS pixels.
void pageSize(int& width, int& height);
// Saves the writable folder to IndexedDB after every successful flush of the settings store.
void saveAfterEachFlush();
// `handler(true)` when the page is hidden, `handler(false)` when it shows again; called from
// the browser's event, between frames.
void onVisibilityChange(std::function<void(bool hidden)> handler);
// Tells the page that frame number `frame` was drawn in `milliseconds` of the main thread's
// time (the loading screen goes after the first; the benchmarks collect them).
void frameDrawn(int frame, double milliseconds);
// `handler(frames)` when a browser test asks the page to win levels one after the other
// (WinLoop), `frames` game frames to each of the browser's repaints (0 stops); it returns the
// levels won so far. Called from the test's script, between frames.
void onWinLevels(std::function<int(int frames)> handler);

}  // namespace app::web
