/*
 * Checks how layouts made for a 720 x 1280 design keep their shape when the director stretches the
 * design to fill another screen. The metrics are static: one factor per axis, and their ratio
 * _rateYX, which is above 1 on screens taller than the design and below 1 on wider ones. They have
 * to be computed before nodes are scaled or placed, and reset before another explicit screen size
 * is tried. The tests compare node scales and positions with hand-worked values, then map points
 * to screen pixels to confirm the visible result.
 */
#include "game/scenes/ScaledLayer.h"

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/platform/Log.h"

using pro::HorizontalAnchor;
using pro::ScaledLayer;
using pro::ScaleMode;
using pro::VerticalAnchor;

namespace {

const engine::Size kDesign(720, 1280);

class ScaledLayerTest : public ::testing::Test {
protected:
    // The metrics outlive a test because they are static. Without the reset, the next test would
    // start with this one's screen.
    void TearDown() override {
        ScaledLayer::resetValues();
        engine::Director::destroyInstance();
    }

    // The screen pixel at which a design point inside `node` ends up: the layer's
    // transform to world space, then the exact-fit stretch of the director.
    static engine::Vec2 toScreen(engine::Node* node, const engine::Vec2& p) {
        // World space is still in design units. On the tall phone a world y of 114.87 becomes
        // 114.87 * 1.828125 = 210 pixels.
        engine::Vec2 world = node->convertToWorldSpace(p);
        return {world.x * ScaledLayer::_scaleX, world.y * ScaledLayer::_scaleY};
    }
};

}  // namespace

TEST_F(ScaledLayerTest, TallPhoneMetrics) {
    ScaledLayer::initValues(engine::Size(1080, 2340), kDesign);
    EXPECT_FLOAT_EQ(ScaledLayer::_scaleX, 1.5f);
    EXPECT_FLOAT_EQ(ScaledLayer::_scaleY, 1.828125f);
    EXPECT_FLOAT_EQ(ScaledLayer::_rateYX, 1.21875f);
    // Computed once: a second call keeps the first screen.
    ScaledLayer::initValues();
    // The factors are 1080 / 720 = 1.5 and 2340 / 1280 = 1.828125, and the rate is the second
    // divided by the first. The next test shows the case where a repeated call does recompute,
    // after the director's frame size has changed.
    EXPECT_FLOAT_EQ(ScaledLayer::_rateYX, 1.21875f);
}

TEST_F(ScaledLayerTest, MetricsComeFromTheDirectorsFrameSize) {
    engine::Director::getInstance()->setFrameSize(1080, 2340);
    ScaledLayer* layer = ScaledLayer::create();  // its initialisation computes the metrics
    ASSERT_NE(layer, nullptr);
    EXPECT_EQ(ScaledLayer::_screenSize, engine::Size(1080, 2340));
    EXPECT_EQ(ScaledLayer::_designSize, engine::Size(720, 1280));
    EXPECT_FLOAT_EQ(ScaledLayer::_rateYX, 1.21875f);

    // A resized window: the next screen built fits the new shape.
    engine::Director::getInstance()->setFrameSize(1080, 1920);
    // No reset is needed here: the changed frame size is enough for the metrics to be computed
    // again. Both factors are now 1.5, which gives a rate of 1.
    ScaledLayer::initValues();
    EXPECT_FLOAT_EQ(ScaledLayer::_rateYX, 1.0f);

    // A window that has no size yet lays out at the design's shape instead of dividing by 0.
    ScaledLayer::resetValues();
    engine::LogCapture log;
    // Both factors would be 0 and the rate 0 / 0. The fallback rate of 1 means no correction on
    // either axis, and the odd size is reported in exactly one log line.
    ScaledLayer::initValues(engine::Size(0, 0), kDesign);
    EXPECT_FLOAT_EQ(ScaledLayer::_rateYX, 1.0f);
    EXPECT_EQ(log.lines().size(), 1u);
}

