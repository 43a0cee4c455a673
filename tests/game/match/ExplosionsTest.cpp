// Groups exploding, special pieces and every combination of two swapped specials.
#include <gtest/gtest.h>

#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/match/CandyList.h"
#include "game/match/MatchHelpers.h"
#include "support/RecordingScene.h"

using namespace match_test;

namespace {

// One row of the table. In the piece codes a leading M, G or B is a colour, f marks a flame gem
// and x a star gem, while H and D are the colourless hypercube and darksphere.
struct ComboCase {
    const char* name;
    const char* a;   // moved from (2, 1) to the right
    const char* b;   // at (2, 2)
    int started;     // coloured pieces that started to die
    CandyType left;  // a type the combination leaves on the board ...
    int leftCount;   // ... this many times
};

}  // namespace

TEST(SpecialCombinations, EveryRowOfTheTable) {
    // On a 5 × 5 board with five pieces of each colour; the pair swaps at (2, 1)-(2, 2),
    // so the moved piece acts from (2, 2).
    const ComboCase cases[] = {
        {"flame + flame: 16 cells around the pair", "Mf", "Gf", 17, CandyType::FlameGem, 0},
        {"flame + star: row, column and 3 x 3", "Mf", "Gx", 13, CandyType::StarGem, 0},
        {"star + star: three rows and three columns", "Mx", "Gx", 21, CandyType::StarGem, 0},
        {"hypercube + gem: every gem of its colour", "H", "G", 5, CandyType::Hypercube, 0},
        {"hypercube + flame: its colour becomes flame gems", "H", "Gf", 1, CandyType::FlameGem, 4},
        {"hypercube + star: its colour becomes star gems", "H", "Gx", 1, CandyType::StarGem, 4},
        {"darksphere + gem: its colour becomes hypercubes", "D", "G", 1, CandyType::Hypercube, 4},
        {"gem + hypercube is put in order", "G", "H", 5, CandyType::Hypercube, 0},
        {"hypercube + hypercube: everything", "H", "H", 23, CandyType::Hypercube, 0},
        {"darksphere + hypercube: everything becomes hypercubes", "D", "H", 0, CandyType::Hypercube,
         23},
    };
    // Areas are counted from (2, 2). Flame with star takes 5 + 5 - 1 cells of row and column plus
    // the four corners of the 3 x 3, which is 13. Star with star takes 15 + 15 - 9 = 21, as the
    // three rows and three columns share nine cells.
    for (const ComboCase& c : cases) {
        BoardFixture f(latin(5, 5, {{2, 1, c.a}, {2, 2, c.b}}), quietBoard());
        RecordingScene scene;
        scene.attach(f.board());
        ASSERT_TRUE(settle(f)) << c.name;
        drag(f, 2, 1, Direction::Right);
        // The count is taken before any piece falls, so cascades cannot blur the numbers.
        ASSERT_TRUE(runUntilFirstDrop(f)) << c.name << ": the explosions never ended";
        // Only coloured pieces count. Two hypercubes therefore give 25 - 2 = 23, and a hypercube
        // with a flame gem gives 1, the flame gem itself, while the other four of its colour are
        // converted.
        EXPECT_EQ(started(f.level()), c.started) << c.name;
        EXPECT_EQ(countType(f, c.left), c.leftCount) << c.name;
        // The scene goes out of scope before the board does, so the pointer is cleared first.
        f.board().scene = nullptr;
    }
}

TEST(SpecialCombinations, PairScoresTheGroupScorePlusItsBonus) {
    BoardFixture f(latin(5, 5, {{2, 1, "Mf"}, {2, 2, "Gf"}}), quietBoard());
    ASSERT_TRUE(settle(f));
    drag(f, 2, 1, Direction::Right);
    ASSERT_TRUE(runUntilFirstDrop(f));
    // Gives the score labels time to appear.
    f.stepSeconds(0.5f);
    int pairLabels = 0;
    // Counts just the labels of the pair; the other gems hit by the area have labels with other
    // scores.
    for (const auto& l : f.effects().scoreLabels)
        pairLabels += l.score == 1500;
    EXPECT_EQ(pairLabels, 2) << "each flame gem scores 500 + 1000";
    EXPECT_EQ(f.effects().count("2,1:fire") + f.effects().count("2,2:fire"), 2)
        << "the area shows fire on the pair's cells";
}

