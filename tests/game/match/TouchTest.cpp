// Touch input: directions, the drag threshold, refused swaps, pockets, clouds and the
// booster selection.
#include <gtest/gtest.h>

#include "engine/platform/Clock.h"
#include "game/board/Block.h"
#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/match/MatchHelpers.h"
#include "support/RecordingScene.h"

using namespace match_test;

// Touches go into the Director's input queue, usually one per stepped frame, and the tests check
// what the board makes of them: a direction, a swap, a refusal, a lifted cloud or a booster pick.
// Boards are settled before the first touch, because a swap is only taken while the board waits
// for the player. Sprites, blocks and the move count are then compared with their state before the
// touch. The two cloud tests also set engine::Clock by hand, since the pick-up depends on how long
// the finger has rested.
TEST(BoardTouch, DirectionOfADrag) {
    // Both parts are cut to whole units before they are compared, and the longer one decides. So
    // (10, 5) goes right, while (-30.5, 30.2) becomes 30 against 30 and, as a tie, goes up.
    struct Case {
        engine::Vec2 delta;
        Direction expected;
    } cases[] = {
        {{10.0f, 5.0f}, Direction::Right}, {{-10.0f, 3.0f}, Direction::Left},
        {{5.0f, 10.0f}, Direction::Up},    {{2.0f, -9.0f}, Direction::Down},
        {{7.9f, -7.2f}, Direction::Down},  // 7 and 7 in whole units: a tie is vertical
        {{0.6f, 0.4f}, Direction::None},   // no whole unit either way
        {{-30.5f, 30.2f}, Direction::Up},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Board::getDirection(c.delta), c.expected) << c.delta.x << ", " << c.delta.y;
}

namespace {
// Red three made by moving the red at (1, 1) up.
std::vector<std::string> oneMove() {
    // Row 0 reads R Y R G and row 1 G R M B. The swap makes R R R in the top row and leaves Y at
    // (1, 1), where it matches nothing; with nothing above to fall, exactly three pieces die.
    return withMove(latin(4, 4, {{0, 0, "R"}, {0, 1, "Y"}, {0, 2, "R"}, {1, 1, "R"}}), 4);
}
}  // namespace

TEST(BoardTouch, HalfACellSwapsWithoutLiftingTheFinger) {
    BoardFixture f(oneMove(), quietBoard());
    ASSERT_TRUE(settle(f));
    Board& b = f.board();
    const int moves = f.level().remainMove;
    const engine::Vec2 at = cellOnScreen(b, 1, 1);
    input().touchBegan(at);
    f.step();
    input().touchMoved(at + engine::Vec2(0.0f, b.cellSize.height * 0.4f));
    f.step();
    EXPECT_TRUE(b.turn.idle) << "less than half a cell does nothing yet";
    input().touchMoved(at + engine::Vec2(0.0f, b.cellSize.height * 0.55f));
    f.step();
    EXPECT_FALSE(b.turn.idle) << "half a cell swaps at once";
    // The lift comes after the swap has begun and must not start a second one, which the single
    // move spent confirms.
    input().touchEnded(at + engine::Vec2(0.0f, b.cellSize.height * 0.55f));
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(started(f.level()), 3);
    EXPECT_EQ(f.level().remainMove, moves - 1);
}

TEST(BoardTouch, ReleaseWithoutMovingDoesNothing) {
    BoardFixture f(oneMove(), quietBoard());
    ASSERT_TRUE(settle(f));
    const auto before = f.pieces();
    input().tap(cellOnScreen(f.board(), 1, 1));
    f.step(30);
    EXPECT_EQ(f.pieces(), before);
    EXPECT_TRUE(f.board().turn.idle);
    EXPECT_EQ(f.board().touch.selected, nullptr);
}

TEST(BoardTouch, RefusedSwapBumpsAndSpendsNothing) {
    BoardFixture f(oneMove(), quietBoard());
    ASSERT_TRUE(settle(f));
    const auto before = f.pieces();
    const int moves = f.level().remainMove;
    // Kept as a pointer so that the position check at the end is made on this very sprite after
    // its bump.
    CandySprite* piece = f.at(2, 2);
    // Trading G at (2, 2) for Y at (2, 3) turns row 2 into B R Y G and lines up nothing in either
    // column, so the swap is refused.
    drag(f, 2, 2, Direction::Right);
    EXPECT_FALSE(f.board().turn.idle) << "input waits for the bump";
    EXPECT_EQ(f.effects().sounds.back(), "sounds/misoperation.mp3");
    f.stepSeconds(0.3f);
    EXPECT_TRUE(f.board().turn.idle);
    EXPECT_EQ(f.pieces(), before);
    EXPECT_EQ(piece->getPosition(), f.board().getCellPos({2, 2}));
    EXPECT_EQ(f.level().remainMove, moves);
}

TEST(BoardTouch, SwapIntoAnEmptyPocketIsAFreeMove) {
    BoardFixture f(withMove({"M G B R", "G B .U M", "B R M G"}, 4), quietBoard());
    ASSERT_TRUE(settle(f));
    const int moves = f.level().remainMove;
    drag(f, 1, 1, Direction::Right);
    // A move is charged when the board settles, so a count read straight after the drag would
    // prove nothing.
    ASSERT_TRUE(settle(f));
    ASSERT_NE(f.at(1, 2), nullptr);
    EXPECT_EQ(f.at(1, 2)->kind.color, CandyColor::Color3) << "the blue gem sits in the pocket";
    EXPECT_EQ(f.level().remainMove, moves) << "a pocket move costs nothing";
}

