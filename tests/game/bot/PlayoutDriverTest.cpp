// Both drivers on the real level pack (the board alone, and the in-level screen the bot
// plays on): whole playouts, the touch path, refused levels, repeatable pools.
#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include "engine/platform/FileUtils.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/bot/Autoplay.h"
#include "game/bot/AutoplayPool.h"
#include "game/bot/AutoplayReport.h"
#include "game/bot/BoardPlayoutDriver.h"
#include "game/bot/ScenePlayoutDriver.h"
#include "game/dialogs/LessonDialog.h"
#include "game/level/Level.h"
#include "game/level/LevelBuilder.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GamePlayScene.h"

namespace {

// Runs the bot's drivers on the real game code: the fixture's tests go once through
// BoardPlayoutDriver and once through ScenePlayoutDriver, chosen by a bool parameter. Tests that
// drive by hand call startLevel, step frames until the board takes input, then queue a swap that
// takes effect in the next stepFrame. The pool tests hand a driver factory to runAutoplay and
// check the outcome and its reports. The asset search path and the level manager are shared by the
// whole process, so they are set before the levels that need them start.
void useSourceAssets() {
    engine::FileUtils::getInstance()->setSearchPaths(
        {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
}

// The search path is set before the driver is built, so files read by its constructor or later are
// already looked up in the source tree.
std::unique_ptr<PlayoutDriver> makeDriver(bool scene) {
    useSourceAssets();
    if (scene)
        return std::make_unique<ScenePlayoutDriver>();
    return std::make_unique<BoardPlayoutDriver>();
}

// The parameter: true plays in the in-level screen, false on the board alone.
class PlayoutDriverTest : public ::testing::TestWithParam<bool> {
protected:
    // Members are initialised in the order of their declaration, so _driver has to stay declared
    // before the reference that is bound to its object.
    PlayoutDriverTest() : _driver(makeDriver(GetParam())), driver(*_driver) {}
    Board* board() const {
        // The unchecked casts hold because makeDriver chose the driver's type from this same
        // parameter; the two must change together.
        if (GetParam())
            return static_cast<ScenePlayoutDriver&>(driver).board();
        return static_cast<BoardPlayoutDriver&>(driver).board();
    }
    // Steps until the board takes input; false when it did not within maxFrames.
    bool waitForInput(int maxFrames = 3000) {
        for (int k = 0; k < maxFrames && !driver.isReadyForInput(); ++k)
            driver.stepFrame();
        return driver.isReadyForInput();
    }
    std::unique_ptr<PlayoutDriver> _driver;
    PlayoutDriver& driver;
};

}  // namespace

TEST_P(PlayoutDriverTest, APlayoutOfAPackLevelEnds) {
    PlayoutResult r;
    std::string error;
    ASSERT_TRUE(playOut(driver, 1, 77, AutoplayPolicy::Mixed, &r, &error)) << error;
    EXPECT_FALSE(r.stalled) << "level 1 did not end within an hour of game time";
    EXPECT_GT(r.score, 0);
    EXPECT_GT(r.frames, 60);
    // A win brings at least one star and a loss none, so the two fields must agree.
    EXPECT_EQ(r.won, r.stars > 0);
    if (!r.won) {
        EXPECT_EQ(r.movesLeft, 0) << "a lost playout ends only when the moves are spent";
    }
}

TEST_P(PlayoutDriverTest, ASwapQueuedBeforeAFrameChangesTheBoardInThatFrame) {
    std::string error;
    ASSERT_TRUE(driver.startLevel(2, 5, &error)) << error;
    ASSERT_TRUE(waitForInput()) << "the board never took input";
    std::vector<SwapCandidate> swaps;
    driver.candidateSwaps(swaps);
    ASSERT_FALSE(swaps.empty());
    const SwapCandidate best = swaps.front();
    ASSERT_GT(best.judgement, 0) << "the ranked list must start with a real move";
    for (size_t i = 1; i < swaps.size(); ++i)
        ASSERT_LE(swaps[i].judgement, swaps[i - 1].judgement) << "the swaps are not ranked";
    Board* board = this->board();
    // Kept to compare identity and not dereferenced afterwards, so it does no harm if the piece is
    // gone by then. Whether the cell then holds the neighbour or nothing, the pointer differs.
    CandySprite* moving = board->getCandy(best.cell.row, best.cell.col);
    const int moves = driver.movesLeft();
    driver.performSwap(best);
    driver.stepFrame();
    EXPECT_FALSE(driver.isReadyForInput()) << "the swap was not taken in the frame it arrived";
    EXPECT_NE(board->getCandy(best.cell.row, best.cell.col), moving)
        << "the piece should have left its cell in the model at once";
    ASSERT_TRUE(waitForInput()) << "the board did not come back to the player";
    EXPECT_EQ(driver.movesLeft(), moves - 1);
}

TEST_P(PlayoutDriverTest, ALevelOutsideThePackIsRefusedWithItsReason) {
    std::string error;
    EXPECT_FALSE(driver.startLevel(9999, 1, &error));
    EXPECT_NE(error.find("not in the level pack"), std::string::npos) << error;
    // A refused level counts as over, so a loop that steps until the level ends stops at once
    // instead of running on a level that did not start.
    EXPECT_TRUE(driver.isLevelOver());
}

INSTANTIATE_TEST_SUITE_P(BoardAndScreen, PlayoutDriverTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "InLevelScreen" : "BoardAlone";
                         });

// A playout is a function of its level and seed alone: a worker that plays run after run
// in one process reports exactly what fresh forks report, whatever the number of jobs
// (and so whichever levels a worker happened to play before).
TEST(PlayoutDriverPool, PlayoutsInALoopMatchForkedOnesForAnyNumberOfJobs) {
    // The factory below does not set the path itself, so it must be in place before the pool forks
    // its workers, which inherit it.
    useSourceAssets();
    AutoplayOptions options;
    options.firstLevel = 10;
    options.lastLevel = 21;
    options.runs = 2;
    options.seed = 9;
    auto factory = [] { return std::make_unique<ScenePlayoutDriver>(false); };
    auto report = [&](int jobs, bool fork) {
        options.jobs = jobs;
        options.forkEachPlayout = fork;
        AutoplayOutcome outcome = runAutoplay(options, factory);
        for (const LevelStats& l : outcome.levels)
            EXPECT_TRUE(l.error.empty()) << "level " << l.level << ": " << l.error;
        // The measured speed differs from run to run, so an empty SimulationSpeed takes its place;
        // otherwise the JSON texts could not be compared as whole strings.
        return formatReportJson(outcome.levels, SimulationSpeed{});
    };
    const std::string forked = report(2, true);
    EXPECT_EQ(report(1, false), forked) << "one worker played every level in turn";
    EXPECT_EQ(report(5, false), forked);
}

TEST(ScenePlayoutDriver, OutOfMovesTheFailureSequenceComesAndTheBotQuits) {
    useSourceAssets();
    ScenePlayoutDriver driver;
    std::string error;
    ASSERT_TRUE(driver.startLevel(1, 3, &error)) << error;
    // One move, then out of moves.
    GamePlayScene::_instance->getBoard()->takeMoves(
        GamePlayScene::_instance->getLevel()->remainMove - 1);
    bool quit = false;
    std::vector<SwapCandidate> swaps;
    // The frame bound ends the test if the failure sequence does not come. A level that ended by
    // itself would also leave the loop, but with quit still false, which fails the check below.
    while (!driver.isLevelOver() && driver.frames() < 3000) {
        // Having no moves is not enough: while the last swap is still playing out, the loop keeps
        // stepping until the board is at rest.
        if (driver.movesLeft() <= 0 && driver.isSettled()) {
            EXPECT_TRUE(GamePlayScene::_instance->getBoard()->play.paused)
                << "the failure sequence holds play";
            driver.quitLevel();
            quit = true;
            break;
        }
        if (driver.isReadyForInput()) {
            driver.candidateSwaps(swaps);
            ASSERT_FALSE(swaps.empty());
            driver.performSwap(swaps.front());
        }
        driver.stepFrame();
    }
    EXPECT_TRUE(quit) << "the bot never saw the level out of moves and at rest";
    EXPECT_TRUE(driver.isLevelOver());
    EXPECT_FALSE(driver.isWon());
    EXPECT_EQ(driver.stars(), 0);
    EXPECT_EQ(driver.movesLeft(), 0);
}

TEST(ScenePlayoutDriver, TheTutorialLevelsArePlayedWithoutWaitingForTheirTutorial) {
    useSourceAssets();
    ScenePlayoutDriver driver;
    std::vector<int> levels = {115, 374};
    for (const Lesson& lesson : allLessons())
        levels.push_back(lesson.level);
    // One driver serves the whole list, and the levels are left as soon as they take input.
    // startLevel must therefore also work while another level is still in progress.
    for (int level : levels) {
        std::string error;
        ASSERT_TRUE(driver.startLevel(level, 9, &error)) << error;
        int k = 0;
        while (!driver.isReadyForInput() && k++ < 600)
            driver.stepFrame();
        EXPECT_TRUE(driver.isReadyForInput()) << "level " << level << " waits for its tutorial";
    }
}

TEST(AutoplayLevelNotes, RefusedAndClampedLevelsAreNamedWithTheirReasonInTheReport) {
    LevelBuilder clean, clamped, refused;
    clamped.movecount = -3;
    refused.color = 0b1;
    const std::string pack = LevelBuilder::pack({clean.json(), clamped.json(), refused.json()});
    AutoplayOptions options;
    options.firstLevel = 1;
    options.lastLevel = 3;
    options.runs = 2;
    // Runs in the worker process, so the pack is loaded into the level manager that the worker's
    // driver will use. Loading it after makeDriver makes these three levels the current ones,
    // numbered from 1.
    AutoplayOutcome out = runAutoplay(options, [&pack] {
        std::unique_ptr<PlayoutDriver> driver = makeDriver(false);
        pro::LevelManager::getInstance()->loadFromText(pack, "levels.txt");
        return driver;
    });
    ASSERT_EQ(out.levels.size(), 3u);
    EXPECT_TRUE(out.levels[0].error.empty() && out.levels[0].warnings.empty());
    // One warning although the level is played twice: it belongs to the level, not to the playout.
    // The size is asserted because the next check indexes the list.
    ASSERT_EQ(out.levels[1].warnings.size(), 1u) << out.levels[1].error;
    EXPECT_NE(out.levels[1].warnings[0].find("level 2: \"movecount\" -3 is outside"),
              std::string::npos)
        << out.levels[1].warnings[0];
    EXPECT_EQ(out.levels[1].runs, 2) << "a clamped level is still played";
    EXPECT_NE(out.levels[2].error.find("level 3 cannot be read from the level pack"),
              std::string::npos);
    EXPECT_NE(out.levels[2].error.find("\"color\" enables 1 colour(s)"), std::string::npos)
        << out.levels[2].error;

    rapidjson::Document d;
    d.Parse(formatReportJson(out.levels, out.speed).c_str());
    ASSERT_FALSE(d.HasParseError());
    EXPECT_FALSE(d["levels"][0].HasMember("warnings"));
    ASSERT_TRUE(d["levels"][1]["warnings"].IsArray());
    // The warning contains quotation marks around the field name, so equality after parsing also
    // shows that the JSON writer escapes them properly.
    EXPECT_EQ(d["levels"][1]["warnings"][0].GetString(), out.levels[1].warnings[0]);
    EXPECT_EQ(d["levels"][2]["error"].GetString(), out.levels[2].error);
    const std::string table = formatReportTable(out.levels, out.speed);
    EXPECT_NE(table.find("warning: " + out.levels[1].warnings[0] + "\n"), std::string::npos)
        << table;
    EXPECT_NE(table.find("3  error: " + out.levels[2].error + "\n"), std::string::npos) << table;
}
