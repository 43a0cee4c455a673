// The bot: statistics, playouts, the worker pool and the reports (policies: PolicyTest).
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <ctime>

#include "game/bot/Autoplay.h"
#include "game/bot/AutoplayPool.h"
#include "game/bot/AutoplayProgressBar.h"
#include "game/bot/AutoplayReport.h"
#include "game/bot/FakePlayoutDriver.h"

// Checks the bot in layers: the statistics over finished playouts, single games through playOut,
// the worker processes behind runAutoplay, and the reports made from an outcome. FakePlayoutDriver
// stands in for the game, with rules simple enough to work out the expected counts by hand.
// Results flow from PlayoutResult into LevelStats and on to the reports, so a refused or crashed
// level can be followed from its error text to the exit code. The fake draws from a seeded
// generator, which is why repeated games are compared for exact equality.
TEST(AutoplayStats, WilsonIntervalMatchesKnownValues) {
    // The bounds are those of a 95% interval, z = 1.96. For 0 wins in 10 the upper one is z² / (10
    // + z²) = 3.8416 / 13.8416 = 0.2775, and 10 in 10 mirrors it. No runs at all give 0 and 0,
    // with no division by zero.
    struct Case {
        int wins, runs;
        double low, high;
    } cases[] = {
        {0, 10, 0.0, 0.2775},    {10, 10, 0.7225, 1.0}, {5, 10, 0.2366, 0.7634},
        {1, 20, 0.0089, 0.2361}, {0, 0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        auto [low, high] = wilsonInterval(c.wins, c.runs);
        EXPECT_NEAR(low, c.low, 1e-4) << c.wins << " of " << c.runs;
        EXPECT_NEAR(high, c.high, 1e-4) << c.wins << " of " << c.runs;
    }
}

TEST(AutoplayStats, PercentilesInterpolateBetweenRanks) {
    std::vector<double> ten = {10, 9, 8, 7, 6, 5, 4, 3, 2, 1};  // order must not matter
    // The rank is p / 100 * (n - 1) in the sorted values, counted from 0: here 0.1 * 9 = 0.9, nine
    // tenths of the way from 1 to 2, so 1.9. The 90th percentile has rank 8.1, between 9 and 10.
    EXPECT_DOUBLE_EQ(percentile(ten, 10), 1.9);
    EXPECT_DOUBLE_EQ(percentile(ten, 90), 9.1);
    EXPECT_DOUBLE_EQ(percentile(ten, 0), 1);
    EXPECT_DOUBLE_EQ(percentile(ten, 100), 10);
    EXPECT_DOUBLE_EQ(percentile({7}, 10), 7);
    EXPECT_DOUBLE_EQ(percentile({}, 50), 0);
}

TEST(AutoplayStats, LevelSummaryCountsWinsStarsAndMeans) {
    // Fields in order: won, moves left, score, stars, frames, stalled. The last run stalled, yet
    // it counts as a run and enters the means: (600 + 800 + 1000 + 1200) / 4 = 900 frames.
    std::vector<PlayoutResult> runs = {
        {true, 5, 3000, 3, 600, false},
        {true, 1, 2000, 1, 800, false},
        {false, 0, 900, 0, 1000, false},
        {false, 0, 1100, 0, 1200, true},
    };
    LevelStats s = summarizeLevel(7, runs);
    EXPECT_EQ(s.level, 7);
    EXPECT_EQ(s.runs, 4);
    EXPECT_EQ(s.wins, 2);
    EXPECT_DOUBLE_EQ(s.winRate, 0.5);
    // Indexed by star count: two runs with 0 stars, one with 1, none with 2, one with 3. The slots
    // add up to the number of runs.
    EXPECT_EQ(s.stars, (std::array<int, 4>{2, 1, 0, 1}));
    EXPECT_DOUBLE_EQ(s.movesLeftMean, 1.5);
    EXPECT_DOUBLE_EQ(s.scoreMean, 1750);
    EXPECT_DOUBLE_EQ(s.framesMean, 900);
    EXPECT_EQ(s.stalled, 1);
    EXPECT_LT(s.winRateCi.first, 0.5);
    EXPECT_GT(s.winRateCi.second, 0.5);
}

TEST(AutoplayOptions, LevelRangesAndPolicyNames) {
    struct Case {
        const char* text;
        bool ok;
        int first, last;
    } cases[] = {
        {"1-35", true, 1, 35}, {"7", true, 7, 7},    {"5-5", true, 5, 5},
        {"9-3", false, 0, 0},  {"0-3", false, 0, 0}, {"a-b", false, 0, 0},
        {"", false, 0, 0},     {"3-", false, 0, 0},  {"1-2-3", false, 0, 0},
    };
    for (const Case& c : cases) {
        // The two numbers are compared just for accepted texts, so callers must not rely on what a
        // refused one leaves in them. A lone number is a range of one level.
        int first = 0, last = 0;
        EXPECT_EQ(parseLevelRange(c.text, &first, &last), c.ok) << '"' << c.text << '"';
        if (c.ok) {
            EXPECT_EQ(first, c.first) << c.text;
            EXPECT_EQ(last, c.last) << c.text;
        }
    }
    for (AutoplayPolicy p : {AutoplayPolicy::Best, AutoplayPolicy::Random, AutoplayPolicy::Mixed,
                             AutoplayPolicy::Casual, AutoplayPolicy::Novice})
        EXPECT_EQ(parseAutoplayPolicy(autoplayPolicyName(p)), p);
    EXPECT_FALSE(parseAutoplayPolicy("greedy").has_value());
}

TEST(AutoplayPlayout, OutOfMovesTheBotQuitsAndTheLevelIsLost) {
    FakePlayoutDriver driver;
    // About a billion points are out of reach in 12 swaps of at most 549 each, so the level can
    // end only by running out of moves.
    driver.targetScore = 1 << 30;
    PlayoutResult r;
    std::string error;
    // The fake does not end a level when the moves run out, it just stops taking input. playOut
    // has to notice this and call quitLevel itself, or it would step on to the frame limit and
    // report a stall.
    ASSERT_TRUE(playOut(driver, 3, 42, AutoplayPolicy::Best, &r, &error));
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.movesLeft, 0);
    EXPECT_EQ(r.stars, 0);
    EXPECT_EQ(driver.chosenJudgements.size(), 12u) << "level 3 has 12 moves, all of them played";
    EXPECT_FALSE(r.stalled);
}