TEST_F(ScaledLayerTest, AdjustNodeScaleUndoesTheStretchOnTheLongAxis) {
    struct Case {
        engine::Size screen;
        ScaleMode mode;
        float sx, sy;
    };
    // Nodes start at scale 2, which shows that the correction multiplies the existing scale
    // instead of replacing it. Fit brings both axes to the smaller screen factor: on the tall
    // phone y becomes 2 / 1.21875 = 1.641, and 1.641 * 1.828125 = 3, the same as 2 * 1.5 on x.
    // Fill brings both to the larger one by enlarging the other axis, and None leaves the
    // distortion in place.
    const Case cases[] = {
        {{1080, 2340}, ScaleMode::Fit, 2.0f, 2.0f / 1.21875f},
        {{1080, 2340}, ScaleMode::Fill, 2.0f * 1.21875f, 2.0f},
        {{1080, 2340}, ScaleMode::None, 2.0f, 2.0f},
        // Wider than the design: rate = 0.84375 / 3.25, the correction moves to the x axis.
        {{2340, 1080}, ScaleMode::Fit, 2.0f * 0.84375f / 3.25f, 2.0f},
        {{2340, 1080}, ScaleMode::Fill, 2.0f, 2.0f * 3.25f / 0.84375f},
        {{1080, 1920}, ScaleMode::Fit, 2.0f, 2.0f},
        {{1080, 1920}, ScaleMode::Fill, 2.0f, 2.0f},
    };
    for (const Case& c : cases) {
        // Without the reset, the metrics of the previous case's screen could be kept.
        ScaledLayer::resetValues();
        ScaledLayer::initValues(c.screen, kDesign);
        engine::Node* n = engine::Node::create();
        n->setScale(2.0f);
        ScaledLayer::adjustNodeScale(n, c.mode);
        EXPECT_NEAR(n->getScaleX(), c.sx, 1e-4) << c.screen.width << "x" << c.screen.height;
        EXPECT_NEAR(n->getScaleY(), c.sy, 1e-4) << c.screen.width << "x" << c.screen.height;
    }
    ScaledLayer::adjustNodeScale(nullptr, ScaleMode::Fit);  // ignored
}

TEST_F(ScaledLayerTest, AddRootChildCentresTheLayoutOnTheLongAxis) {
    ScaledLayer::initValues(engine::Size(1080, 2340), kDesign);
    engine::Node* parent = engine::Node::create();
    engine::Node* root = engine::Node::create();
    root->setContentSize(kDesign);
    addRootChild(parent, root);
    ASSERT_EQ(root->getParent(), parent);
    // Half of the height freed by the scaling lies below the layout: (1 - 1 / 1.21875) * 640 =
    // 114.87 design units. That is 210 pixels, matching (2340 - 1920) / 2.
    EXPECT_NEAR(root->getPositionY(), 114.87f, 0.01f);
    EXPECT_FLOAT_EQ(root->getPositionX(), 0.0f);
    EXPECT_FLOAT_EQ(root->getScaleX(), 1.0f);
    EXPECT_FLOAT_EQ(root->getScaleY(), 1.0f / 1.21875f);
    // On screen the layout is 1080 x 1920 pixels, undistorted, with equal margins.
    engine::Vec2 bottom = toScreen(root, {0, 0});
    engine::Vec2 top = toScreen(root, {720, 1280});
    EXPECT_NEAR(bottom.y, 210.0f, 0.05f);
    EXPECT_NEAR(top.y, 2340.0f - 210.0f, 0.05f);
    EXPECT_NEAR(top.x, 1080.0f, 0.05f);
}

TEST_F(ScaledLayerTest, AddRootChildOnAWideWindowCentresHorizontally) {
    ScaledLayer::initValues(engine::Size(1600, 900), kDesign);  // a landscape desktop window
    engine::Node* parent = engine::Node::create();
    engine::Node* root = engine::Node::create();
    // This root is given no content size, yet it is centred, because the offset comes from half
    // the design width. With a rate of 0.3164 it is (1 - 0.3164) * 360 = 246.1 units, or 546.9
    // pixels at 1600 / 720. The layout itself is 506.25 pixels wide, which leaves the same margin
    // on the right.
    addRootChild(parent, root);
    const float rate = ScaledLayer::_rateYX;  // (900/1280) / (1600/720)
    EXPECT_NEAR(rate, 0.31640625f, 1e-6);
    EXPECT_NEAR(root->getPositionX(), (1 - rate) * 360.0f, 1e-3);
    EXPECT_FLOAT_EQ(root->getScaleX(), rate);
    EXPECT_FLOAT_EQ(root->getScaleY(), 1.0f);
    engine::Vec2 left = toScreen(root, {0, 0});
    engine::Vec2 right = toScreen(root, {720, 1280});
    EXPECT_NEAR(right.x - left.x, 900.0f * 720 / 1280, 0.05f) << "keeps the portrait shape";
    EXPECT_NEAR(left.x, 1600.0f - right.x, 0.05f) << "centred";
    EXPECT_NEAR(right.y, 900.0f, 0.05f);
}

TEST_F(ScaledLayerTest, DesignShapedScreenChangesNothing) {
    ScaledLayer::initValues(engine::Size(1080, 1920), kDesign);
    EXPECT_FLOAT_EQ(ScaledLayer::_rateYX, 1.0f);
    engine::Node* parent = engine::Node::create();
    engine::Node* root = engine::Node::create();
    root->setPosition(5, 7);
    addRootChild(parent, root);
    // With a rate of 1 a root keeps the position it already had; centring does not reset it to the
    // origin.
    EXPECT_EQ(root->getPosition(), engine::Vec2(5, 7));
    EXPECT_FLOAT_EQ(root->getScaleY(), 1.0f);

    ScaledLayer* layer = ScaledLayer::create();
    ASSERT_NE(layer, nullptr);
    engine::Node* n = engine::Node::create();
    layer->addChildLayout(n, ScaleMode::Fit, {100, 1200}, VerticalAnchor::Top,
                          HorizontalAnchor::Right, 3);
    // The node is wrapped in a container, and it is the container that takes the position, the
    // scale correction and the z-order.
    engine::Node* container = n->getParent();
    ASSERT_NE(container, nullptr);
    EXPECT_EQ(container->getPosition(), engine::Vec2(100, 1200));
    EXPECT_FLOAT_EQ(container->getScaleY(), 1.0f);
    EXPECT_EQ(container->getLocalZOrder(), 3);
}

