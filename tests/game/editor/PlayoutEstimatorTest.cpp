// The playout estimator's plumbing: the seeds it deals, figures that refine as playouts
// arrive, restarts and cancels that never wait, and the page's way of playing in slices.
#include <gtest/gtest.h>

#include <chrono>
#include <set>
#include <thread>

#include "game/bot/Autoplay.h"
#include "game/editor/PlayoutEstimator.h"

namespace {

// A playout decided by its seed alone: the same seed, the same outcome, on any thread.
EstimatePlayout bySeed(std::uint32_t seed) {
    EstimatePlayout p;
    p.won = seed % 3 != 0;
    p.movesLeft = p.won ? int(seed % 5) : 0;
    p.unmetSlots = p.won ? 0 : 1 << (seed % 2);
    return p;
}

DifficultyEstimate waitFor(PlayoutEstimator& e, DifficultyEstimate::State state) {
    DifficultyEstimate last;
    for (int i = 0; i < 20000; ++i) {
        last = e.current();
        if (last.state == state)
            return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the estimate never got there";
    return last;
}

LevelDraft level(int moves) {
    LevelDraft d;
    d.moveCount = moves;
    return d;
}

}  // namespace

TEST(PlayoutEstimator, PlaysTheAutoplaySeedsOnWorkersAndFoldsEveryPlayout) {
    std::mutex m;
    std::multiset<std::uint32_t> seeds[2];
    PlayoutEstimator estimator(
        [&](const LevelDraft&, int, EstimatePolicy p, std::uint32_t seed,
            const std::atomic<bool>&) {
            std::lock_guard<std::mutex> lock(m);
            seeds[p == EstimatePolicy::Novice].insert(seed);
            return std::optional<EstimatePlayout>(bySeed(seed));
        },
        2);
    estimator.start(level(17), 84, 50, 7);
    const DifficultyEstimate e = waitFor(estimator, DifficultyEstimate::State::Done);
    EstimateTally expected;
    std::multiset<std::uint32_t> autoplay;
    for (int run = 0; run < 50; ++run) {
        autoplay.insert(playoutSeed(7, 84, run));
        expected.add(bySeed(playoutSeed(7, 84, run)));
    }
    EXPECT_EQ(seeds[0], autoplay) << "run k plays --autoplay's seed of run k";
    EXPECT_EQ(seeds[1], autoplay);
    const PolicyEstimate want = expected.summary();
    EXPECT_EQ(e.mixed.runs, 50);
    EXPECT_EQ(e.mixed.wins, want.wins);
    EXPECT_DOUBLE_EQ(e.mixed.movesLeftWhenWon, want.movesLeftWhenWon);
    EXPECT_EQ(e.mixed.failingSlot, want.failingSlot);
    EXPECT_EQ(e.novice.wins, want.wins);
    EXPECT_TRUE(e.hasNovice);
    EXPECT_EQ(e.moveCount, 17);
    EXPECT_GE(e.secondsToFirst, 0.0);
}

TEST(PlayoutEstimator, ARestartNeverWaitsAndTheOldPlayoutsNeverCount) {
    // Playouts of the first level hang until cancelled; the second level's end at once.
    std::atomic<int> hanging{0};
    PlayoutEstimator estimator(
        [&](const LevelDraft& d, int, EstimatePolicy, std::uint32_t seed,
            const std::atomic<bool>& cancelled) -> std::optional<EstimatePlayout> {
            if (d.moveCount == 1) {
                ++hanging;
                while (!cancelled)
                    std::this_thread::yield();
                EstimatePlayout lost;  // what an old playout would say, were it counted
                return lost;
            }
            return bySeed(seed);
        },
        2);
    estimator.start(level(1), 1, 30, 0);
    while (hanging < 2)
        std::this_thread::yield();  // both workers are stuck in a playout
    EXPECT_EQ(estimator.current().state, DifficultyEstimate::State::Running);
    estimator.start(level(2), 1, 30, 0);  // returns although both workers are busy
    const DifficultyEstimate e = waitFor(estimator, DifficultyEstimate::State::Done);
    EXPECT_EQ(e.moveCount, 2);
    EXPECT_EQ(e.mixed.runs, 30) << "no playout of the first level is counted";
    EXPECT_EQ(e.generation, 2u);

    estimator.cancel();
    EXPECT_EQ(estimator.current().generation, 2u) << "after a cancel the last figures stay";
}

TEST(PlayoutEstimator, WithoutThreadsItPlaysInSlicesOfTheCallersFrame) {
    int played = 0;
    PlayoutEstimator estimator(
        [&](const LevelDraft&, int, EstimatePolicy p, std::uint32_t seed,
            const std::atomic<bool>&) -> std::optional<EstimatePlayout> {
            ++played;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (p == EstimatePolicy::Novice)
                return std::nullopt;  // no novice in this build
            return bySeed(seed);
        },
        0, 0.004);
    estimator.start(level(20), 3, 40, 0);
    EXPECT_EQ(played, 0) << "nothing runs until the frame asks";
    DifficultyEstimate e = estimator.current();
    EXPECT_GT(played, 0);
    EXPECT_LT(e.mixed.runs, 40) << "one frame plays only its share";
    int frames = 1;
    while (e.state != DifficultyEstimate::State::Done && frames < 1000) {
        e = estimator.current();
        ++frames;
    }
    EXPECT_EQ(e.state, DifficultyEstimate::State::Done);
    EXPECT_EQ(e.mixed.runs, 40);
    EXPECT_FALSE(e.hasNovice);
    EXPECT_EQ(played, 41) << "the novice is asked once, then left out";
}

TEST(PlayoutEstimator, AFrameStartsNoPlayoutThatWouldEndPastItsShare) {
    // Playouts of 3 ms at least in a share of 4 ms: one a frame, never two, and the frame's
    // longest slice is reported.
    int played = 0;
    PlayoutEstimator estimator(
        [&](const LevelDraft&, int, EstimatePolicy, std::uint32_t seed,
            const std::atomic<bool>&) -> std::optional<EstimatePlayout> {
            ++played;
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
            return bySeed(seed);
        },
        0, 0.004);
    estimator.start(level(20), 3, 5, 0);
    DifficultyEstimate e;
    for (int frame = 1; frame <= 4; ++frame) {
        e = estimator.current();
        EXPECT_EQ(played, frame) << "one playout a frame";
    }
    EXPECT_GE(e.longestSlice, 0.003);
}

TEST(PlayoutEstimator, ALevelTheBotCannotPlayFails) {
    PlayoutEstimator estimator(
        [](const LevelDraft&, int, EstimatePolicy, std::uint32_t, const std::atomic<bool>&) {
            return std::optional<EstimatePlayout>();
        },
        1);
    estimator.start(level(20), 1, 10, 0);
    waitFor(estimator, DifficultyEstimate::State::Failed);
}