TEST(AutoplayPlayout, SameSeedRepeatsExactlyAndAnotherSeedDiffers) {
    // Returns the judgements along with the score, because different swaps could add up to the
    // same score. A new driver per call keeps earlier games out of the list.
    auto play = [](std::uint32_t seed) {
        FakePlayoutDriver driver;
        PlayoutResult r;
        std::string error;
        EXPECT_TRUE(playOut(driver, 2, seed, AutoplayPolicy::Mixed, &r, &error));
        return std::make_pair(r.score, driver.chosenJudgements);
    };
    EXPECT_EQ(play(5), play(5));
    bool differs = false;
    // Two seeds may give the same game by chance, so one differing seed out of six is enough.
    for (std::uint32_t s = 6; s < 12 && !differs; ++s)
        differs = play(s) != play(5);
    EXPECT_TRUE(differs) << "six other seeds all played the same game";
    // Level and run must not be interchangeable: a plain sum of the arguments would give run 3 of
    // level 2 the same seed as run 2 of level 3.
    EXPECT_NE(playoutSeed(1, 2, 3), playoutSeed(1, 3, 2));
    EXPECT_NE(playoutSeed(1, 2, 3), playoutSeed(2, 2, 3));
}

TEST(AutoplayPlayout, ABoardThatNeverSettlesStopsAtTheFrameLimit) {
    FakePlayoutDriver driver;
    driver.neverSettles = true;
    PlayoutResult r;
    std::string error;
    // True here too: a stopped playout is still a result, marked by stalled, and not an error. The
    // fake's busy count stays at 30, so the limit is the only way out.
    ASSERT_TRUE(playOut(driver, 1, 1, AutoplayPolicy::Best, &r, &error, {.maxFrames = 500}));
    EXPECT_TRUE(r.stalled);
    EXPECT_FALSE(r.won);
    EXPECT_EQ(r.frames, 500);
}

