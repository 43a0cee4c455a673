// The turn cycle: the opening settle, counting turns, the end test and its order, the
// butterflies' climb and spawning, and the world step.
#include <gtest/gtest.h>

#include "engine/platform/Log.h"
#include "game/board/Block.h"
#include "game/board/CandySprites.h"
#include "game/board/Cell.h"
#include "game/match/CandyList.h"
#include "game/match/MatchHelpers.h"
#include "support/RecordingScene.h"

using namespace match_test;

// Small drawn boards are taken through the turn cycle to check when turns and moves are counted,
// which ending wins, and what butterflies, blackholes and belts do between turns. A test either
// drags a real swap or calls one stage of the cycle directly, setting the turn fields by hand
// where no swap has been played. Frames are then stepped until the board settles or the recording
// scene counts a failure. Quiet boards get no refills, so the number of pieces that started to die
// can be checked exactly.
TEST(TurnCycle, OpeningMatchesResolveWithoutCountingATurn) {
    // The latin picture already has G at (0, 3), so row 0 opens as G G G G; the count below
    // expects three claimed pieces from that line.
    BoardFixture f(latin(4, 4, {{0, 0, "G"}, {0, 1, "G"}, {0, 2, "G"}}), quietBoard());
    const int moves = f.level().remainMove;
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(started(f.level()), 3) << "the ready-made line explodes before the player moves";
    EXPECT_EQ(f.level().remainMove, moves) << "the opening settle is not a turn";
    EXPECT_EQ(f.board().turn.count, 0);
    EXPECT_TRUE(f.board().turn.firstDone);
    EXPECT_FALSE(f.board().turn.skipFirstWorldStep) << "the first world step was skipped";
}

TEST(TurnCycle, ASwapCostsAMoveAndFiveLeftIsAnnounced) {
    BoardOptions options = quietBoard();
    // Six moves, so one paid swap lands exactly on five, the count that is announced.
    options.moveCount = 6;
    BoardFixture f(latin(4, 4, {{0, 0, "G"}, {0, 1, "Y"}, {0, 2, "G"}, {1, 1, "G"}}), options);
    RecordingScene scene;
    scene.attach(f.board());
    ASSERT_TRUE(settle(f));
    drag(f, 1, 1, Direction::Up);
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.level().remainMove, 5);
    EXPECT_EQ(f.board().turn.count, 1);
    EXPECT_EQ(scene.fiveLeft, 1);
    EXPECT_EQ(f.board().turn.cascade, 0);
    // The scene is declared after the fixture and destroyed before it, so the board must not keep
    // the pointer.
    f.board().scene = nullptr;
}

TEST(TurnCycle, FlameAreaHoldsTheDropUntilItExplodes) {
    BoardFixture f(withMove(latin(4, 4, {}), 4), quietBoard());
    ASSERT_TRUE(settle(f));
    Board& b = f.board();
    b.explodeCandyByFunction(f.at(1, 1), ExplosionReason::Special, ConvertTo::Flame, nullptr, 0);
    ASSERT_EQ(f.at(1, 1)->kind.type, CandyType::FlameGem);
    // No turn passes between the two explosions, so the mark of a fresh conversion is cleared by
    // hand; the next call then meets an ordinary flame gem.
    f.at(1, 1)->isNewlyConverted = false;
    b.explodeCandyByFunction(f.at(1, 1), ExplosionReason::Special, ConvertTo::None, nullptr, 0);
    // The explosions were called directly while the board was waiting for a swap. Putting the
    // cycle into Explode and out of idle makes the coming frames work through the queued area.
    b.turn.state = TurnState::Explode;
    b.turn.idle = false;
    b.turn.idlePasses = 0;
    f.step(5);  // 0.083 s
    EXPECT_EQ(b.pendingLists.count, 1) << "the area still waits";
    EXPECT_EQ(b.turn.state, TurnState::Explode) << "no drop while a group is queued";
    // Seven frames in all, about 0.117 s, which is past the 0.1 s wait; the five before made only
    // 0.083 s.
    f.step(2);
    EXPECT_EQ(b.pendingLists.count, 0) << "the area exploded after 0.1 s";
}

