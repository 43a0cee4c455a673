// The map's segment pictures join without a seam: the top row of every segment matches the
// bottom row of the segment placed above it (seg0, then seg1 to seg5 repeating), ground and
// road alike.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/render/Image.h"

namespace {

engine::Image load(int segment) {
    engine::Image image;
    EXPECT_TRUE(image.initWithFile("images/map/map_seg" + std::to_string(segment) + ".png"));
    return image;
}

// Mean and largest colour difference between row `ra` of a and row `rb` of b.
std::pair<double, int> rowDifference(const engine::Image& a, int ra, const engine::Image& b,
                                     int rb) {
    const int w = std::min(a.getWidth(), b.getWidth());
    long sum = 0;
    int most = 0;
    for (int x = 0; x < w; ++x)
        for (int c = 0; c < 3; ++c) {
            const int d = std::abs(int(a.getPixels()[(size_t(ra) * a.getWidth() + x) * 4 + c]) -
                                   int(b.getPixels()[(size_t(rb) * b.getWidth() + x) * 4 + c]));
            sum += d;
            most = std::max(most, d);
        }
    return {double(sum) / (w * 3), most};
}

}  // namespace

TEST(MapSegmentArt, EverySegmentJoinsTheOneAboveIt) {
    engine::FileUtils::getInstance()->setSearchPaths(
        {std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
    const std::pair<int, int> joints[] = {{0, 1}, {1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}};
    for (auto [below, above] : joints) {
        const engine::Image lower = load(below), upper = load(above);
        ASSERT_FALSE(lower.isEmpty() || upper.isEmpty());
        const auto [mean, most] = rowDifference(lower, 0, upper, upper.getHeight() - 1);
        // The road's dashes may end at another point of their pattern on either side.
        EXPECT_LT(mean, 2.0) << "seg" << below << " into seg" << above;
        EXPECT_LT(most, 100) << "seg" << below << " into seg" << above;
    }
    engine::FileUtils::destroyInstance();
}