namespace {

// Runs the pool on the fake and counts how often a worker started its game: the workers
// are other processes, so they count their starts through a pipe.
AutoplayOutcome runCountingStarts(const AutoplayOptions& options, int* starts) {
    // Opened before the pool runs so that the workers inherit it. A counter captured by the
    // factory would not do, since a worker would raise its own copy.
    int fds[2];
    if (::pipe(fds) != 0) {
        ADD_FAILURE() << "no pipe";
        return {};
    }
    AutoplayOutcome out = runAutoplay(options, [&fds] {
        (void)!::write(fds[1], "s", 1);
        return std::make_unique<FakePlayoutDriver>();
    });
    ::close(fds[1]);
    // With the parent's write end closed, a pipe that got no byte reads as end of file instead of
    // blocking. The single read can count at most 64 starts.
    char buf[64];
    *starts = static_cast<int>(::read(fds[0], buf, sizeof buf));
    ::close(fds[0]);
    return out;
}

AutoplayOutcome runFake(int first, int last, int runs, int jobs) {
    AutoplayOptions options;
    options.firstLevel = first;
    options.lastLevel = last;
    options.runs = runs;
    options.jobs = jobs;
    options.seed = 2024;
    return runAutoplay(options, [] { return std::make_unique<FakePlayoutDriver>(); });
}

}  // namespace

TEST(AutoplayPool, ResultsDoNotDependOnTheNumberOfJobs) {
    AutoplayOutcome one = runFake(1, 3, 9, 1);
    AutoplayOutcome four = runFake(1, 3, 9, 4);  // more jobs than levels: runs are split
    ASSERT_EQ(one.levels.size(), 3u);
    ASSERT_EQ(four.levels.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        const LevelStats &a = one.levels[i], &b = four.levels[i];
        EXPECT_EQ(a.level, static_cast<int>(i) + 1);
        EXPECT_EQ(a.runs, 9);
        EXPECT_TRUE(a.error.empty()) << a.error;
        EXPECT_EQ(a.wins, b.wins) << "level " << a.level;
        // Compared without a tolerance: the same playouts must come back and be summed up alike,
        // whichever worker played them. Speed is not compared, as it is measured time.
        EXPECT_EQ(a.scoreMean, b.scoreMean) << "level " << a.level;
        EXPECT_EQ(a.stars, b.stars) << "level " << a.level;
        EXPECT_EQ(a.framesTotal, b.framesTotal) << "level " << a.level;
        EXPECT_EQ(a.movesLeftP10, b.movesLeftP10) << "level " << a.level;
    }
    EXPECT_GT(one.speed.framesPerSecond, 0);
    EXPECT_GT(one.speed.playoutsPerSecond, 0);
}

TEST(AutoplayPool, AMissingOrCrashingLevelIsAnErrorAndTheOthersStillPlay) {
    // Level 13 crashes its worker; with one job that worker also had level 14 to play.
    for (int jobs : {1, 2}) {
        AutoplayOptions options;
        options.firstLevel = 12;
        options.lastLevel = 14;
        options.runs = 4;
        options.jobs = jobs;
        AutoplayOutcome crash =
            runAutoplay(options, [] { return std::make_unique<FakePlayoutDriver>(); });
        ASSERT_EQ(crash.levels.size(), 3u);
        EXPECT_TRUE(crash.levels[0].error.empty()) << jobs << " jobs";
        EXPECT_EQ(crash.levels[0].runs, 4) << jobs << " jobs";
        // The worker dies in std::abort inside startLevel, before it can fill in an error, so the
        // text has to come from the pool noticing its death.
        EXPECT_NE(crash.levels[1].error.find("crashed"), std::string::npos)
            << "level 13 crashes; got \"" << crash.levels[1].error << '"';
        EXPECT_TRUE(crash.levels[2].error.empty()) << jobs << " jobs: " << crash.levels[2].error;
        EXPECT_EQ(crash.levels[2].runs, 4) << jobs << " jobs";
    }

    AutoplayOutcome missing = runFake(98, 99, 2, 1);
    EXPECT_TRUE(missing.levels[0].error.empty());
    EXPECT_EQ(missing.levels[1].error, "level 99 is not in the level pack");
}

