// Value types: transforms compose, invert and bound rectangles; rectangles test points.
#include <gtest/gtest.h>

#include "engine/core/Types.h"

namespace engine {
namespace {

TEST(EngineTypes, TransformConcatAppliesLeftThenRightAndInvertUndoesIt) {
    AffineTransform scale = AffineTransform::scale(2, 3);
    AffineTransform move = AffineTransform::translation(10, 20);
    AffineTransform rotate = AffineTransform::rotation(90);  // clockwise: x → −y
    Vec2 p(1, 1);
    // The point (1, 1) becomes (2, 3) and then (12, 23). The other way round it becomes (11, 21)
    // and then (22, 63).
    EXPECT_EQ(scale.concat(move).apply(p), Vec2(12, 23)) << "scale first, then move";
    EXPECT_EQ(move.concat(scale).apply(p), Vec2(22, 63)) << "move first, then scale";
    EXPECT_TRUE(rotate.apply(Vec2(1, 0)).fuzzyEquals(Vec2(0, -1), 1e-6f));
    AffineTransform t = rotate.concat(scale).concat(move);
    // Rotation takes (3.5, -2) to (-2, -3.5), scaling to (-4, -10.5) and the move to (6, 9.5). The
    // inverse has to undo these in reverse order.
    Vec2 q = t.invert().apply(t.apply(Vec2(3.5f, -2)));
    EXPECT_TRUE(q.fuzzyEquals(Vec2(3.5f, -2), 1e-4f));
    // The determinant is 0 here, and dividing by it would give infinities or NaN.
    EXPECT_EQ(AffineTransform::scale(0, 1).invert().apply(Vec2(5, 5)), Vec2(0, 0))
        << "a singular transform inverts to finite numbers";
}

TEST(EngineTypes, RectContainsBordersAndIntersectsTouchingRects) {
    Rect r(0, 0, 10, 20);
    EXPECT_TRUE(r.containsPoint(Vec2(0, 0)));
    EXPECT_TRUE(r.containsPoint(Vec2(10, 20)));
    EXPECT_FALSE(r.containsPoint(Vec2(10.01f, 5)));
    // The two rectangles share just the corner point (10, 20).
    EXPECT_TRUE(r.intersectsRect(Rect(10, 20, 5, 5)));
    EXPECT_FALSE(r.intersectsRect(Rect(11, 0, 5, 5)));
    Rect box = AffineTransform::rotation(45).applyToRect(Rect(-1, -1, 2, 2));
    // The bounding box of a square of side 2 turned by 45 degrees is as wide as its diagonal.
    EXPECT_NEAR(box.size.width, 2.0f * std::sqrt(2.0f), 1e-5f);
    // The union spans x from -5 to 10 and y from 0 to 35.
    EXPECT_EQ(r.unionWithRect(Rect(-5, 5, 1, 30)), Rect(-5, 0, 15, 35));
}

TEST(EngineTypes, VectorLengthAndDistance) {
    EXPECT_FLOAT_EQ(Vec2(3, 4).length(), 5.0f);
    EXPECT_FLOAT_EQ(Vec2(1, 1).distance(Vec2(4, 5)), 5.0f);
    // A zero vector has no direction and stays zero instead of being divided by its length.
    EXPECT_EQ(Vec2(0, 0).getNormalized(), Vec2(0, 0));
}

}  // namespace
}  // namespace engine