TEST(Explosions, SwapOfFourMakesAFlameGemWhereThePieceMoved) {
    // Moving the red at (1, 2) up completes row 0 as four reds.
    BoardFixture f({"R R G R", "B G R B"}, quietBoard());
    Board& b = f.board();
    CandySprite* moved = f.at(1, 2);
    Cell* target = nullptr;
    // Returns the size of the group the swap would make and passes back the cell to swap with,
    // which the next call needs.
    ASSERT_EQ(b.canSwapCandies({1, 2}, Direction::Up, nullptr, true, true, nullptr, &target), 4);
    // Swaps directly, without a drag, so that explodeCandies() can be called at once and checked
    // by itself.
    b.swapCandiesInternal(moved, target);
    ASSERT_EQ(b.explodeCandies(), 1);
    // Row 0 has just exploded, yet the moved piece's cell is not empty: it holds the new special.
    CandySprite* made = f.at(0, 2);
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->kind.type, CandyType::FlameGem);
    EXPECT_EQ(made->kind.color, moved->kind.color);
    EXPECT_TRUE(made->isNewlyConverted);
    EXPECT_EQ(b.turn.score, 3 * 500 + 750) << "the special's piece adds the shape bonus";

    // The new gem survives the first explosion that reaches it and goes off at the next.
    EXPECT_EQ(
        b.explodeCandyByFunction(made, ExplosionReason::Special, ConvertTo::None, nullptr, 500), 0);
    // The first hit returned 0 and did no more than clear this flag. Without that protection the
    // explosion that made the gem could destroy it too.
    EXPECT_FALSE(made->isNewlyConverted);
    EXPECT_FALSE(made->isDying);
    // The same call as before now returns 1, as the flag is gone.
    EXPECT_EQ(
        b.explodeCandyByFunction(made, ExplosionReason::Special, ConvertTo::None, nullptr, 500), 1);
    ASSERT_EQ(b.pendingLists.count, 1) << "the flame gem queues its area";
    const CandyList* area = b.pendingLists.items[0];
    // The area waits a moment in the queue, so the gem is seen to go off before its neighbours do.
    EXPECT_FLOAT_EQ(area->delay, 0.1f);
    EXPECT_EQ(area->reason, ExplosionReason::Special);
}

TEST(Explosions, AreasOfSpecialPieces) {
    BoardFixture f(latin(5, 5, {{2, 2, "Mf"}, {0, 0, "Gx"}, {4, 4, "Bt"}}), quietBoard());
    Board& b = f.board();
    // At (2, 2) no side of the ring is cut off by the border.
    b.explodeCandyByFunction(f.at(2, 2), ExplosionReason::Special, ConvertTo::None, nullptr, 500);
    ASSERT_EQ(b.pendingLists.count, 1);
    EXPECT_EQ(b.pendingLists.items[0]->candies.count, 8) << "flame: the 3 x 3 ring";
    // The candies leave out the flame gem, which is dying already, but its cell is listed so that
    // effects on the cell itself are not missed.
    EXPECT_EQ(b.pendingLists.items[0]->extraCells.count, 9) << "flame: its own cell too";

    b.explodeCandyByFunction(f.at(0, 0), ExplosionReason::Special, ConvertTo::None, nullptr, 500);
    ASSERT_EQ(b.pendingLists.count, 2);
    // From the corner the row and the column add four pieces each.
    EXPECT_EQ(b.pendingLists.items[1]->candies.count, 8) << "star: its row and column";
    EXPECT_FLOAT_EQ(b.pendingLists.items[1]->delay, 0.2f);

    CandySprite* tied = f.at(4, 4);
    b.explodeCandyByFunction(tied, ExplosionReason::Special, ConvertTo::None, nullptr, 500);
    // The cell now holds another sprite, so the checks below read the board again and do not use
    // the old pointer.
    ASSERT_NE(f.at(4, 4), tied) << "a tied gem is untied, not destroyed";
    EXPECT_EQ(f.at(4, 4)->kind.type, CandyType::PrimaryGem);
    EXPECT_EQ(f.at(4, 4)->kind.color, CandyColor::Color3);
}

