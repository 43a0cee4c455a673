// Statistics of the playouts and the two report formats.
#include "game/bot/AutoplayReport.h"

#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <algorithm>
#include <cmath>
#include <cstdio>

// Turns playout results into figures for each level, and those figures into a text table or a JSON
// object. summarizeLevel() uses wilsonInterval() and percentile() to fill a LevelStats;
// measureSpeed() adds up those records, and both formatters take the records together with the
// resulting SimulationSpeed. A non-empty error marks a level as not played: the formatters then
// write the reason in place of its figures, and levelsPlayed() leaves it out of its count. No
// state is kept between calls.
std::pair<double, double> wilsonInterval(int wins, int runs, double z) {
    // Without runs the divisions below would be by zero, so the interval collapses to 0..0.
    if (runs <= 0)
        return {0.0, 0.0};
    double n = runs;
    double p = wins / n;
    double z2 = z * z;
    // The centre is pulled from the raw rate towards one half, the more so the fewer the runs. For
    // 10 wins of 10 at z 1.96 it is about 0.86 with a half width of 0.14, so the interval runs
    // from about 0.72 to 1 and not from 1 to 1.
    double centre = (p + z2 / (2 * n)) / (1 + z2 / n);
    double half = z / (1 + z2 / n) * std::sqrt(p * (1 - p) / n + z2 / (4 * n * n));
    // Rounding can carry an end slightly past 0 or 1, so both are held inside the range of a rate.
    return {std::max(0.0, centre - half), std::min(1.0, centre + half)};
}

// Takes its own copy because it sorts: the caller's vector keeps its order and can be passed again
// for another percentile.
double percentile(std::vector<double> values, double p) {
    // On an empty vector size() - 1 would wrap around to a huge unsigned number.
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    // The rank is a fractional index into the sorted values. For {0, 10, 20, 30} and p 10 it is
    // 0.3, so the result lies 0.3 of the way from 0 to 10, which is 3.
    double rank = std::clamp(p, 0.0, 100.0) / 100.0 * (values.size() - 1);
    size_t lo = static_cast<size_t>(std::floor(rank));
    // At p 100, or with a single value, lo is already the last index; the cap keeps hi from
    // reading past the end.
    size_t hi = std::min(lo + 1, values.size() - 1);
    return values[lo] + (values[hi] - values[lo]) * (rank - lo);
}

// Gathers sums and counts in one pass, then divides by the number of runs. An empty list leaves
// every figure at its default, and error and warnings are not filled in here.
LevelStats summarizeLevel(int level, const std::vector<PlayoutResult>& runs) {
    LevelStats s;
    s.level = level;
    s.runs = static_cast<int>(runs.size());
    if (runs.empty())
        return s;
    std::vector<double> movesLeft;
    double score = 0;
    for (const PlayoutResult& r : runs) {
        s.wins += r.won ? 1 : 0;
        s.stalled += r.stalled ? 1 : 0;
        movesLeft.push_back(r.movesLeft);
        score += r.score;
        s.framesTotal += r.frames;
        // The clamp keeps the index inside the four slots; a star count outside 0..3 lands in the
        // nearest one.
        s.stars[std::clamp(r.stars, 0, 3)]++;
    }
    // Held as a double so that the integer counts divide as fractions: 3 wins of 4 give 0.75, not
    // 0.
    double n = s.runs;
    s.winRate = s.wins / n;
    s.winRateCi = wilsonInterval(s.wins, s.runs);
    double movesSum = 0;
    for (double m : movesLeft)
        movesSum += m;
    s.movesLeftMean = movesSum / n;
    s.movesLeftP10 = percentile(movesLeft, 10);
    s.movesLeftP90 = percentile(movesLeft, 90);
    s.scoreMean = score / n;
    s.framesMean = s.framesTotal / n;
    return s;
}

SimulationSpeed measureSpeed(const std::vector<LevelStats>& levels, double cpuSeconds,
                             double wallSeconds, int jobs) {
    SimulationSpeed speed;
    speed.cpuSeconds = cpuSeconds;
    speed.wallSeconds = wallSeconds;
    speed.jobs = jobs;
    // With no CPU time measured both rates stay 0 instead of dividing by zero.
    if (cpuSeconds <= 0)
        return speed;
    double frames = 0, playouts = 0;
    for (const LevelStats& l : levels) {
        frames += l.framesTotal;
        playouts += l.runs;
    }
    // Dividing by CPU time and not wall time keeps the job count out of the rate: 6000 frames over
    // 2 s of CPU are 3000 frames/s, however many workers shared them.
    speed.framesPerSecond = frames / cpuSeconds;
    speed.playoutsPerSecond = playouts / cpuSeconds;
    return speed;
}

int levelsPlayed(const std::vector<LevelStats>& levels) {
    return int(std::count_if(levels.begin(), levels.end(),
                             [](const LevelStats& l) { return l.error.empty(); }));
}

// The empty string doubles as the sign that something was played; the exit code and both
// formatters test for it.
std::string nothingPlayedReason(const std::vector<LevelStats>& levels) {
    if (levelsPlayed(levels) > 0)
        return "";
    const size_t n = levels.size();
    return "no level could be played (" +
           (n == 1 ? std::string("the one asked for was")
                   : "all " + std::to_string(n) + " asked for were") +
           " refused or crashed)";
}

int reportExitCode(const std::vector<LevelStats>& levels) {
    const std::string reason = nothingPlayedReason(levels);
    if (reason.empty())
        return 0;
    std::fprintf(stderr, "gemlore: %s\n", reason.c_str());
    return 1;
}

