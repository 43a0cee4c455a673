// CommandLine: the checks of gemlore's command line and set-up that come before the game
// starts, each a function of its own so that main() stays a list of options.
//
// Exit codes: 0 done, 1 the game could not run (no display, a file it could not write),
// 2 a usage or set-up error (a bad option value, an asset folder that is not one). Every
// error is one line on standard error starting "gemlore: ".
#pragma once

#include <string>

#include "engine/platform/Log.h"

namespace app {

constexpr int kExitCannotRun = 1;
constexpr int kExitUsage = 2;

// What standard error shows without -v: warnings and errors for a player on the desktop; a
// page's console is a developer's tool and keeps the lines that say what the game is doing.
#ifdef __EMSCRIPTEN__
constexpr engine::LogLevel kDefaultLogLevel = engine::LogLevel::Info;
#else
constexpr engine::LogLevel kDefaultLogLevel = engine::LogLevel::Warn;
#endif

// "WxH" with 1 to 8192 pixels each side, nothing before or after; false for anything else.
bool parseWindowSize(const std::string& text, int& width, int& height);

// `path` made absolute against the working folder, once, so that later changes of folder or
// joins with search paths cannot prefix it twice. "" stays "".
std::string absolutePath(const std::string& path);

// What an asset folder must hold for the game to start; "" when `folder` holds it all,
// otherwise one line naming the folder and what is missing (or that it is no folder).
std::string checkAssetFolder(const std::string& folder);

// The message for --level N when the pack has `levelCount` levels; "" when N is one of them.
std::string checkStartLevel(int level, int levelCount);

// Whether a window can be shown: false when SDL found no display and fell back to its
// offscreen driver although the player did not ask for it (SDL_VIDEODRIVER=offscreen).
// Leaves SDL's video initialised for the window that follows. When false, `reason` (if
// given) gets SDL's own words, or is left empty when SDL fell back to offscreen.
bool displayAvailable(std::string* reason = nullptr);

}  // namespace app
