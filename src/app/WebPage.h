// WebPage: what the web build's frame loop needs from the page around the game.
//
// The page's size in CSS pixels and its device pixel ratio (the canvas follows both), a durable
// save of the browser's file system after each flush of the settings store (IndexedDB), the
// page's visibility (a hidden page pauses the game like a minimised window), and a start-up
// failure shown on the page. Only the web build has an implementation (WebPage.web.cpp); the
// browser tests' page adds its state hooks (PageTestHooks.web.cpp).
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
// `handler(true)` when the page is hidden, `handler(false)` when it shows again; called from
// the browser's event, between frames.
void onVisibilityChange(std::function<void(bool hidden)> handler);
// Tells the page that frame number `frame` was drawn in `milliseconds` of the main thread's
// time (the loading screen goes after the first; the benchmarks collect them).
void frameDrawn(int frame, double milliseconds);
// The game ended before it could run (exit code `code`): the page shows why, from the error
// lines the game printed, instead of its loading bar.
void startFailed(int code);

}  // namespace app::web
