// WebPage: what the web build's frame loop needs from the page around the game.
//
// The page's size in CSS pixels and its device pixel ratio (the canvas follows both), a durable
// save of the browser's file system after each flush of the settings store (IndexedDB), the
// page's visibility (a hidden page pauses the game like a minimised window), a start-up
// failure shown on the page, and a long session of levels won for a browser test. Only the
// web build has an implementation (WebPage.web.cpp); the browser tests' page adds its state
// hooks (PageTestHooks.web.cpp).
#pragma once

#include <functional>

namespace app::web {

// The page's inner size in CSS pixels.
void pageSize(int& width, int& height);
// CSS pixels to device pixels now (a zoom, another screen or a rotation changes it).
double pixelRatio();
// Shows the canvas at this size in CSS pixels, whatever its own pixels are.
void setCanvasCssSize(int width, int height);
// Saves the writable folder to IndexedDB after every successful flush of the settings store.
void saveAfterEachFlush();
// Saves the writable folder to IndexedDB now (a file written besides the store: the level
// editor's draft).
void saveFilesNow();
// `handler(true)` when the page is hidden, `handler(false)` when it shows again; called from
// the browser's event, between frames.
void onVisibilityChange(std::function<void(bool hidden)> handler);
// Tells the page that frame number `frame` was drawn in `milliseconds` of the main thread's
// time (the loading screen goes after the first; the benchmarks collect them).
void frameDrawn(int frame, double milliseconds);
// The game ended before it could run (exit code `code`): the page shows why, from the error
// lines the game printed, instead of its loading bar.
void startFailed(int code);
// `handler(frames)` when a browser test asks the page to win levels one after the other
// (WinLoop), `frames` game frames to each of the browser's repaints (0 stops); it returns the
// levels won so far. Called from the test's script, between frames.
void onWinLevels(std::function<int(int frames)> handler);
// Runs the handler onWinLevels() set (the test page's hook calls it); 0 without one.
int winLevels(int frames);

}  // namespace app::web