TEST(TurnCycle, WinIsTestedBeforeAButterflyEscapeLoses) {
    // The butterfly stands in the top row: it escapes on the next accepted swap.
    for (bool completes : {true, false}) {
        BoardOptions options = BoardOptions().withColors(0).withoutArt();
        // The swap kills three G, which is colour 2. As the target that is enough to win; with
        // colour 3 as the target nothing is collected and only the escape decides.
        options.withTarget(completes ? 2 : 3, 3);
        BoardFixture f(
            latin(4, 4, {{0, 3, "Bb"}, {3, 0, "G"}, {3, 1, "Y"}, {3, 2, "G"}, {2, 1, "G"}}),
            options);
        RecordingScene scene;
        scene.attach(f.board());
        ASSERT_TRUE(settle(f));
        drag(f, 2, 1, Direction::Down);
        // The failure is marked by the swap itself, before the match has been counted, so in the
        // winning pass both outcomes are open at once.
        ASSERT_TRUE(f.level().isFailed) << "the butterfly escaped";
        // A loss goes to the scene and leaves play.ended false, so the loop watches for both
        // endings and gives up after 600 frames, ten seconds.
        for (int k = 0; k < 600 && !f.board().play.ended && scene.failures == 0; ++k)
            f.step();
        if (completes) {
            EXPECT_TRUE(f.board().play.ended) << "the win counts although a butterfly escaped";
            EXPECT_EQ(scene.failures, 0);
            EXPECT_EQ(f.board().turn.state, TurnState::Won);
        } else {
            EXPECT_EQ(scene.failures, 1) << "the escape loses the level";
            EXPECT_FALSE(f.board().play.ended);
        }
        f.board().scene = nullptr;
    }
}

TEST(TurnCycle, LastMoveLosesOnlyOnceTheCascadeSettles) {
    BoardOptions options = quietBoard();
    options.moveCount = 1;
    BoardFixture f(withMove(latin(4, 4, {{0, 0, "G"}, {0, 1, "Y"}, {0, 2, "G"}, {1, 1, "G"}}), 4),
                   options);
    RecordingScene scene;
    scene.attach(f.board());
    ASSERT_TRUE(settle(f));
    drag(f, 1, 1, Direction::Up);
    for (int k = 0; k < 600 && scene.failures == 0; ++k) {
        f.step();
        // Checks the frames between the move count reaching zero and the reported loss: no group
        // may still be queued there.
        if (f.level().remainMove == 0 && scene.failures == 0) {
            EXPECT_EQ(f.board().pendingLists.count, 0) << "the move is counted only at a settle";
        }
    }
    EXPECT_EQ(scene.failures, 1);
    EXPECT_EQ(started(f.level()), 3) << "the last move's match still exploded";

    // The player buys five more moves: play goes on with all five, the lost turn is not
    // counted a second time.
    f.board().addMoves(5);
    // Clears the failure and the pause by hand so the same board can go on. The failure count
    // staying at 1 then shows that resuming did not lose again.
    f.level().isFailed = false;
    f.board().play.paused = false;
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.level().remainMove, 5) << "five moves bought are five moves to play";
    EXPECT_EQ(scene.failures, 1);
    f.board().scene = nullptr;
}

TEST(TurnCycle, ButterflyClimbsPastThePieceAbove) {
    BoardFixture f(withMove(latin(4, 4, {{2, 3, "Bb"}}), 4), quietBoard());
    ASSERT_TRUE(settle(f));
    CandySprite* butterfly = f.at(2, 3);
    CandySprite* above = f.at(1, 3);
    // Calls the climb directly instead of spending a swap. The grid changes within the call while
    // the sprites still travel, so the cells are checked at once and the position only after 0.25
    // s.
    EXPECT_TRUE(f.board().onBeforeExplode());
    EXPECT_EQ(f.at(1, 3), butterfly);
    EXPECT_EQ(f.at(2, 3), above);
    EXPECT_EQ(f.board().busyCount, 2) << "both moves hold the cycle";
    f.stepSeconds(0.25f);
    EXPECT_EQ(f.board().busyCount, 0);
    EXPECT_EQ(butterfly->getPosition(), f.board().getCellPos({1, 3}));
    EXPECT_FALSE(f.level().isFailed);
}

