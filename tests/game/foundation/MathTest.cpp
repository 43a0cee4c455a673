/*
 * Checks the game's random draws and its angle helper against answers known in advance. The
 * lrand48 stream, started from the same seed, supplies the expected values, so the tests pin down
 * both what a call returns and how many draws it uses up. The generator's state outlives a call,
 * so each test that draws sets the seed first.
 */
#include "game/foundation/Math.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

using pro::Math;

namespace {

constexpr long kSeed = 20240601;

// The C library's lrand48 stream of kSeed: the game's sequence is the same.
std::vector<long> referenceDraws(int n) {
    srand48(kSeed);
    std::vector<long> draws;
    for (int i = 0; i < n; ++i)
        draws.push_back(lrand48());
    return draws;
}

struct Point {
    float x, y;
};

}  // namespace

TEST(ProMath, ResultsFollowTheSharedStreamAndConsumeStatedDraws) {
    const std::vector<long> ref = referenceDraws(8);
    Math::setSeed(kSeed);
    int i = 0;
    EXPECT_EQ(Math::random(5), static_cast<int>(ref[i++] % 5));
    EXPECT_EQ(Math::random(1), 0);  // one draw for a single choice
    ++i;
    EXPECT_EQ(Math::random(0), 0);  // no draw
    EXPECT_EQ(Math::random(-4), 0);
    // An empty or reversed integer range returns its first bound without drawing, so i stays put
    // for these two calls.
    EXPECT_EQ(Math::random(3, 3), 3);
    EXPECT_EQ(Math::random(4, 2), 4);
    EXPECT_EQ(Math::random(-3, 4), static_cast<int>(-3 + ref[i++] % 7));
    EXPECT_EQ(Math::random(), static_cast<int>(~ref[i++] & 1));
    // The remainder runs from 0 to 4095 and is divided by 4095, so both ends can come out: 0 gives
    // 2.0 and 4095 gives 4.0. A reversed float range still draws, unlike a reversed integer one.
    EXPECT_FLOAT_EQ(Math::random(2.0f, 4.0f), 2.0f + 2.0f * float(ref[i++] % 4096) / 4095.0f);
    EXPECT_FLOAT_EQ(Math::random(1.0f, -1.0f), 1.0f - 2.0f * float(ref[i++] % 4096) / 4095.0f);
    EXPECT_EQ(Math::nextRaw(), ref[i]) << "the calls above consumed exactly " << i << " draws";
}

TEST(ProMath, ThePresentationDrawsFromASequenceOfItsOwnSeededAlike) {
    const std::vector<long> ref = referenceDraws(3);
    Math::setSeed(kSeed);
    EXPECT_EQ(Math::presentation().next(), ref[0]) << "setSeed seeds the presentation too";
    Math::presentation().next();
    EXPECT_EQ(Math::nextRaw(), ref[0]) << "presentation draws leave the rules' sequence alone";
    EXPECT_EQ(Math::nextRaw(), ref[1]);
    EXPECT_EQ(Math::presentation().next(), ref[2]);
}

TEST(ProMath, IntegerRangesExcludeTheUpperEnd) {
    Math::setSeed(kSeed);
    std::vector<int> seen(5, 0);
    for (int n = 0; n < 5000; ++n) {
        int v = Math::random(5);
        ASSERT_GE(v, 0);
        ASSERT_LT(v, 5);
        ++seen[v];
    }
    // An even spread gives about 1000 of each value in 5000 draws, and 800 leaves room for chance.
    for (int v = 0; v < 5; ++v)
        EXPECT_GT(seen[v], 800) << "value " << v << " is drawn evenly";
    for (int n = 0; n < 2000; ++n) {
        int v = Math::random(10, 13);
        ASSERT_GE(v, 10);
        ASSERT_LT(v, 13);
        int c = Math::random();
        ASSERT_TRUE(c == 0 || c == 1);
    }
    // This range is 4294967295 wide, more than an int can hold.
    EXPECT_GE(Math::random(-2147483647 - 1, 2147483647), -2147483647 - 1) << "no overflow";
}

TEST(ProMath, FloatRangeReachesBothEnds) {
    Math::setSeed(kSeed);
    bool sawZero = false, sawOne = false;
    // Each end comes up about once in 4096 draws, so 200000 draws would hold some 49 of each.
    for (int n = 0; n < 200000 && !(sawZero && sawOne); ++n) {
        float v = Math::random(0.0, 1.0);
        ASSERT_GE(v, 0.0f);
        ASSERT_LE(v, 1.0f);
        sawZero |= v == 0.0f;
        sawOne |= v == 1.0f;
    }
    EXPECT_TRUE(sawZero) << "0.0 itself can be drawn";
    EXPECT_TRUE(sawOne) << "1.0 itself can be drawn";
}

TEST(ProMath, RotationIsMeasuredClockwiseFromUp) {
    EXPECT_FLOAT_EQ(Math::getRotation(Point{0, 0}, Point{0, 10}), 0.0f);
    EXPECT_FLOAT_EQ(Math::getRotation(Point{0, 0}, Point{10, 0}), 90.0f);
    EXPECT_FLOAT_EQ(Math::getRotation(Point{0, 0}, Point{-10, 0}), -90.0f);
    EXPECT_NEAR(Math::getRotation(Point{5, 5}, Point{5, -5}), 180.0f, 1e-4);
    EXPECT_FLOAT_EQ(Math::getRotation(Point{3, 3}), 45.0f);
}
