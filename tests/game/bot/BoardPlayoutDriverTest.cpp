// The board driver on the real level pack: whole playouts, repeatability, the touch path.
#include <gtest/gtest.h>

#include "engine/platform/FileUtils.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/bot/Autoplay.h"
#include "game/bot/AutoplayPool.h"
#include "game/bot/BoardPlayoutDriver.h"

namespace {

class BoardPlayoutDriverTest : public ::testing::Test {
protected:
    // The path is set before a test body runs, because startLevel needs the level pack from the
    // source tree.
    void SetUp() override {
        engine::FileUtils::getInstance()->setSearchPaths(
            {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    }
    // Steps until the board takes input; false when it did not within maxFrames.
    bool waitForInput(int maxFrames = 3000) {
        // Readiness is tested before each step, so a board that is ready already is not moved on
        // by a frame.
        for (int k = 0; k < maxFrames && !driver.isReadyForInput(); ++k)
            driver.stepFrame();
        return driver.isReadyForInput();
    }
    // GoogleTest builds a new fixture for each test, so no test gets a driver that has already
    // played.
    BoardPlayoutDriver driver;
};

}  // namespace

TEST_F(BoardPlayoutDriverTest, APlayoutOfAPackLevelEnds) {
    PlayoutResult r;
    std::string error;
    ASSERT_TRUE(playOut(driver, 1, 77, AutoplayPolicy::Mixed, &r, &error)) << error;
    EXPECT_FALSE(r.stalled) << "level 1 did not end within an hour of game time";
    EXPECT_GT(r.score, 0);
    EXPECT_GT(r.frames, 60);
    // Stars and victory must agree: a win has at least one star and a loss has none.
    EXPECT_EQ(r.won, r.stars > 0);
    if (!r.won) {
        EXPECT_EQ(r.movesLeft, 0) << "a lost playout ends only when the moves are spent";
    }
}

TEST_F(BoardPlayoutDriverTest, ASwapQueuedBeforeAFrameChangesTheBoardInThatFrame) {
    std::string error;
    ASSERT_TRUE(driver.startLevel(2, 5, &error)) << error;
    ASSERT_TRUE(waitForInput()) << "the board never took input";
    std::vector<SwapCandidate> swaps;
    driver.candidateSwaps(swaps);
    ASSERT_FALSE(swaps.empty());
    // Copied, not referenced, so that it stays valid whatever happens to the list later.
    const SwapCandidate best = swaps.front();
    ASSERT_GT(best.judgement, 0) << "the ranked list must start with a real move";
    for (size_t i = 1; i < swaps.size(); ++i)
        ASSERT_LE(swaps[i].judgement, swaps[i - 1].judgement) << "the swaps are not ranked";
    Board* board = driver.board();
    // The piece and the move count are noted before the swap, as the checks below compare against
    // them. The pointer is only compared and never followed, so it does not matter if the piece is
    // gone by then.
    CandySprite* moving = board->getCandy(best.cell.row, best.cell.col);
    const int moves = driver.movesLeft();
    driver.performSwap(best);
    // performSwap only queues the touch; this one frame has to take it in. If input were handled
    // after the board's update, the two checks below would fail.
    driver.stepFrame();
    EXPECT_FALSE(driver.isReadyForInput()) << "the swap was not taken in the frame it arrived";
    EXPECT_NE(board->getCandy(best.cell.row, best.cell.col), moving)
        << "the piece should have left its cell in the model at once";
    ASSERT_TRUE(waitForInput()) << "the board did not come back to the player";
    // The count is read after the board has settled. One swap costs one move, however many matches
    // follow from it.
    EXPECT_EQ(driver.movesLeft(), moves - 1);
}

TEST_F(BoardPlayoutDriverTest, ALevelOutsideThePackIsRefusedWithItsReason) {
    std::string error;
    EXPECT_FALSE(driver.startLevel(9999, 1, &error));
    EXPECT_NE(error.find("not in the level pack"), std::string::npos) << error;
    // A refused level counts as over, so a loop that plays until the level ends stops at once.
    EXPECT_TRUE(driver.isLevelOver());
}

// The game keeps some state for the whole process (bonus time's phase flag, the pools), so
// playouts repeat only from the same process state: the pool plays each in a fresh copy.
TEST(BoardPlayoutPool, RealPlayoutsRepeatWhateverTheNumberOfJobs) {
    engine::FileUtils::getInstance()->setSearchPaths(
        {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    AutoplayOptions options;
    options.firstLevel = 1;
    options.lastLevel = 2;
    options.runs = 3;
    options.seed = 9;
    auto factory = [] { return std::make_unique<BoardPlayoutDriver>(); };
    // The same options object is used twice with only the jobs changed, so seed, levels and runs
    // cannot drift apart. Four jobs for two levels force the runs of a level to be split between
    // workers.
    options.jobs = 1;
    AutoplayOutcome one = runAutoplay(options, factory);
    options.jobs = 4;
    AutoplayOutcome four = runAutoplay(options, factory);
    ASSERT_EQ(one.levels.size(), 2u);
    for (size_t i = 0; i < 2; ++i) {
        const LevelStats &a = one.levels[i], &b = four.levels[i];
        ASSERT_TRUE(a.error.empty()) << a.error;
        EXPECT_EQ(a.runs, 3);
        // The total of frames is the most sensitive of these values: a single cascade that differs
        // would change it even if the win stayed the same.
        EXPECT_EQ(a.framesTotal, b.framesTotal) << "level " << a.level;
        EXPECT_EQ(a.scoreMean, b.scoreMean) << "level " << a.level;
        EXPECT_EQ(a.wins, b.wins) << "level " << a.level;
        EXPECT_EQ(a.movesLeftMean, b.movesLeftMean) << "level " << a.level;
    }
}