TEST_F(ScaledLayerTest, AnchoredLayoutsKeepTheirDistanceFromTheEdgeOnATallPhone) {
    ScaledLayer::initValues(engine::Size(1080, 2340), kDesign);
    ScaledLayer* layer = ScaledLayer::create();
    ASSERT_NE(layer, nullptr);

    // One placement request and its expected result: the mode, the design point and the two
    // anchors go in, and q and scale are read from the container. An anchor matters on the axis
    // that its mode corrects, y for Fit and x for Fill on this screen; on the other axis the
    // coordinate passes through unchanged.
    struct Case {
        ScaleMode mode;
        engine::Vec2 p;
        VerticalAnchor va;
        HorizontalAnchor ha;
        engine::Vec2 q;      // the container's position
        engine::Vec2 scale;  // the container's scale
    };
    const Case cases[] = {
        // Top bar 80 design units below the top: (2340 - 80 * 1.5) / 1.828125.
        {ScaleMode::Fit,
         {360, 1200},
         VerticalAnchor::Top,
         HorizontalAnchor::None,
         {360, 1214.3590f},
         {1, 1 / 1.21875f}},
        // Bottom ribbon 100 units above the bottom: 100 * 1.5 / 1.828125.
        {ScaleMode::Fit,
         {360, 100},
         VerticalAnchor::Bottom,
         HorizontalAnchor::Left,
         {360, 82.0513f},
         {1, 1 / 1.21875f}},
        // The short axis is the x axis: Fit leaves x alone for either anchor.
        {ScaleMode::Fit,
         {700, 640},
         VerticalAnchor::None,
         HorizontalAnchor::Right,
         {700, 640},
         {1, 1 / 1.21875f}},
        // Fill grows to the larger scale: (1080 - 20 * 1.828125) / 1.5.
        {ScaleMode::Fill,
         {700, 640},
         VerticalAnchor::None,
         HorizontalAnchor::Right,
         {695.625f, 640},
         {1.21875f, 1}},
        {ScaleMode::Fill,
         {20, 1180},
         VerticalAnchor::Top,
         HorizontalAnchor::Left,
         {24.375f, 1180},
         {1.21875f, 1}},
        {ScaleMode::None,
         {360, 1200},
         VerticalAnchor::Top,
         HorizontalAnchor::Right,
         {360, 1200},
         {1, 1}},
    };
    for (const Case& c : cases) {
        engine::Node* n = engine::Node::create();
        // A position other than the origin proves that the node's own offset is dropped. If it
        // were kept, it would add to the container's position and shift the layout.
        n->setPosition(33, 44);
        layer->addChildLayout(n, c.mode, c.p, c.va, c.ha, 2);
        engine::Node* container = n->getParent();
        ASSERT_NE(container, nullptr);
        EXPECT_EQ(container->getParent(), layer);
        EXPECT_EQ(n->getPosition(), engine::Vec2(0, 0))
            << "the node sits at the container's origin";
        EXPECT_NEAR(container->getPositionX(), c.q.x, 1e-3) << "p = " << c.p.x << "," << c.p.y;
        EXPECT_NEAR(container->getPositionY(), c.q.y, 1e-3) << "p = " << c.p.x << "," << c.p.y;
        EXPECT_NEAR(container->getScaleX(), c.scale.x, 1e-5);
        EXPECT_NEAR(container->getScaleY(), c.scale.y, 1e-5);
    }

    // Seen on screen: the top-anchored bar's origin is 80 × 1.5 pixels below the top edge.
    engine::Node* bar = engine::Node::create();
    layer->addChildLayout(bar, ScaleMode::Fit, {360, 1200}, VerticalAnchor::Top,
                          HorizontalAnchor::None, 2);
    EXPECT_NEAR(2340.0f - toScreen(bar, {0, 0}).y, 120.0f, 0.05f);

    // Counting the layer's children also catches an empty container left behind by the null call.
    const size_t children = layer->getChildrenCount();
    layer->addChildLayout(nullptr, ScaleMode::Fit, {0, 0}, VerticalAnchor::Top,
                          HorizontalAnchor::None, 0);
    EXPECT_EQ(layer->getChildrenCount(), children) << "a null node adds nothing";
}
