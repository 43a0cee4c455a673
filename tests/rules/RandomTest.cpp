// The rules' random sequence: the C library's lrand48 draw for draw, and a value to copy.
#include "game/foundation/Random.h"

#include <gtest/gtest.h>

#include <cstdlib>

TEST(Random, DrawsWhatLrand48DrawsForAnySeed) {
    // Negative seeds and seeds past 32 bits keep their low 32 bits, as srand48 does.
    for (long seed : {0L, 1L, 3L, 1155905921L, -7L, 0x1234567890L}) {
        srand48(seed);
        pro::Random r(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(r.next(), lrand48()) << "seed " << seed << ", draw " << i;
    }
}

TEST(Random, EachDrawTakesOneStepAndACopyGoesOnAlike) {
    pro::Random a(42);
    EXPECT_EQ(a.range(5, 5), 5) << "an empty range takes no step";
    pro::Random b = a;
    for (int i = 0; i < 100; ++i) {
        const int r = a.range(-3, 4);
        EXPECT_GE(r, -3);
        EXPECT_LT(r, 4);
        const int c = a.coin();
        EXPECT_TRUE(c == 0 || c == 1);
        const float f = a.between(0.5f, 1.5f);
        EXPECT_GE(f, 0.5f);
        EXPECT_LE(f, 1.5f);
    }
    for (int i = 0; i < 300; ++i)
        b.next();
    EXPECT_EQ(a, b) << "three draws a round, one step each";
}