TEST(AutoplayPool, AfterAPlayoutStoppedInMidMoveAFreshWorkerPlaysOn) {
    // Level 77 never settles: every run is stopped at the frame limit, with its board in
    // mid-move, and the next run is played by a new worker.
    AutoplayOptions options;
    options.firstLevel = 76;
    options.lastLevel = 78;
    options.runs = 3;
    options.jobs = 1;
    // Well above what levels 76 and 78 need: 30 opening frames and at most 13 swaps of 15 frames
    // make 225. The limit therefore stops level 77 alone.
    options.limits.maxFrames = 500;
    int starts = 0;
    AutoplayOutcome out = runCountingStarts(options, &starts);
    // In level order, the first worker plays level 76 and one run of 77, the second and third play
    // one run of 77 each, and the fourth plays level 78.
    EXPECT_EQ(starts, 4) << "the first worker, then one after each stalled run";
    ASSERT_EQ(out.levels.size(), 3u);
    for (const LevelStats& s : out.levels) {
        EXPECT_TRUE(s.error.empty()) << "level " << s.level << ": " << s.error;
        EXPECT_EQ(s.runs, 3) << "level " << s.level;
    }
    EXPECT_EQ(out.levels[1].stalled, 3);
    EXPECT_EQ(out.levels[0].stalled + out.levels[2].stalled, 0);
}

TEST(AutoplayPool, CpuTimeCountsAllOfTheWorkersTime) {
    // Each worker spends a tenth of a second of CPU starting its game, outside any playout.
    AutoplayOptions options;
    options.firstLevel = 1;
    options.lastLevel = 4;
    options.runs = 2;
    options.jobs = 2;
    AutoplayOutcome out = runAutoplay(options, [] {
        // std::clock measures the CPU time of the process, not elapsed time, so the loop burns its
        // full share on a busy machine too. Sleeping would add nothing to the sum.
        const std::clock_t start = std::clock();
        while (std::clock() - start < CLOCKS_PER_SEC / 10) {
        }
        return std::make_unique<FakePlayoutDriver>();
    });
    // Two workers at 0.1 s each, less 5% of slack, make 0.19 s. This is a lower bound because the
    // playouts add time of their own.
    EXPECT_GE(out.speed.cpuSeconds, 2 * 0.1 * 0.95);
}

TEST(AutoplayPool, TheGameStartsOncePerJobNotOncePerLevel) {
    // Many one-run levels (how the level balancer asks): starting the game is the costly
    // part, so each worker starts it once and plays all its levels.
    AutoplayOptions options;
    options.firstLevel = 1;
    options.lastLevel = 12;
    options.runs = 1;
    options.jobs = 3;
    int starts = 0;
    AutoplayOutcome out = runCountingStarts(options, &starts);
    EXPECT_EQ(starts, 3);
    ASSERT_EQ(out.levels.size(), 12u);
    for (const LevelStats& s : out.levels)
        EXPECT_EQ(s.runs, 1) << "level " << s.level << ": " << s.error;
}

