// The editor's estimate on the rules: a drawn level saved as a file and played by
// `--autoplay`'s pool gives the estimate's playouts, run by run and in its figures.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <thread>

#include "engine/platform/FileUtils.h"
#include "engine/platform/LateAssets.h"
#include "game/board/ArtLoader.h"
#include "game/bot/AutoplayPool.h"
#include "game/bot/RulesPlayoutDriver.h"
#include "game/editor/LevelFile.h"
#include "game/editor/RulesPlayouts.h"
#include "game/level/LevelManager.h"

namespace {

void useSourceAssets() {
    engine::FileUtils::getInstance()->setSearchPaths(
        {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
}

// A pack level as a designer changes it: fewer moves and a rock in its middle. The bot
// wins it mostly, not always, and leaves targets unmet when it loses.
LevelDraft drawnLevel() {
    std::ifstream in(std::string(GEMLORE_SOURCE_DIR) + "/assets/levels.txt", std::ios::binary);
    const std::string pack(std::istreambuf_iterator<char>(in), {});
    OpenedLevel opened;
    EXPECT_FALSE(LevelFile::readText(pack, "levels.txt", 12, opened));
    LevelDraft d = opened.draft;
    d.moveCount -= 3;
    d.setPiece(4, 4, 52);  // a two-hit rock
    return d;
}

// What `gemlore --autoplay` reports for the level saved as a one-level file: each run.
std::vector<PlayoutResult> autoplayOf(const LevelDraft& draft, AutoplayPolicy policy, int runs,
                                      std::uint32_t seed) {
    AutoplayOptions options;
    options.runs = runs;
    options.seed = seed;
    options.policy = policy;
    const std::string file = draft.toFileText();
    AutoplayOutcome out = runAutoplay(options, [&file] {
        useSourceAssets();
        pro::LevelManager::getInstance()->loadFromText(file, "drawn.json");
        return std::make_unique<RulesPlayoutDriver>();
    });
    EXPECT_TRUE(out.levels[0].error.empty()) << out.levels[0].error;
    return out.playouts[0];
}

DifficultyEstimate waitForDone(DifficultyEstimator& e) {
    DifficultyEstimate last;
    for (int i = 0; i < 60000; ++i) {
        last = e.current();
        if (last.state == DifficultyEstimate::State::Done ||
            last.state == DifficultyEstimate::State::Failed)
            return last;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ADD_FAILURE() << "the estimate never ended";
    return last;
}

}  // namespace

TEST(RulesPlayouts, EveryPlayoutIsTheAutoplayRunOfTheSavedLevel) {
    useSourceAssets();
    const LevelDraft draft = drawnLevel();
    const PlayoutFunction play = rulesPlayouts(ArtLoader::rulesTimings());
    const std::atomic<bool> going{false};
    constexpr int kRuns = 16;
    constexpr std::uint32_t kSeed = 5;
    for (auto [policy, bot] : {std::pair{EstimatePolicy::Mixed, AutoplayPolicy::Mixed},
                               std::pair{EstimatePolicy::Novice, AutoplayPolicy::Novice}}) {
        const std::vector<PlayoutResult> autoplay = autoplayOf(draft, bot, kRuns, kSeed);
        ASSERT_EQ(autoplay.size(), size_t(kRuns));
        int wins = 0, losses = 0;
        for (int run = 0; run < kRuns; ++run) {
            const std::optional<EstimatePlayout> p =
                play(draft, 1, policy, playoutSeed(kSeed, 1, run), going);
            ASSERT_TRUE(p) << autoplayPolicyName(bot) << " run " << run;
            EXPECT_EQ(p->won, autoplay[run].won) << autoplayPolicyName(bot) << " run " << run;
            EXPECT_EQ(p->movesLeft, autoplay[run].movesLeft)
                << autoplayPolicyName(bot) << " run " << run;
            // A lost playout names what stayed unmet; a won one nothing.
            EXPECT_EQ(p->unmetSlots != 0, !p->won) << autoplayPolicyName(bot) << " run " << run;
            (p->won ? wins : losses) += 1;
        }
        EXPECT_GT(wins, 0) << "the level tells wins from losses";
        if (bot == AutoplayPolicy::Novice) {
            EXPECT_GT(losses, 0) << "the novice loses some";
        }
    }
}

TEST(RulesPlayouts, TheEstimateOnWorkersIsTheAutoplayReport) {
    useSourceAssets();
    const LevelDraft draft = drawnLevel();
    constexpr int kRuns = 40;
    std::unique_ptr<DifficultyEstimator> estimator = makeRulesEstimator(3);
    estimator->start(draft, 1, kRuns, 9);
    const DifficultyEstimate e = waitForDone(*estimator);
    ASSERT_EQ(e.state, DifficultyEstimate::State::Done) << e.reason;
    ASSERT_TRUE(e.hasNovice);
    const std::pair<AutoplayPolicy, const PolicyEstimate*> policies[] = {
        {AutoplayPolicy::Mixed, &e.mixed}, {AutoplayPolicy::Novice, &e.novice}};
    for (auto [policy, estimate] : policies) {
        const std::vector<PlayoutResult> runs = autoplayOf(draft, policy, kRuns, 9);
        const LevelStats report = summarizeLevel(1, runs);
        EXPECT_EQ(estimate->runs, report.runs);
        EXPECT_EQ(estimate->wins, report.wins) << autoplayPolicyName(policy);
        EXPECT_DOUBLE_EQ(estimate->winRate, report.winRate);
        EXPECT_EQ(estimate->interval, report.winRateCi);
        double left = 0;
        for (const PlayoutResult& r : runs)
            left += r.won ? r.movesLeft : 0;
        EXPECT_DOUBLE_EQ(estimate->movesLeftWhenWon, report.wins ? left / report.wins : 0);
    }
}

TEST(RulesPlayouts, APlayoutIsWonWithAnyMovesItsWinNeeds) {
    // What the search for a wanted win rate relies on: the same seed plays the same game
    // whatever the moves until they run out, so a playout is won exactly with the moves its
    // win needs or more, whichever turn the win is counted in.
    useSourceAssets();
    LevelDraft more = drawnLevel();
    more.moveCount += 8;
    const PlayoutFunction play = rulesPlayouts(ArtLoader::rulesTimings());
    const std::atomic<bool> going{false};
    int checked = 0;
    for (int run = 0; run < 10; ++run) {
        const std::uint32_t seed = playoutSeed(2, 1, run);
        const EstimatePlayout a = *play(more, 1, EstimatePolicy::Mixed, seed, going);
        if (!a.won)
            continue;
        EXPECT_GE(a.movesNeeded, 1);
        EXPECT_LE(a.movesNeeded, more.moveCount - a.movesLeft + 1) << "run " << run;
        for (int moves : {a.movesNeeded - 1, a.movesNeeded, a.movesNeeded + 1}) {
            LevelDraft d = more;
            d.moveCount = moves;
            const EstimatePlayout b = *play(d, 1, EstimatePolicy::Mixed, seed, going);
            EXPECT_EQ(b.won, moves >= a.movesNeeded) << "run " << run << ", " << moves;
            if (b.won) {
                EXPECT_EQ(b.movesNeeded, a.movesNeeded) << "run " << run << ", " << moves;
            }
        }
        ++checked;
    }
    EXPECT_GT(checked, 3);
}

TEST(RulesPlayouts, ALevelTheLoaderRefusesPlaysNothing) {
    useSourceAssets();
    LevelDraft refused = drawnLevel();
    refused.colorMask = 0b11;  // two colours
    const std::atomic<bool> going{false};
    EXPECT_FALSE(
        rulesPlayouts(ArtLoader::rulesTimings())(refused, 1, EstimatePolicy::Mixed, 1, going));
}

TEST(RulesPlayouts, TheEstimateWaitsForTheArtStillToCome) {
    // A page's second asset package holds the art whose animations the rules wait for:
    // playouts before it would not be the autoplay report.
    useSourceAssets();
    engine::LateAssets* late = engine::LateAssets::getInstance();
    late->parse("effects/not-yet-here.csb\n", "manifest");
    ASSERT_TRUE(late->hasPending());
    std::unique_ptr<DifficultyEstimator> estimator = makeRulesEstimator(0);
    estimator->start(drawnLevel(), 1, 4, 9);
    DifficultyEstimate e = estimator->current();
    EXPECT_EQ(e.state, DifficultyEstimate::State::Running) << "under way, as the panel says";
    EXPECT_EQ(e.mixed.runs, 0);
    EXPECT_EQ(e.runsWanted, 4);
    late->parse("", "manifest");  // everything is there
    for (int frame = 0; frame < 100 && e.state != DifficultyEstimate::State::Done; ++frame)
        e = estimator->current();
    EXPECT_EQ(e.state, DifficultyEstimate::State::Done) << "the estimate asked before is played";
    EXPECT_EQ(e.mixed.runs, 4);
}
