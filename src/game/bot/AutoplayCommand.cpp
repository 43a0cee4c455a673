// The bot's command: option checks and the driver it plays with.
#include "game/bot/AutoplayCommand.h"

#include <cstdio>
#include <memory>

#include "engine/platform/Log.h"
#include "game/bot/AutoplayPool.h"
#include "game/bot/RulesPlayoutDriver.h"
#include "game/bot/ScenePlayoutDriver.h"

int runAutoplayCommandLine(const AutoplayCommandLine& line) {
    AutoplayOptions options;
    if (!parseLevelRange(line.levels, &options.firstLevel, &options.lastLevel)) {
        std::fprintf(stderr, "gemlore: --levels wants A-B or N with 1 <= A <= B, not \"%s\"\n",
                     line.levels.c_str());
        return 2;
    }
    std::optional<AutoplayPolicy> policy = parseAutoplayPolicy(line.policy);
    if (!policy) {
        std::fprintf(stderr,
                     "gemlore: --policy is novice, casual, mixed, best or random, not \"%s\"\n",
                     line.policy.c_str());
        return 2;
    }
    if (line.runs < 1 || line.jobs < 1) {
        std::fprintf(stderr, "gemlore: --runs and --jobs want a number of at least 1\n");
        return 2;
    }
    options.runs = line.runs;
    options.jobs = line.jobs;
    options.seed = line.seed;
    options.policy = *policy;
    // The game's own notices (host calls skipped, no feed configured) would bury the
    // progress bar, once per playout; errors still show.
    engine::setLogStderrLevel(engine::LogLevel::Error);
    PlayoutDriverFactory factory;
    if (line.onScreen)
        factory = [] { return std::make_unique<ScenePlayoutDriver>(false); };
    else
        factory = [] { return std::make_unique<RulesPlayoutDriver>(); };
    return runAutoplayCommand(options, line.json, factory, line.playoutsFile);
}
