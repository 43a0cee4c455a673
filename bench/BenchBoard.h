// BenchBoard: what the in-level benchmarks share: the asset folder of the source tree, one
// driver of the in-level screen for the process (the game started headless, as the bot
// plays it) and the level they call typical.
#pragma once

#include <sys/resource.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "engine/core/Director.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/NullRenderer.h"
#include "game/bot/ScenePlayoutDriver.h"

namespace bench {

// A level of the pack with 25 moves, two obstacles and five colours, on which the bot
// wins about four playouts in five: a typical playout.
constexpr int kTypicalLevel = 84;

// Made on first use and left for the process's end: torn down among the engine's own
// statics at exit, it would outlive the singletons it releases into.
// Made on first use and left for the process's end: torn down among the engine's own
// statics at exit, it would outlive the singletons it releases into. Only its folder of
// player data is removed at exit.
inline ScenePlayoutDriver& driver() {
    static ScenePlayoutDriver* s_driver = [] {
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
        auto* d = new ScenePlayoutDriver();
        d->warmCaches();  // a measured playout plays; it does not load
        return d;
    }();
    static const bool s_cleanup = [] {
        return std::atexit([] {
                   std::error_code ec;
                   if (!s_driver->writableFolder().empty())
                       std::filesystem::remove_all(s_driver->writableFolder(), ec);
               }) == 0;
    }();
    (void)s_cleanup;
    return *s_driver;
}

// While it lives, frames are updated but not drawn (the Director skips the visit without
// a renderer): what drawing costs a headless frame is the difference.
class WithoutDrawing {
public:
    explicit WithoutDrawing(bool active) : _active(active) {
        if (_active)
            engine::Director::getInstance()->setRenderer(nullptr);
    }
    ~WithoutDrawing() {
        if (_active)
            engine::Director::getInstance()->setRenderer(driver().renderer());
    }

private:
    bool _active;
};

// Steps until the board takes input; false when it did not within maxFrames.
inline bool waitForInput(ScenePlayoutDriver& d, int maxFrames = 5000) {
    for (int k = 0; k < maxFrames && !d.isReadyForInput(); ++k)
        d.stepFrame();
    return d.isReadyForInput();
}

// Peak resident memory of the process so far, in megabytes.
inline double peakResidentMegabytes() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss / 1024.0;
}

}  // namespace bench
