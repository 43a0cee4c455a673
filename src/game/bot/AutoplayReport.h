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
    std::string error;  // why the level could not be played; empty when it was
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

// One row per level and a line with the simulation speed.
std::string formatReportTable(const std::vector<LevelStats>& levels, const SimulationSpeed& speed);
// {"levels": [...], "speed": {...}} on one line.
std::string formatReportJson(const std::vector<LevelStats>& levels, const SimulationSpeed& speed);