TEST(BoardTouch, CloudIsPickedUpOnlyAfterRestingASecond) {
    // Block 1 is the cloud, on (0, 0) and (0, 1). Block 2 is the parking place, two cells of the
    // same shape on row 3, so the two can trade places.
    const std::vector<std::string> picture =
        withMove({"M:1 G:1 B", "G B M", "B M G", "#:2 #:2 Y"}, 3);
    for (bool rests : {false, true}) {
        BoardFixture f(picture, quietBoard().withBlock(1, 0).withBlock(2, 0));
        ASSERT_TRUE(settle(f));
        Board& b = f.board();
        // From here the clock stands still at 1000 however many frames are stepped; only the
        // advance below counts as rest.
        engine::Clock::setNow(1000);
        const engine::Vec2 at = cellOnScreen(b, 0, 0);
        input().touchBegan(at);
        f.step();
        input().touchMoved(at + engine::Vec2(3.0f, 0.0f));
        f.step();
        EXPECT_EQ(b.touch.draggedBlock, nullptr) << "no pick-up within the first second";
        if (rests)
            engine::Clock::advance(1);
        // Both passes send this same small move and only the clock differs, 1000 against 1001, so
        // the pick-up can come from nothing but the rest.
        input().touchMoved(at + engine::Vec2(5.0f, 0.0f));
        f.step();
        if (!rests) {
            EXPECT_EQ(b.touch.draggedBlock, nullptr);
            input().touchEnded(at + engine::Vec2(5.0f, 0.0f));
            f.step();
            // Leaves the clock overridden; the resting pass sets it to 1000 again and clears it at
            // its end.
            continue;
        }
        ASSERT_EQ(b.touch.draggedBlock, b.getBlock(1)) << "the wiggle after the clock's second";
        EXPECT_EQ(b.getCell(0, 0), nullptr) << "the cloud's cells are off the grid";
        // Carried down onto the parking place (three rows, plus the cell it rose by).
        const engine::Vec2 down = at + engine::Vec2(5.0f, -4.0f * b.cellSize.height);
        // Lets the rise finish first, as the four-cell carry counts on the cloud already being one
        // cell higher.
        f.stepSeconds(0.2f);
        input().touchMoved(down);
        f.step();
        input().touchEnded(down);
        f.stepSeconds(0.3f);
        EXPECT_EQ(b.touch.draggedBlock, nullptr);
        ASSERT_TRUE(settle(f));
        EXPECT_EQ(f.level().remainMove, 20) << "a cloud drop costs no move";
        ASSERT_NE(b.getCell(3, 0), nullptr);
        EXPECT_EQ(b.getCell(3, 0)->blockNumber, 1) << "the cloud took the parking place";
        EXPECT_TRUE(b.getCell(0, 0)->isBlank) << "the parking place took the cloud's place";
        // The board is settled here, so this compares all pieces with the rules and not just the
        // turn state.
        EXPECT_EQ(disagreement(b), "") << "the rules moved the cloud too";
        engine::Clock::clearOverride();
    }
}

TEST(BoardTouch, APickedUpCloudOfTheTopRowFollowsSmallMoves) {
    BoardFixture f(withMove({"M:1 G:1 B", "G B M", "B M G", "#:2 #:2 Y"}, 3),
                   quietBoard().withBlock(1, 0).withBlock(2, 0));
    ASSERT_TRUE(settle(f));
    Board& b = f.board();
    engine::Clock::setNow(1000);
    const engine::Vec2 at = cellOnScreen(b, 0, 0);
    input().touchBegan(at);
    f.step();
    engine::Clock::advance(1);
    input().touchMoved(at + engine::Vec2(2.0f, 0.0f));
    f.step();
    ASSERT_EQ(b.touch.draggedBlock, b.getBlock(1));
    f.stepSeconds(0.2f);  // the rise
    const engine::Vec2 lifted = b.touch.draggedBlock->getPosition();
    // Both nudges start from the pick-up point, not from each other: the finger goes to (12, 0)
    // and then to (2, -8), measured from where it first touched.
    for (engine::Vec2 nudge : {engine::Vec2(10.0f, 0.0f), engine::Vec2(0.0f, -8.0f)}) {
        const engine::Vec2 before = b.touch.draggedBlock->getPosition();
        input().touchMoved(at + engine::Vec2(2.0f, 0.0f) + nudge);
        f.step();
        EXPECT_NE(b.touch.draggedBlock->getPosition(), before) << "the cloud follows the finger";
    }
    EXPECT_NE(b.touch.draggedBlock->getPosition(), lifted);
    input().touchEnded(at);
    f.stepSeconds(0.3f);
    engine::Clock::clearOverride();
}

TEST(BoardTouch, BoosterSelectionReportsExplodablePiecesOnly) {
    BoardFixture f(withMove({"@ M G", "G B M", "B M G"}, 3), quietBoard());
    RecordingScene scene;
    scene.attach(f.board());
    ASSERT_TRUE(settle(f));
    // Set only after settling, because settle does not accept a board in booster mode as ready.
    f.board().boosterMode = true;
    input().tap(cellOnScreen(f.board(), 0, 0));  // the blackhole
    // A frame between the taps lets the board handle the first alone. The single pick recorded at
    // the end shows that the blackhole was passed over.
    f.step();
    input().tap(cellOnScreen(f.board(), 1, 1));
    f.step();
    ASSERT_EQ(scene.boosterPicks.size(), 1u);
    EXPECT_EQ(scene.boosterPicks[0], f.at(1, 1));
    f.board().scene = nullptr;
}
