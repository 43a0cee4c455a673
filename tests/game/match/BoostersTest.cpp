// Boosters on the board and their free turns.
#include <gtest/gtest.h>

#include <algorithm>

#include "game/board/CandySprite.h"
#include "game/board/Cell.h"
#include "game/match/MatchHelpers.h"
#include "support/RecordingScene.h"

using namespace match_test;

namespace {

// Fires a booster the way the scene does: booster mode on, off again when it is done.
bool fire(BoardFixture& f, BoosterType type, CandySprite* first, CandySprite* second = nullptr) {
    Board& b = f.board();
    b.boosterMode = true;
    // The callback may run before useBooster returns, as it does for the flame booster, or later
    // while the board settles. That is why the mode is switched on before the call.
    bool used = b.useBooster(type, first, second, [&b]() { b.boosterMode = false; });
    // A refused booster is never carried out, so the mode is switched off here and not left to the
    // callback.
    if (!used)
        b.boosterMode = false;
    return used;
}

}  // namespace

TEST(Boosters, TurnIsFreeAndASecondWaitsForTheSettle) {
    BoardFixture f(withMove(latin(4, 4, {}), 4), quietBoard());
    ASSERT_TRUE(settle(f));
    const int moves = f.level().remainMove;
    EXPECT_FALSE(f.board().useBooster(BoosterType::Hammer, f.at(0, 0), nullptr, nullptr))
        << "refused without the booster selection open";
    ASSERT_TRUE(fire(f, BoosterType::Hammer, f.at(0, 0)));
    // Asked between firing and settling, while the free turn is still running. The same question
    // is answered with yes once the board is at rest.
    EXPECT_FALSE(f.board().canUseBooster(BoosterType::Flame)) << "one booster per settle";
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(started(f.level()), 1);
    EXPECT_EQ(f.level().remainMove, moves) << "a booster costs no move";
    EXPECT_FALSE(f.board().turn.freeTurn);
    EXPECT_TRUE(f.board().canUseBooster(BoosterType::Flame));
    EXPECT_EQ(
        std::count(f.effects().sounds.begin(), f.effects().sounds.end(), "sounds/Booster.mp3"), 1)
        << "the booster's sound plays once";
}

TEST(Boosters, HammerOnAFlameGemSetsItOff) {
    BoardFixture f(withMove(latin(4, 4, {{1, 1, "Mf"}}), 4), quietBoard());
    ASSERT_TRUE(settle(f));
    ASSERT_TRUE(fire(f, BoosterType::Hammer, f.at(1, 1)));
    // Stops before pieces fall, so the count holds only what the booster destroyed and no matches
    // made by the refill.
    ASSERT_TRUE(runUntilFirstDrop(f));
    EXPECT_EQ(started(f.level()), 9) << "the flame gem and its 3 x 3 ring";
}

TEST(Boosters, HammerHitsItsOwnCellAsAnArea) {
    // A wall yields only to areas: the piece's own explosion stops at it, the hammer does not.
    BoardFixture f(withMove(latin(4, 4, {{1, 1, "Y="}}), 4), quietBoard());
    ASSERT_TRUE(settle(f));
    // Makes sure the wall is there at the start, as the later check for 0 layers would otherwise
    // prove nothing.
    ASSERT_EQ(f.cell(1, 1)->layers.count, 1);
    ASSERT_TRUE(fire(f, BoosterType::Hammer, f.at(1, 1)));
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.cell(1, 1)->layers.count, 0) << "the hammer breaks the wall under its piece";
    EXPECT_EQ(started(f.level()), 1) << "and nothing else";
}

TEST(Boosters, FlameExplodesTheThreeByThreeAtOnce) {
    BoardFixture f(withMove(latin(4, 4, {}), 4), quietBoard());
    ASSERT_TRUE(settle(f));
    ASSERT_TRUE(fire(f, BoosterType::Flame, f.at(0, 0)));
    EXPECT_FALSE(f.board().boosterMode) << "the flame booster is done at once";
    ASSERT_TRUE(runUntilFirstDrop(f));
    // Around (0, 0) only rows 0 and 1 and columns 0 and 1 lie on the board, which makes 2 x 2
    // cells.
    EXPECT_EQ(started(f.level()), 4) << "a corner's 3 x 3 holds four cells";
    EXPECT_EQ(f.effects().count("0,0:fire"), 1);
}

TEST(Boosters, HyperTakesEveryGemOfTheColour) {
    BoardFixture f(withMove(latin(4, 4, {}), 4), quietBoard());
    ASSERT_TRUE(settle(f));
    // The colour is read and counted before firing, because the chosen gem is itself destroyed.
    // The board has five rows here, one more than the 4 x 4 pattern.
    const CandyColor c = f.at(0, 0)->kind.color;
    int ofColor = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            ofColor += f.at(i, j)->kind.color == c;
    ASSERT_TRUE(fire(f, BoosterType::Hyper, f.at(0, 0)));
    ASSERT_TRUE(runUntilFirstDrop(f));
    EXPECT_EQ(started(f.level()), ofColor);
}

TEST(Boosters, GloveExchangesFarPiecesForGood) {
    BoardFixture f(withMove(latin(4, 4, {}), 4), quietBoard());
    ASSERT_TRUE(settle(f));
    // Keeps the sprites themselves, so the checks below can tell that these two pieces changed
    // places and were not replaced by new ones of the same kind.
    CandySprite* a = f.at(0, 0);
    CandySprite* b = f.at(3, 3);
    ASSERT_TRUE(fire(f, BoosterType::Glove, a, b));
    ASSERT_TRUE(settle(f));
    EXPECT_EQ(f.at(0, 0), b);
    EXPECT_EQ(f.at(3, 3), a);
    // The exchange has to move the sprite on the screen too, not only its entry in the grid.
    EXPECT_EQ(a->getPosition(), f.board().getCellPos({3, 3}));
    EXPECT_EQ(started(f.level()), 0) << "no match, and the exchange is not undone";
}

TEST(Boosters, ScramblerWithNothingToShuffleOnlyEnds) {
    // No piece on this board can be shuffled, so the booster has to finish by itself and switch
    // the mode off without the level being failed.
    BoardFixture f({"K1 K1", "H H"}, quietBoard());
    RecordingScene scene;
    scene.attach(f.board());
    ASSERT_TRUE(settle(f));
    ASSERT_TRUE(fire(f, BoosterType::Scrambler, nullptr));
    EXPECT_EQ(scene.count("scrambling"), 1);
    EXPECT_FALSE(f.board().boosterMode);
    ASSERT_TRUE(settle(f));
    EXPECT_FALSE(f.level().isFailed);
    EXPECT_EQ(scene.failures, 0);
    // scene is declared after f and so destroyed first. The board must let go of it here, or it
    // would keep a pointer to a dead object.
    f.board().scene = nullptr;
}
