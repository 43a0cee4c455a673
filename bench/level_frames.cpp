// bench_level_frames: frames per second of the headless in-level screen (the game's
// GamePlayScene under the null renderer and null audio, 1/60 s steps) on an idle board and
// while it resolves moves, the draw calls of those frames, and whole playouts of a typical
// level.
//
//   frames/s idle     the board waits for the player (hints pulse after 3 s)
//   frames/s moves    the bot swaps the instant the board takes input, so nearly every
//                     frame swaps, explodes, drops or refills (cascades included); the
//                     player's moves and the level's bonus time (after the last move, when
//                     the moves left fire as specials) are reported apart
//   playout           one whole playout of the typical level, the bot's mixed policy
//
// Each runs counted (counted:1, the null renderer counts the scene's batches without
// building any geometry, as a headless frame does) and not drawn at all (counted:0, the
// scene is updated only), so the cost of the walk shows on its own. Frames really drawn, by
// the GLES2 renderer, are bench_drawn_frames' figures.
#include <benchmark/benchmark.h>

#include <time.h>

#include <string>

#include "BenchBoard.h"
#include "engine/render/NullRenderer.h"
#include "game/board/Board.h"
#include "game/bot/Autoplay.h"

namespace {

// Bonus time runs on the board after a win, until the moves left are spent.
void BM_IdleBoardFrame(benchmark::State& state) {
    ScenePlayoutDriver& d = bench::driver();
    std::string error;
    if (!d.startLevel(bench::kTypicalLevel, 1, &error) || !bench::waitForInput(d)) {
        state.SkipWithError(("the level did not start: " + error).c_str());
        return;
    }
    long drawCalls = 0;
    const bool draw = state.range(0) != 0;
    bench::WithoutDrawing noDraw(!draw);
    for (auto _ : state) {
        d.stepFrame();
        drawCalls += draw ? d.renderer()->drawCallsLastFrame() : 0;
    }
    if (!d.isReadyForInput())
        state.SkipWithError("the idle board started moving");
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] =
        benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] =
        static_cast<double>(drawCalls) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_IdleBoardFrame)->ArgName("counted")->Arg(1)->Arg(0);

void BM_MovingBoardFrame(benchmark::State& state) {
    ScenePlayoutDriver& d = bench::driver();
    std::string error;
    std::uint32_t seed = 1;
    if (!d.startLevel(bench::kTypicalLevel, seed, &error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    std::vector<SwapCandidate> swaps;
    long drawCalls = 0, idleFrames = 0;
    int maxDrawCalls = 0;
    // The player's moves and bonus time, apart: frames and their summed CPU time.
    auto cpuSeconds = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
    };
    long phaseFrames[2] = {0, 0};
    double phaseSeconds[2] = {0, 0};
    const bool draw = state.range(0) != 0;
    bench::WithoutDrawing noDraw(!draw);
    for (auto _ : state) {
        if (d.isLevelOver() || (d.movesLeft() == 0 && d.isSettled()))
            d.startLevel(bench::kTypicalLevel, ++seed, &error);
        if (d.isReadyForInput()) {
            ++idleFrames;
            d.candidateSwaps(swaps);
            if (!swaps.empty() && swaps.front().judgement > 0)
                d.performSwap(swaps.front());
        }
        const int phase = d.play().bonusTime ? 1 : 0;
        const double start = cpuSeconds();
        d.stepFrame();
        phaseSeconds[phase] += cpuSeconds() - start;
        ++phaseFrames[phase];
        int calls = draw ? d.renderer()->drawCallsLastFrame() : 0;
        drawCalls += calls;
        maxDrawCalls = std::max(maxDrawCalls, calls);
    }
    // Leave the board at rest for the next benchmark: after a board is taken down in
    // mid-move, the levels played next in the process play differently.
    for (int k = 0; k < 5000 && !d.isSettled() && !d.isLevelOver(); ++k)
        d.stepFrame();
    state.SetItemsProcessed(state.iterations());
    state.counters["frames/s"] =
        benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
    state.counters["draw_calls"] =
        static_cast<double>(drawCalls) / static_cast<double>(state.iterations());
    state.counters["draw_calls_max"] = maxDrawCalls;
    state.counters["idle_share"] =
        static_cast<double>(idleFrames) / static_cast<double>(state.iterations());
    state.counters["bonus_share"] =
        static_cast<double>(phaseFrames[1]) / static_cast<double>(state.iterations());
    // Each phase's frames over its share of the benchmark's own time.
    const double total = phaseSeconds[0] + phaseSeconds[1];
    for (int phase = 0; phase < 2; ++phase) {
        const double share = total > 0 ? phaseSeconds[phase] / total : 0;
        state.counters[phase ? "frames/s_bonus" : "frames/s_moves"] =
            benchmark::Counter(share > 0 ? static_cast<double>(phaseFrames[phase]) / share : 0,
                               benchmark::Counter::kIsRate);
    }
}
BENCHMARK(BM_MovingBoardFrame)->ArgName("counted")->Arg(1)->Arg(0);

void BM_TypicalPlayout(benchmark::State& state) {
    ScenePlayoutDriver& d = bench::driver();
    std::uint32_t seed = 100;
    long frames = 0, wins = 0;
    bench::WithoutDrawing noDraw(state.range(0) == 0);
    for (auto _ : state) {
        PlayoutResult r;
        std::string error;
        if (!playOut(d, bench::kTypicalLevel, seed++, AutoplayPolicy::Mixed, &r, &error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        frames += r.frames;
        wins += r.won;
    }
    state.counters["playouts/s"] =
        benchmark::Counter(state.iterations(), benchmark::Counter::kIsRate);
    state.counters["frames/playout"] =
        static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["win_rate"] =
        static_cast<double>(wins) / static_cast<double>(state.iterations());
    state.counters["peak_rss_MB"] = bench::peakResidentMegabytes();
}
BENCHMARK(BM_TypicalPlayout)
    ->ArgName("counted")
    ->Arg(1)
    ->Arg(0)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

}  // namespace
