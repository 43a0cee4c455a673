// Boosters on the rules alone: each one's effect, and the free turn it takes.
#include <gtest/gtest.h>

#include "PlayFixture.h"

namespace {

// Fires a booster the way the screen does (its selection open, then the booster) and runs
// until its explosions are over, before anything falls. The pieces it took have started to
// die then (their targets count when their deaths end), so tests count them by their events.
bool fire(PlayFixture& f, BoosterType type, pro::IntVec2 first, pro::IntVec2 second = {-1, -1}) {
    f.game.recordEvents(true);
    f.game.clearEvents();
    f.game.setBoosterMode(true);
    const bool used = f.game.useBooster(type, first, second);
    if (!used)
        f.game.setBoosterMode(false);
    return used && f.untilFirstDrop();
}

}  // namespace

TEST(RulesBoosters, EachBoostersEffect) {
    // On a 4 × 4 board of five colours (and a row that always offers a move).
    struct Case {
        const char* name;
        std::vector<std::tuple<int, int, std::string>> put;
        BoosterType type;
        pro::IntVec2 first, second;
        int cleared;
        int wallsLeft;  // under (1, 1)
    };
    const Case cases[] = {
        {"the hammer smashes one piece", {}, BoosterType::Hammer, {0, 0}, {}, 1, 0},
        {"the hammer hits its own cell as an area: the wall under it breaks",
         {{1, 1, "Y="}},
         BoosterType::Hammer,
         {1, 1},
         {},
         1,
         0},
        {"the hammer on a flame gem sets it off",
         {{1, 1, "Mf"}},
         BoosterType::Hammer,
         {1, 1},
         {},
         9,
         0},
        {"the flame clears a corner's 3 × 3", {}, BoosterType::Flame, {0, 0}, {}, 4, 0},
        {"a wall beside the flame's centre is hit too",
         {{1, 1, "Y="}},
         BoosterType::Flame,
         {0, 0},
         {},
         4,
         0},
    };
    for (const Case& c : cases) {
        PlayFixture f(withMove(latin(4, 4, c.put), 4));
        ASSERT_TRUE(f.settle()) << c.name;
        ASSERT_TRUE(fire(f, c.type, c.first, c.second)) << c.name;
        EXPECT_EQ(f.startedToDie(), c.cleared) << c.name;
        EXPECT_EQ(f.layers(1, 1), c.wallsLeft) << c.name;
        ASSERT_TRUE(f.settle()) << c.name;
        EXPECT_EQ(f.level().moves, 20) << c.name << ": a booster costs no move";
        EXPECT_FALSE(f.game.inBoosterMode()) << c.name << ": its turn is over";
    }
}

TEST(RulesBoosters, TheHyperTakesEveryGemOfTheChosenColour) {
    PlayFixture f(withMove(latin(4, 4, {}), 4));
    ASSERT_TRUE(f.settle());
    const std::string colour = f.at(0, 0);
    int ofColour = 0;
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            ofColour += f.at(i, j) == colour;
    ASSERT_TRUE(fire(f, BoosterType::Hyper, {0, 0}));
    EXPECT_EQ(f.startedToDie(), ofColour);
}

TEST(RulesBoosters, TheGloveExchangesTwoPiecesAndOneBoosterTurnAtATime) {
    PlayFixture f(withMove(latin(4, 4, {}), 4));
    ASSERT_TRUE(f.settle());
    const std::string a = f.at(0, 0), b = f.at(2, 3);
    f.game.setBoosterMode(true);
    ASSERT_TRUE(f.game.useBooster(BoosterType::Glove, {0, 0}, {2, 3}));
    EXPECT_FALSE(f.game.canUseBooster()) << "one booster at a time";
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.at(0, 0), b);
    EXPECT_EQ(f.at(2, 3), a);
    EXPECT_EQ(f.level().moves, 20);
    EXPECT_TRUE(f.game.canUseBooster()) << "the next settle takes another";
}

TEST(RulesBoosters, NothingUsableChosenSpendsNothing) {
    PlayFixture f(withMove(latin(4, 4, {{1, 1, "#"}}), 4));
    ASSERT_TRUE(f.settle());
    EXPECT_FALSE(f.game.useBooster(BoosterType::Hammer, {0, 0}, {})) << "its selection is not open";
    f.game.setBoosterMode(true);
    EXPECT_FALSE(f.game.useBooster(BoosterType::Hammer, {1, 1}, {})) << "a hole";
    EXPECT_FALSE(f.game.useBooster(BoosterType::Glove, {0, 0}, {1, 1}));
    EXPECT_TRUE(f.game.canUseBooster());
}