TEST(Explosions, CascadeRisesOnlyForEmptyGroupsAndBoostersResetIt) {
    BoardFixture f({"R R R G", "G B G B"}, quietBoard());
    Board& b = f.board();
    // Starts above zero so that a rise, no change and a reset can be told apart.
    b.turn.cascade = 2;
    CandyList empty(0);
    b.explodeCandyList(empty);
    EXPECT_EQ(b.turn.cascade, 3);
    EXPECT_EQ(f.effects().sounds.back(), "sounds/clear_lev2.mp3")
        << "the sound follows the counter";

    // Collects the three reds of row 0 into the list without exploding them.
    CandyList match(0);
    b.canBeBroken({0, 0}, &match, false, nullptr);
    // Clears what earlier calls added, so the sum below belongs to this group alone.
    b.turn.score = 0;
    b.explodeCandyList(match);
    EXPECT_EQ(b.turn.cascade, 3) << "a group with pieces leaves the counter";
    // Each gem brings 530, which is 30 more than the 500 in the swap of four, where no cascade had
    // built up.
    EXPECT_EQ(b.turn.score, 3 * 530);

    CandyList booster(1);
    booster.candies.add(f.at(1, 0));
    // The reason decides here: this group has a piece too, yet it sets the counter from 3 back to
    // 0.
    booster.reason = ExplosionReason::Booster;
    b.explodeCandyList(booster);
    EXPECT_EQ(b.turn.cascade, 0);
}

TEST(Explosions, ConvertedPieceOfAWaitingGroupLeavesAHole) {
    // A group of three whose first piece was converted meanwhile explodes as two and is no
    // special combination: it does not come from a swap.
    BoardFixture f({"R R R G"}, quietBoard());
    Board& b = f.board();
    // Made with new, unlike the lists in the test above, because the queue keeps the pointer.
    auto* group = new CandyList(0);
    b.canBeBroken({0, 0}, group, false, nullptr);
    b.pendingLists.add(group);
    // The count stays at 3, so code that walks the list has to skip the null entry.
    group->candies.items[0] = nullptr;  // what a beam leaves after converting
    b.explodeCandies();
    EXPECT_EQ(started(f.level()), 2);
}

TEST(Explosions, DarksphereHitByAnotherSpecialTurnsAColourIntoHypercubes) {
    // The level's only colour is magenta, so the darksphere's random colour is magenta.
    BoardOptions options = BoardOptions().withColors(0b1).withTarget(8, 999).withoutArt();
    BoardFixture f(withMove(latin(4, 4, {{3, 3, "D"}}), 4), options);
    ASSERT_TRUE(settle(f));
    // Counted before the darksphere goes off, as each of these gems should become a hypercube.
    // Empty cells are skipped.
    int magenta = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            magenta += f.at(i, j) && f.at(i, j)->kind.color == CandyColor::Color1;
    Board& b = f.board();
    // The result counts the darksphere alone; the gems it will convert are still unchanged.
    ASSERT_EQ(b.explodeCandyByFunction(f.at(3, 3), ExplosionReason::Special, ConvertTo::None,
                                       nullptr, 500),
              1);
    EXPECT_EQ(b.pendingLists.count, 1) << "the beams' group waits for its beams";
    // Long enough for the beams to arrive and convert their gems.
    f.stepSeconds(0.75f);
    // No gem is lost on the way: there are as many hypercubes as there were magenta gems.
    EXPECT_EQ(countType(f, CandyType::Hypercube), magenta);
    EXPECT_EQ(countType(f, CandyType::Darksphere), 0);
}
