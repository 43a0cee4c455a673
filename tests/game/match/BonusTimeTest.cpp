// Bonus time after a win.
#include <gtest/gtest.h>

#include "game/board/CandySprite.h"
#include "game/match/CandyList.h"
#include "game/match/MatchHelpers.h"
#include "support/RecordingScene.h"

using namespace match_test;

namespace {

// Green target of three, met by moving the green at (1, 1) up into row 0.
BoardFixture* winningBoard(int moves) {
    // Art is left out, and the number of moves is the one thing the tests vary.
    BoardOptions options = BoardOptions().withTarget(2, 3).withoutArt();
    options.moveCount = moves;
    // The caller owns the fixture; the tests put it into a unique_ptr at once.
    return new BoardFixture(
        withMove(latin(4, 4, {{0, 0, "G"}, {0, 1, "Y"}, {0, 2, "G"}, {1, 1, "G"}}), 4), options);
}

}  // namespace

TEST(BonusTime, NoMovesLeftMeansNone) {
    std::unique_ptr<BoardFixture> f(winningBoard(1));
    ASSERT_TRUE(settle(*f));
    // Sets up by hand the state after a win on the last move, so that startBonusTime() is tested
    // alone.
    f->level().remainMove = 0;
    f->board().play.ended = true;
    f->board().startBonusTime();
    EXPECT_FALSE(f->board().play.bonusTime) << "the level simply ends";
}

TEST(BonusTime, EachMoveLeftBecomesAFlameGemUntilNoneIsLeft) {
    std::unique_ptr<BoardFixture> f(winningBoard(4));
    ASSERT_TRUE(settle(*f));
    drag(*f, 1, 1, Direction::Up);
    // The step limit turns a win that never comes into a failed check instead of an endless loop.
    for (int k = 0; k < 600 && !f->board().play.bonusTime; ++k)
        f->step();
    ASSERT_TRUE(f->board().play.bonusTime) << "a win with three moves left starts bonus time";
    EXPECT_EQ(f->level().colorCount, 7) << "new pieces come in every colour";
    const int scoreAtWin = f->level().score;
    // The win is tested before the winning move is counted, so all four moves are left.
    const int movesAtWin = f->level().remainMove;
    EXPECT_EQ(movesAtWin, 4);
    int flamesSeen = 0;
    for (int k = 0; k < 6000 && f->board().play.bonusTime; ++k) {
        f->step();
        // The flame gems go off again before bonus time ends, so the count has to be sampled after
        // every step. A highest count of four means that all four stood on the board together.
        flamesSeen = std::max(flamesSeen, countType(*f, CandyType::FlameGem));
    }
    EXPECT_FALSE(f->board().play.bonusTime) << "bonus time ended";
    EXPECT_EQ(flamesSeen, movesAtWin) << "one flame gem per move left";
    EXPECT_EQ(f->level().remainMove, 0);
    EXPECT_GT(f->level().score, scoreAtWin);
    // Five is the size of the level's own set, against the seven used during bonus time.
    EXPECT_EQ(f->level().colorCount, 5) << "the level's colours are back";
}

TEST(BonusTime, FiveSpecialsGoOffPerStepAQuarterSecondApart) {
    BoardFixture f({"Mf G Bf Y Mf", "G Bf Y Mf G", "Y M Bf M Y"}, quietBoard());
    Board& b = f.board();
    b.play.ended = true;
    // Puts the board straight into the won state, so no match has to be played and the six flame
    // gems stay untouched.
    b.turn.state = TurnState::Won;
    b.stepBonusTime(0.8f);  // enough after either kind of step
    ASSERT_EQ(b.pendingLists.count, 5) << "six specials: five in this step";
    for (int i = 0; i < 5; ++i) {
        // The delays run 0, 0.25, 0.5, 0.75 and 1 second, so the specials go off one after another
        // although one step queued them all.
        EXPECT_FLOAT_EQ(b.pendingLists.items[i]->delay, 0.25f * i);
        EXPECT_EQ(b.pendingLists.items[i]->reason, ExplosionReason::Special);
    }
    EXPECT_EQ(b.turn.state, TurnState::Explode);
    // The queued lists are never exploded here, so the test deletes them itself.
    b.pendingLists.deleteAll();
}

TEST(BonusTime, MovesLeftButNoGemToConvertStillEnds) {
    // Neither a gem nor a special piece is on this board, so a step finds nothing to convert and
    // nothing to set off.
    BoardFixture f({"K1 K1", "K1 K1"}, quietBoard());
    Board& b = f.board();
    b.play.ended = true;
    b.turn.state = TurnState::Won;
    b.startBonusTime();
    // Moves are left, so bonus time does start; it is the step that finds out there is no work.
    ASSERT_TRUE(b.play.bonusTime);
    b.stepBonusTime(0.8f);
    EXPECT_FALSE(b.play.bonusTime) << "nothing can spend the moves: bonus time is over";
}
