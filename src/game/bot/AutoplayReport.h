// AutoplayReport: what the bot's playouts say about each level, as a table or as JSON.
//
// summarizeLevel() folds the playouts of one level into its figures: the win rate with its
// Wilson 95% interval, the mean and 10th/90th percentiles of moves left (over every run,
// lost runs counting their moves left too), the mean score, how many runs ended with 0 to
// 3 stars and the mean frames of a playout. A level that could not be loaded carries its
// reason instead. The speed is measured per core: frames and playouts over the CPU time
// the workers spent playing.
#pragma once

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "game/bot/Autoplay.h"

struct LevelStats {
    int level = 0;
    int runs = 0;
    int wins = 0;
    double winRate = 0;
    std::pair<double, double> winRateCi{0, 0};
    double movesLeftMean = 0;
    double movesLeftP10 = 0;
    double movesLeftP90 = 0;
    double scoreMean = 0;
    std::array<int, 4> stars{};  // runs that ended with 0, 1, 2 and 3 stars
    double framesMean = 0;
    long framesTotal = 0;
    int stalled = 0;
    std::string error;                  // why the level could not be played; empty when it was
    std::vector<std::string> warnings;  // values of the level's entry that were clamped
};

struct SimulationSpeed {
    double framesPerSecond = 0;    // per core
    double playoutsPerSecond = 0;  // per core
    double cpuSeconds = 0;         // user + system time of the bot and all its workers
    double wallSeconds = 0;
    int jobs = 1;
};

// Wilson score interval of `wins` out of `runs` at normal quantile z (1.96: 95%).
std::pair<double, double> wilsonInterval(int wins, int runs, double z = 1.96);
// The p-th percentile (0..100) by linear interpolation between closest ranks; 0 when empty.
double percentile(std::vector<double> values, double p);

LevelStats summarizeLevel(int level, const std::vector<PlayoutResult>& runs);
// Per-core speed from the total frames and playouts and the CPU time they took.
SimulationSpeed measureSpeed(const std::vector<LevelStats>& levels, double cpuSeconds,
                             double wallSeconds, int jobs);

// Levels that were played: those without an error (refused, or their playouts crashed).
int levelsPlayed(const std::vector<LevelStats>& levels);
// Why the run gave nothing: "no level could be played (...)" when every level asked for was
// refused or crashed; empty when at least one was played.
std::string nothingPlayedReason(const std::vector<LevelStats>& levels);
// The bot's exit code: 0 when a level was played; 1, the code of a game that could not run,
// with nothingPlayedReason as one line on standard error, when none was.
int reportExitCode(const std::vector<LevelStats>& levels);

// One row per level, a line with the simulation speed, and an error line when no level was
// played.
std::string formatReportTable(const std::vector<LevelStats>& levels, const SimulationSpeed& speed);
// {"levels": [...], "levels_played": N, "speed": {...}} on one line, with "error" (the
// reason) when no level was played.
std::string formatReportJson(const std::vector<LevelStats>& levels, const SimulationSpeed& speed);
