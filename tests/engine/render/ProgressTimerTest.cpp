/*
 * Checks the outline that a radial progress sweep cuts from the unit square, and the limits on the
 * percentage. The polygon starts at the midpoint, goes to the top edge, passes the corners in
 * sweep order and ends where the sweep stops; reversed, it runs by the left side. Nothing is
 * drawn, so no GL context is needed.
 */
#include "engine/render/ProgressTimer.h"

#include <gtest/gtest.h>

using namespace engine;

namespace {
std::vector<Vec2> poly(float percent, bool reverse, Vec2 mid = Vec2(0.5f, 0.5f)) {
    return ProgressTimer::radialPolygon(mid, percent, reverse);
}
}  // namespace

TEST(RenderProgressTimer, RadialSweepOutlinesFromTwelveOClock) {
    struct Case {
        float percent;
        bool reverse;
        std::vector<Vec2> expected;
    } cases[] = {
        {0, false, {}},
        {25, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0.5f}}},
        {25, true, {{0.5f, 0.5f}, {0.5f, 1}, {0, 1}, {0, 0.5f}}},
        {50, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0.5f, 0}}},
        {12.5f, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}}},
        {100, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5f, 1}}},
        {107.5f, false, {{0.5f, 0.5f}, {0.5f, 1}, {1, 1}, {1, 0}, {0, 0}, {0, 1}, {0.5f, 1}}},
    };
    for (const Case& c : cases) {
        std::vector<Vec2> got = poly(c.percent, c.reverse);
        // Stops the test on a length mismatch, since the loop indexes both lists by the same i.
        ASSERT_EQ(got.size(), c.expected.size()) << c.percent << "% reverse=" << c.reverse;
        for (size_t i = 0; i < got.size(); ++i) {
            EXPECT_TRUE(got[i].fuzzyEquals(c.expected[i], 1e-4f))
                << c.percent << "% point " << i << ": (" << got[i].x << ", " << got[i].y << ")";
        }
    }
}

TEST(RenderProgressTimer, OffCentreMidpointAndClampedPercentage) {
    // From a midpoint in the bottom-left corner a quarter turn sweeps the whole square.
    std::vector<Vec2> got = poly(25, false, Vec2(0, 0));
    ASSERT_EQ(got.size(), 4u);
    EXPECT_TRUE(got[2].fuzzyEquals(Vec2(1, 1), 1e-4f));
    EXPECT_TRUE(got[3].fuzzyEquals(Vec2(1, 0), 1e-4f));

    ProgressTimer* p = ProgressTimer::create(nullptr);
    p->setPercentage(107.5f);
    EXPECT_EQ(p->getPercentage(), 100.0f);
    p->setPercentage(-3);
    EXPECT_EQ(p->getPercentage(), 0.0f);
}
