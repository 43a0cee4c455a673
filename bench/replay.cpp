// bench_replay: one fixed, seeded playout, for instruction counts and peak memory.
//
//   bench_replay [--level N] [--seed S] [--policy best|random|mixed]
//
// Plays the level once in the headless in-level screen (best-ranked swaps of seed 1 on the typical
// level by default) and prints its frames, score, the draw calls of its frames and the
// peak resident memory of the process. bench/callgrind-replay runs it under callgrind,
// counting only gemlore_replay_playout (the playout, its level start included; not the
// loading of assets), so instructions per frame can be compared across machines.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "BenchBoard.h"
#include "engine/render/NullRenderer.h"
#include "game/bot/Autoplay.h"

namespace {

struct ReplayFigures {
    PlayoutResult result;
    long drawCalls = 0;
    int maxDrawCalls = 0;
    unsigned long drawCallDigest = 0;  // of the frame-by-frame sequence, to compare builds
    int swaps = 0;
    bool ok = false;
};

}  // namespace

// Not inlined and not mangled, so callgrind's --toggle-collect finds it by name.
extern "C" __attribute__((noinline)) void gemlore_replay_playout(ScenePlayoutDriver* d, int level,
                                                                 unsigned seed, int policy,
                                                                 ReplayFigures* out) {
    std::string error;
    if (!d->startLevel(level, seed, &error)) {
        std::fprintf(stderr, "bench_replay: %s\n", error.c_str());
        return;
    }
    // The bot's loop (Autoplay.cpp) with the draw calls counted frame by frame.
    std::vector<SwapCandidate> swaps;
    unsigned pick = seed;
    while (!d->isLevelOver() && d->frames() < 60L * 60 * 60) {
        if (d->movesLeft() <= 0 && d->isSettled())
            break;
        if (d->isReadyForInput()) {
            d->candidateSwaps(swaps);
            int positive = 0;
            while (positive < static_cast<int>(swaps.size()) && swaps[positive].judgement > 0)
                ++positive;
            if (positive > 0) {
                pick = pick * 1103515245u + 12345u;
                int k = policy == 0 ? 0 : static_cast<int>((pick >> 16) % positive);
                d->performSwap(swaps[k]);
                ++out->swaps;
            }
        }
        d->stepFrame();
        int calls = d->renderer()->drawCallsLastFrame();
        out->drawCalls += calls;
        out->maxDrawCalls = std::max(out->maxDrawCalls, calls);
        out->drawCallDigest = out->drawCallDigest * 1000003u + static_cast<unsigned>(calls);
    }
    out->result.won = d->isWon();
    out->result.movesLeft = d->movesLeft();
    out->result.score = d->score();
    out->result.frames = d->frames();
    out->ok = true;
}

int main(int argc, char** argv) {
    int level = bench::kTypicalLevel;
    unsigned seed = 1;
    int policy = 0;  // 0 best, 1 random
    for (int i = 1; i + 1 < argc; i += 2) {
        if (!std::strcmp(argv[i], "--level"))
            level = std::atoi(argv[i + 1]);
        else if (!std::strcmp(argv[i], "--seed"))
            seed = static_cast<unsigned>(std::strtoul(argv[i + 1], nullptr, 10));
        else if (!std::strcmp(argv[i], "--policy"))
            policy = std::strcmp(argv[i + 1], "best") ? 1 : 0;
    }
    ScenePlayoutDriver& d = bench::driver();
    ReplayFigures f;
    auto start = std::chrono::steady_clock::now();
    gemlore_replay_playout(&d, level, seed, policy, &f);
    double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    if (!f.ok)
        return 1;
    std::printf(
        "replay: level %d seed %u: %ld frames, %d swaps, score %d, %s with %d moves left, "
        "%.1f ms\n",
        level, seed, f.result.frames, f.swaps, f.result.score, f.result.won ? "won" : "lost",
        f.result.movesLeft, ms);
    std::printf(
        "replay: draw calls per frame %.1f on average, %d at most, %ld in all "
        "(in-level screen; frame by frame digest %lx)\n",
        static_cast<double>(f.drawCalls) / static_cast<double>(f.result.frames), f.maxDrawCalls,
        f.drawCalls, f.drawCallDigest);
    const double peak = bench::peakResidentMegabytes();
    std::printf("replay: peak resident memory %.1f MB\n", peak);
    std::printf("figure: seeded replay, level %d seed %u | %ld frames, %d swaps, %s | | \n", level,
                seed, f.result.frames, f.swaps, f.result.won ? "won" : "lost");
    std::printf("figure: draw calls a frame in the replay, mean (most) | %.1f (%d) | <= 40 | %s\n",
                static_cast<double>(f.drawCalls) / static_cast<double>(f.result.frames),
                f.maxDrawCalls, f.maxDrawCalls <= 40 ? "met" : "not met");
    std::printf("figure: peak resident memory, headless replay | %.1f MB | <= 256 MB | %s\n", peak,
                peak <= 256 ? "met" : "not met");
    std::fflush(stdout);
    // The engine's statics are not torn down (see BenchBoard.h); exit() still removes the
    // driver's folder.
    std::exit(0);
}