TEST(AutoplayReport, JsonCarriesEveryFieldAndTheTableEveryLevel) {
    AutoplayOutcome outcome = runFake(98, 99, 5, 2);
    std::string json = formatReportJson(outcome.levels, outcome.speed);
    rapidjson::Document d;
    d.Parse(json.c_str());
    ASSERT_FALSE(d.HasParseError()) << json;
    ASSERT_TRUE(d["levels"].IsArray());
    ASSERT_EQ(d["levels"].Size(), 2u);
    const auto& played = d["levels"][0];
    for (const char* key :
         {"level", "runs", "win_rate", "win_rate_ci", "moves_left_mean", "moves_left_p10",
          "moves_left_p90", "score_mean", "stars", "frames_mean"})
        EXPECT_TRUE(played.HasMember(key)) << "a played level lacks \"" << key << '"';
    EXPECT_EQ(played["win_rate_ci"].Size(), 2u);
    ASSERT_EQ(played["stars"].Size(), 4u);
    int starRuns = 0;
    for (const auto& c : played["stars"].GetArray())
        starRuns += c.GetInt();
    EXPECT_EQ(starRuns, 5);
    EXPECT_STREQ(d["levels"][1]["error"].GetString(), "level 99 is not in the level pack");
    for (const char* key : {"frames_per_second", "playouts_per_second"})
        EXPECT_TRUE(d["speed"][key].IsNumber()) << "speed lacks \"" << key << '"';

    std::string table = formatReportTable(outcome.levels, outcome.speed);
    EXPECT_NE(table.find("   98     5"), std::string::npos) << table;
    EXPECT_NE(table.find("99  error: level 99 is not in the level pack"), std::string::npos)
        << table;
    EXPECT_NE(table.find("frames/s"), std::string::npos) << table;

    // One line per playout of a played level, each with the seed that replays it; none for
    // the level that could not be played.
    AutoplayOptions options;
    // Must equal the seed in runFake, because the row expected below carries playoutSeed(2024, 98,
    // 4).
    options.seed = 2024;
    std::string playouts = formatPlayoutTable(options, outcome);
    EXPECT_EQ(playouts.rfind("level\trun\tseed\twon\tmoves_left\tscore\tstars\n", 0), 0u)
        << playouts;
    EXPECT_EQ(std::count(playouts.begin(), playouts.end(), '\n'), 1 + 5);
    const PlayoutResult& r = outcome.playouts[0][4];
    const std::string last = "98\t4\t" + std::to_string(playoutSeed(2024, 98, 4)) + "\t" +
                             (r.won ? "1" : "0") + "\t" + std::to_string(r.movesLeft) + "\t" +
                             std::to_string(r.score) + "\t" + std::to_string(r.stars) + "\n";
    EXPECT_NE(playouts.find(last), std::string::npos) << playouts;
    EXPECT_EQ(playouts.find("\n99\t"), std::string::npos) << playouts;
}

TEST(AutoplayProgressBar, BarFillsInProportion) {
    EXPECT_EQ(AutoplayProgressBar::formatBar(0, 40, 10), "[          ] 0/40 playouts");
    // Filled cells are width * done / total, here 10 * 20 / 40 = 5. A total of 0 gives an empty
    // bar instead of a division by zero.
    EXPECT_EQ(AutoplayProgressBar::formatBar(20, 40, 10), "[#####     ] 20/40 playouts");
    EXPECT_EQ(AutoplayProgressBar::formatBar(40, 40, 10), "[##########] 40/40 playouts");
    EXPECT_EQ(AutoplayProgressBar::formatBar(0, 0, 4), "[    ] 0/0 playouts");
}

// A run in which every level was refused or crashed must not look like a success to a script:
// the report says so and the bot exits 1.
TEST(AutoplayReport, ARunThatPlayedNoLevelSaysSoAndFails) {
    struct Case {
        const char* what;
        int first, last;
        int played;
    };
    const Case cases[] = {
        {"one level played, one missing", 98, 99, 1},
        {"every level missing", 99, 99, 0},
        {"every level crashing", 13, 13, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AutoplayOutcome outcome = runFake(c.first, c.last, 2, 1);
        rapidjson::Document d;
        d.Parse(formatReportJson(outcome.levels, outcome.speed).c_str());
        ASSERT_FALSE(d.HasParseError());
        EXPECT_EQ(d["levels_played"].GetInt(), c.played);
        const std::string table = formatReportTable(outcome.levels, outcome.speed);
        // Capturing starts after the pool has run, so output from a crashing worker is not taken
        // for the message of reportExitCode.
        testing::internal::CaptureStderr();
        const int code = reportExitCode(outcome.levels);
        const std::string err = testing::internal::GetCapturedStderr();
        if (c.played > 0) {
            EXPECT_FALSE(d.HasMember("error"));
            EXPECT_EQ(table.find("no level could be played"), std::string::npos) << table;
            EXPECT_EQ(code, 0);
            EXPECT_EQ(err, "");
        } else {
            const std::string reason =
                "no level could be played (the one asked for was refused or crashed)";
            // Asserted before the lookup below, since indexing a rapidjson object by a missing
            // name is itself an error.
            ASSERT_TRUE(d.HasMember("error"));
            EXPECT_EQ(d["error"].GetString(), reason);
            EXPECT_NE(table.find("error: " + reason + "\n"), std::string::npos) << table;
            EXPECT_EQ(code, 1);
            EXPECT_EQ(err, "gemlore: " + reason + "\n");
        }
    }
}
