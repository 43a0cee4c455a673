// The match engine's costs on a full 9 × 11 board of five colours: the board-wide match
// search and the swap ranking (time per call), and a headless turn with a long cascade
// (a hypercube swapped with a hypercube clears the board and the refill cascades), run
// through the Director at a fixed 1/60 s step and reported in frames per second.
#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <sstream>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/platform/Log.h"
#include "engine/render/NullRenderer.h"
#include "game/board/Board.h"
#include "game/board/SpawnManager.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/match/MatchScratch.h"

namespace {

constexpr float kFrame = 1.0f / 60.0f;

// A 9 × 11 level of random gems, with two hypercubes side by side in the middle row.
Level* makeLevel() {
    std::ostringstream json;
    json << "{\"Height\":9,\"Width\":11,\"cells\":[";
    for (int i = 0; i < 9; ++i) {
        json << (i ? ",[" : "[");
        for (int j = 0; j < 11; ++j) {
            const bool cube = i == 4 && (j == 5 || j == 6);
            json << (j ? "," : "") << (cube ? 50000 : 0);
        }
        json << "]";
    }
    json << "],\"map\":[";
    for (int i = 0; i < 9; ++i) {
        json << (i ? ",[" : "[");
        for (int j = 0; j < 11; ++j)
            json << (j ? ",0" : "0");
        json << "]";
    }
    json << "],\"blocks\":[],\"movecount\":99,\"targets\":[{\"target\":8,\"count\":9999},"
            "{\"target\":0,\"count\":0}],\"scores\":[1000,2000,3000],\"color\":31,"
            "\"generateButterflies\":false}";
    rapidjson::Document doc;
    doc.Parse(json.str().c_str());
    auto* level = new Level();
    level->init(1, doc);
    return level;
}

struct Stage {
    engine::NullRenderer renderer;
    Level* level = nullptr;
    Board* board = nullptr;

    explicit Stage(long seed) {
        engine::setLogStderrLevel(engine::LogLevel::Error);
        pro::Math::setSeed(seed);
        engine::Director* director = engine::Director::getInstance();
        director->setRenderer(&renderer);
        engine::Scene* scene = engine::Scene::create();
        director->runWithScene(scene);
        level = makeLevel();
        board = Board::create();
        board->initWithLevel(level, nullptr);
        board->setPosition(360.0f, 640.0f);
        scene->addChild(board);
    }
    ~Stage() {
        engine::Director::destroyInstance();
        SpawnManager::destroyInstance();
        engine::AutoreleasePool::getInstance().clear();
        delete level;
    }
    // Steps until the board waits for the player; returns the frames it took.
    int settle(int maxFrames = 20000) {
        int frames = 0;
        while (frames < maxFrames && !(board->turn.state == TurnState::AwaitingSwap &&
                                       board->turn.idle && board->busyCount == 0)) {
            engine::Director::getInstance()->step(kFrame);
            ++frames;
        }
        return frames;
    }
};

void BM_MatchSearch(benchmark::State& state) {
    Stage stage(7);
    stage.settle();
    int values[kScratchSize], order[kScratchSize];
    for (auto _ : state) {
        benchmark::DoNotOptimize(stage.board->getExplosionPossibilities(values, order));
    }
}
BENCHMARK(BM_MatchSearch)->Unit(benchmark::kMicrosecond);

// The whole search of the explode phase, on a settled board (nothing to queue).
void BM_MatchSearchAndClaim(benchmark::State& state) {
    Stage stage(7);
    stage.settle();
    for (auto _ : state) {
        stage.board->queueMatchGroups();
        stage.board->pendingLists.deleteAll();
    }
}
BENCHMARK(BM_MatchSearchAndClaim)->Unit(benchmark::kMicrosecond);

void BM_SwapRanking(benchmark::State& state) {
    Stage stage(7);
    stage.settle();
    int values[kScratchSize], order[kScratchSize];
    for (auto _ : state) {
        benchmark::DoNotOptimize(stage.board->getSwapPossibilities(values, order));
    }
}
BENCHMARK(BM_SwapRanking)->Unit(benchmark::kMicrosecond);

// One turn: the two hypercubes swapped, then frames until the board waits again.
void BM_CascadeTurnHeadless(benchmark::State& state) {
    long seed = 1;
    double frames = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        auto* stage = new Stage(seed++);
        stage->settle();
        Board* b = stage->board;
        b->canSwapCandies({4, 5}, Direction::Right, nullptr, true, true, nullptr, nullptr);
        b->swapCandiesInternal(b->getCandy(4, 5), b->getCandy(4, 6));
        b->turn.idle = false;
        b->turn.state = TurnState::Explode;
        b->turn.idlePasses = 0;
        state.ResumeTiming();
        frames += stage->settle();
        state.PauseTiming();
        delete stage;
        state.ResumeTiming();
    }
    state.counters["frames"] = benchmark::Counter(frames, benchmark::Counter::kAvgIterations);
    state.counters["frames/s"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_CascadeTurnHeadless)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace
