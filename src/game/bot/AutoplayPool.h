// AutoplayPool: plays a range of levels many times over in worker processes.
//
// The work is cut into chunks (a level, or slices of its runs, about four per job); up to
// `jobs` forked workers take the chunks one at a time as they become free. A worker makes
// its driver once (assets loaded, pools filled) and plays its runs one after the other in
// its own process: a playout is a function of its level and seed alone. Results come back
// over a pipe as JSON lines. Run r of level L always uses playoutSeed(seed, L, r), so the
// results do not depend on --jobs. A level that cannot load or a playout that crashes
// turns into an error on that level (a crash takes its worker down; a new one takes the
// chunks still waiting); the run goes on. The parent never touches the game: it only
// forks, hands out chunks, reads and adds up.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "game/bot/Autoplay.h"
#include "game/bot/AutoplayReport.h"
#include "game/bot/PlayoutDriver.h"

struct AutoplayOptions {
    int firstLevel = 1;
    int lastLevel = 1;
    int runs = 1;
    int jobs = 1;
    std::uint32_t seed = 0;
    AutoplayPolicy policy = AutoplayPolicy::Mixed;
    PlayoutLimits limits;
    // Plays every run in a fresh fork of its worker (slower; the results are the same).
    bool forkEachPlayout = false;
};

// Makes the driver a worker plays with; called in the worker process, once.
using PlayoutDriverFactory = std::function<std::unique_ptr<PlayoutDriver>()>;
// Called in the parent after each playout with the playouts done so far and the total.
using AutoplayProgress = std::function<void(int done, int total)>;

struct AutoplayOutcome {
    std::vector<LevelStats> levels;  // one per level of the range, in order
    // Every playout of each level, by run (empty for a level that could not be played).
    std::vector<std::vector<PlayoutResult>> playouts;
    SimulationSpeed speed;
};

// "A-B" or "N" into a level range; false when the text is not one (or B < A).
bool parseLevelRange(std::string_view text, int* first, int* last);

AutoplayOutcome runAutoplay(const AutoplayOptions& options, const PlayoutDriverFactory& factory,
                            const AutoplayProgress& progress = {});

// One line per playout, tab-separated under a header: level, run, seed, won, moves left,
// score and stars. Frames are left out: they measure the simulation, not the game.
std::string formatPlayoutTable(const AutoplayOptions& options, const AutoplayOutcome& outcome);

// The whole command: runs the pool with a progress bar on standard error and prints the
// table (or the JSON object) on standard output; with a `playoutsFile` it also writes the
// playout table there. Returns the process exit code.
int runAutoplayCommand(const AutoplayOptions& options, bool json,
                       const PlayoutDriverFactory& factory, const std::string& playoutsFile = {});