namespace {

// Formats into a fixed buffer, so one call adds at most 255 characters. Text of unknown length,
// such as an error or a warning, has to be appended to the string directly.
void appendf(std::string& out, const char* fmt, auto... args) {
    char line[256];
    int n = std::snprintf(line, sizeof line, fmt, args...);
    // snprintf returns the length the full text would have had, which can exceed the buffer, so
    // the count is capped at what was really written. A negative return adds nothing.
    if (n > 0)
        out.append(line, std::min<size_t>(n, sizeof line - 1));
}

}  // namespace

std::string formatReportTable(const std::vector<LevelStats>& levels, const SimulationSpeed& speed) {
    std::string out;
    // The column widths here match those of the row format below; change them together or the
    // table loses its alignment.
    appendf(out, "%5s %5s %6s %15s %6s %5s %5s %9s %-15s %8s\n", "level", "runs", "win%",
            "95% interval", "left", "p10", "p90", "score", "stars 0/1/2/3", "frames");
    for (const LevelStats& l : levels) {
        if (!l.error.empty()) {
            appendf(out, "%5d  error: ", l.level);
            out += l.error + "\n";  // whole, however long the pack's reason
            continue;
        }
        char stars[32];
        std::snprintf(stars, sizeof stars, "%d/%d/%d/%d", l.stars[0], l.stars[1], l.stars[2],
                      l.stars[3]);
        // The interval is made into one string first so that the row can pad it as a single
        // column: 0.237 and 0.763 become "[23.7, 76.3]".
        char ci[32];
        std::snprintf(ci, sizeof ci, "[%.1f, %.1f]", 100 * l.winRateCi.first,
                      100 * l.winRateCi.second);
        appendf(out, "%5d %5d %6.1f %15s %6.1f %5.1f %5.1f %9.0f %-15s %8.0f\n", l.level, l.runs,
                100 * l.winRate, ci, l.movesLeftMean, l.movesLeftP10, l.movesLeftP90, l.scoreMean,
                stars, l.framesMean);
        if (l.stalled > 0)
            appendf(out, "%5s  %d run(s) stalled and were counted as lost\n", "", l.stalled);
        for (const std::string& warning : l.warnings)
            out += "       warning: " + warning + "\n";
    }
    appendf(out,
            "speed: %.0f frames/s and %.1f playouts/s per core (%.2f s of CPU, %.2f s wall, "
            "%d job(s))\n",
            speed.framesPerSecond, speed.playoutsPerSecond, speed.cpuSeconds, speed.wallSeconds,
            speed.jobs);
    const std::string nothing = nothingPlayedReason(levels);
    if (!nothing.empty())
        out += "error: " + nothing + "\n";
    return out;
}

// Each object and array opened on the writer must be closed in turn, also on the early way out for
// a level with an error.
std::string formatReportJson(const std::vector<LevelStats>& levels, const SimulationSpeed& speed) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> w(buffer);
    w.StartObject();
    w.Key("levels");
    w.StartArray();
    for (const LevelStats& l : levels) {
        w.StartObject();
        w.Key("level");
        w.Int(l.level);
        w.Key("runs");
        w.Int(l.runs);
        if (!l.error.empty()) {
            w.Key("error");
            w.String(l.error.c_str(), static_cast<rapidjson::SizeType>(l.error.size()));
            w.EndObject();
            continue;
        }
        if (!l.warnings.empty()) {
            w.Key("warnings");
            w.StartArray();
            for (const std::string& s : l.warnings)
                w.String(s.c_str(), static_cast<rapidjson::SizeType>(s.size()));
            w.EndArray();
        }
        // Rates stay fractions from 0 to 1 here, while the table shows them as percentages.
        w.Key("win_rate");
        w.Double(l.winRate);
        w.Key("win_rate_ci");
        w.StartArray();
        w.Double(l.winRateCi.first);
        w.Double(l.winRateCi.second);
        w.EndArray();
        w.Key("moves_left_mean");
        w.Double(l.movesLeftMean);
        w.Key("moves_left_p10");
        w.Double(l.movesLeftP10);
        w.Key("moves_left_p90");
        w.Double(l.movesLeftP90);
        w.Key("score_mean");
        w.Double(l.scoreMean);
        w.Key("stars");
        w.StartArray();
        for (int c : l.stars)
            w.Int(c);
        w.EndArray();
        w.Key("frames_mean");
        w.Double(l.framesMean);
        w.Key("stalled");
        w.Int(l.stalled);
        w.EndObject();
    }
    w.EndArray();
    w.Key("levels_played");
    w.Int(levelsPlayed(levels));
    const std::string nothing = nothingPlayedReason(levels);
    if (!nothing.empty()) {
        w.Key("error");
        w.String(nothing.c_str(), static_cast<rapidjson::SizeType>(nothing.size()));
    }
    w.Key("speed");
    w.StartObject();
    w.Key("frames_per_second");
    w.Double(speed.framesPerSecond);
    w.Key("playouts_per_second");
    w.Double(speed.playoutsPerSecond);
    w.Key("per_core");
    w.Bool(true);
    w.Key("cpu_seconds");
    w.Double(speed.cpuSeconds);
    w.Key("wall_seconds");
    w.Double(speed.wallSeconds);
    w.Key("jobs");
    w.Int(speed.jobs);
    w.EndObject();
    w.EndObject();
    // The buffer dies with this function, so its text is copied out by length.
    return std::string(buffer.GetString(), buffer.GetSize());
}