TEST(TurnCycle, ButterfliesSpawnOnTheBottomRowEachTurn) {
    BoardOptions options = quietBoard();
    options.withButterflies();
    BoardFixture f(withMove(latin(4, 4, {}), 4), options);
    ASSERT_TRUE(settle(f));
    f.board().onNewTurn();
    // A fractional rate is rounded up to whole butterflies.
    const int n = static_cast<int>(std::ceil(f.level().butterflyRate));
    EXPECT_EQ(countType(f, CandyType::Butterfly), n);
    // withMove makes the board five rows deep. With n butterflies in all and none in rows 0 to 3,
    // they must all stand on row 4.
    for (int j = 0; j < 4; ++j) {
        for (int i = 0; i < 4; ++i) {
            EXPECT_NE(f.at(i, j)->kind.type, CandyType::Butterfly) << "only the bottom row";
        }
    }
}

TEST(TurnCycle, BlackholeSwallowsItsBlockWhenItsCounterRunsOut) {
    // Block 1: the blackhole and two gems; one swallowing turn, then rest.
    BoardFixture f({"@100:1 R:1 G:1 M", "B Y M G", "G B Y B", "W W O W"},
                   quietBoard().withBlock(1, 0));
    Board& b = f.board();
    ASSERT_EQ(b.blocks.count, 1);
    ASSERT_EQ(b.blocks.items[0]->type, BlockType::Blackhole);
    ASSERT_TRUE(settle(f));
    // No swap was played, so the count is still 0; it is raised by hand to let the blackhole act
    // as after a turn.
    b.turn.count = 1;
    EXPECT_TRUE(b.onBeforeTurnStart()) << "the blackhole acts";
    ASSERT_EQ(b.pendingLists.count, 1);
    EXPECT_EQ(b.pendingLists.items[0]->reason, ExplosionReason::Swallow);
    // The block has three cells, but the hole is not part of the group it swallows, which leaves R
    // and G.
    EXPECT_EQ(b.pendingLists.items[0]->candies.count, 2);
    EXPECT_TRUE(f.cell(0, 1)->isBlank);
    EXPECT_EQ(f.at(0, 1), nullptr);
    // Starts the explode stage by hand so that settling works through the swallowed group.
    b.turn.state = TurnState::Explode;
    b.turn.idle = false;
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(started(f.level()), 2);
    // One turn of rest, spent by the world step of the settle that followed: it is open again.
    auto* hole = static_cast<BlackholeCandySprite*>(f.at(0, 0));
    EXPECT_EQ(hole->counter, 1);
    EXPECT_FALSE(f.cell(0, 1)->isBlank);
}

TEST(TurnCycle, ConveyerCarriesItsPiecesOneTile) {
    // A ring of four tiles: right along the top, down, left along the bottom, up.
    BoardFixture f({"R~1 G~9 M B", "B~12 Y~10 G M", "W W O W"}, quietBoard());
    Board& b = f.board();
    ASSERT_TRUE(settle(f));
    CandySprite* r = f.at(0, 0);
    b.turn.count = 1;
    // This mark makes one world step pass without effect; it is cleared so that the call below is
    // not the skipped one.
    b.turn.skipFirstWorldStep = false;
    EXPECT_TRUE(b.onBeforeTurnStart());
    f.stepSeconds(0.5f);
    EXPECT_EQ(b.busyCount, 0);
    // Compares the sprite itself, not its colour, so a new red piece on that tile would not pass.
    EXPECT_EQ(f.at(0, 1), r) << "the top-left piece rode right";
}

TEST(TurnCycle, ABoardThatNeverSettlesIsReportedAndLost) {
    // One colour (the target wants another) matches wherever it falls: every refill clears
    // again. The pack refuses such levels; the bound keeps any other endless settle from
    // hanging the game.
    BoardFixture f({". . .", ". . .", ". . ."},
                   BoardOptions().withColors(0b1).withTarget(3, 5).withoutArt());
    RecordingScene scene;
    f.board().scene = &scene;
    // Set up before the first frame so that the report is caught whenever it comes.
    engine::LogCapture log;
    // settle would fail the test here, as this board does not come to rest. The loop waits for the
    // reported loss instead, for at most 40000 frames, about eleven minutes of board time.
    for (int k = 0; k < 40000 && scene.failures == 0; ++k)
        f.step();
    EXPECT_EQ(scene.failures, 1) << "the endless settle ends the level";
    EXPECT_TRUE(f.level().isFailed);
    EXPECT_EQ(log.count("never settles (a fault of the level)"), 1);
}
