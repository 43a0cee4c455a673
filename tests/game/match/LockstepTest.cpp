// The drawn board and the rules' play it owns (Board::rulesGame) run the same level side by
// side: every frame they must agree on the turn, and whenever both wait for the player, on
// every piece of the board. The level's score, targets and moves are the rules' alone, so
// this is what keeps what a player sees of the pieces true to what the rules counted.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MatchHelpers.h"
#include "engine/platform/FileUtils.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/bot/BoardPlayoutDriver.h"
#include "game/bot/ScenePlayoutDriver.h"
#include "game/level/Level.h"

namespace {

using match_test::disagreement;

struct Case {
    int level;
    std::uint32_t seed;
};

// Plays `c` to its end taking the n-th best swap each turn (n cycling), checking every frame.
void playInLockstep(PlayoutDriver& driver, Board* (*boardOf)(PlayoutDriver&), const Case& c) {
    std::string error;
    ASSERT_TRUE(driver.startLevel(c.level, c.seed, &error)) << error;
    std::vector<SwapCandidate> swaps;
    int turn = 0;
    for (long frame = 0; frame < 60L * 60 * 20 && !driver.isLevelOver(); ++frame) {
        driver.stepFrame();
        Board* board = boardOf(driver);
        if (!board)
            break;  // the screen went once the level ended
        const std::string why = disagreement(*board);
        ASSERT_EQ(why, "") << "level " << c.level << " seed " << c.seed << " frame " << frame;
        if (!driver.isReadyForInput())
            continue;
        driver.candidateSwaps(swaps);
        if (swaps.empty())
            continue;
        driver.performSwap(swaps[static_cast<size_t>(turn++ % 3) % swaps.size()]);
    }
}

Board* sceneBoard(PlayoutDriver& d) {
    return static_cast<ScenePlayoutDriver&>(d).board();
}
Board* bareBoard(PlayoutDriver& d) {
    return static_cast<BoardPlayoutDriver&>(d).board();
}

// Levels with belts, blocks, butterflies, blackholes, gold and rocks among them.
const Case kCases[] = {{1, 3}, {10, 7}, {84, 1}, {200, 2}, {374, 5}, {450, 4}};

void useSourceAssets() {
    engine::FileUtils::getInstance()->setSearchPaths(
        {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
}

}  // namespace

TEST(Lockstep, TheScreenAndItsRulesPlayAgreeFrameByFrame) {
    useSourceAssets();
    ScenePlayoutDriver driver;
    for (const Case& c : kCases)
        playInLockstep(driver, sceneBoard, c);
}

TEST(Lockstep, ABoardWithoutAScreenAgreesWithItsRulesPlay) {
    useSourceAssets();
    BoardPlayoutDriver driver;
    for (const Case& c : kCases)
        playInLockstep(driver, bareBoard, c);
}

TEST(Lockstep, ALevelMarkedWonThroughTheLevelIsWonForTheRulesToo) {
    using namespace match_test;
    BoardOptions options = quietBoard();
    BoardFixture f(withMove(latin(4, 4, {{0, 0, "G"}, {0, 1, "Y"}, {0, 2, "G"}, {1, 1, "G"}}), 4),
                   options);
    ASSERT_TRUE(settle(f));
    f.level().forceSuccess = true;
    drag(f, 1, 1, Direction::Up);
    for (int k = 0; k < 600 && !f.board().hasEnded(); ++k) {
        f.step();
        ASSERT_EQ(disagreement(f.board()), "") << "frame " << k;
    }
    EXPECT_TRUE(f.board().hasEnded());
    EXPECT_TRUE(f.board().rulesGame().playState().ended);
}
