// Obstacles on the rules alone: what a match, a neighbour's match and an area do to
// crystals, walls, rocks and gold.
#include <gtest/gtest.h>

#include "PlayFixture.h"

TEST(RulesObstacles, WhatAMatchAndItsAreaDoToEachObstacle) {
    // O O O is matched in row 0 by the orange gem moving up into (0, 2); `token` stands at
    // (0, 1) (part of the match) or, for a rock, below it at (1, 1).
    struct Case {
        const char* name;
        pro::IntVec2 at;
        const char* token;
        int layersAfter;   // fixed pieces left in the cell
        const char* rest;  // what stands in the cell after the match ("" when not asked)
    };
    const Case cases[] = {
        {"a crystal under a matched gem breaks", {0, 1}, "O#", 0, ""},
        {"a crystal of two loses one", {0, 1}, "O##", 1, ""},
        {"a wall yields only to areas: the match leaves it", {0, 1}, "O=", 1, ""},
        {"a flame gem's area breaks the wall under it", {0, 1}, "Of=", 0, ""},
        {"a rock beside the match breaks", {1, 1}, "K1", 0, "."},
        {"a rock of two beside the match loses one", {1, 1}, "K2", 0, "K1"},
    };
    for (const Case& c : cases) {
        std::vector<std::tuple<int, int, std::string>> put = {{0, 0, "O"}, {1, 2, "O"}};
        if (c.at == pro::IntVec2(0, 1)) {
            put.emplace_back(0, 1, c.token);
        } else {
            put.emplace_back(0, 1, "O");
            put.emplace_back(c.at.row, c.at.col, c.token);
        }
        PlayFixture f(withMove(latin(4, 4, put), 4));
        ASSERT_TRUE(f.settle()) << c.name;
        ASSERT_TRUE(f.game.swap({1, 2}, Direction::Up)) << c.name;
        ASSERT_TRUE(f.untilFirstDrop()) << c.name;
        EXPECT_EQ(f.layers(c.at.row, c.at.col), c.layersAfter) << c.name;
        if (*c.rest) {
            EXPECT_EQ(f.at(c.at.row, c.at.col), c.rest) << c.name;
        }
    }
}

TEST(RulesObstacles, GoldTurnsOnItsSecondHitAndCountsForItsTarget) {
    // On a gold level every free cell lies on lead. The flame gem in the match hits its own
    // cell twice (its own explosion, its area) and the cells of its ring with pieces twice
    // (their pieces' explosions, the area): six cells turn to gold.
    PlayOptions options = PlayOptions().withGold();
    options.targets = {{19, 10}};
    PlayFixture f(withMove(latin(4, 4, {{0, 0, "O"}, {0, 1, "Of"}, {1, 2, "O"}}), 4), options);
    ASSERT_TRUE(f.settle());
    ASSERT_EQ(f.layers(0, 1), 1) << "gold lies under the gem";
    ASSERT_TRUE(f.game.swap({1, 2}, Direction::Up));
    ASSERT_TRUE(f.settle());
    EXPECT_EQ(f.level().targets[0].remaining, 10 - 6);
    EXPECT_EQ(f.layers(0, 1), 1) << "the gold stays in its cell";
}
