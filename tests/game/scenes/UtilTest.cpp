/*
 * Runs the Util helpers against a live but empty scene: number formatting, scaled size, the button
 * press animation and moving a node to another parent. Time stands still until a test steps the
 * director, which both advances running actions and releases pooled references. The animation
 * tests therefore start an action first and then sample the node frame by frame, while the move
 * test steps to learn who still owns the node.
 */
#include "game/scenes/Util.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>

#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

using pro::Util;

namespace {

class UtilTest : public ::testing::Test {
protected:
    void SetUp() override {
        _scene = engine::Scene::create();
        engine::Director::getInstance()->runWithScene(_scene);
    }
    void TearDown() override { engine::Director::destroyInstance(); }

    // Steps the director in 10 ms frames for `seconds`, returning the largest x scale seen.
    float run(engine::Node* node, float seconds) {
        // The starting scale counts as well, so a node that shrinks from the first frame on
        // returns its initial scale.
        float largest = node->getScaleX();
        for (float t = 0; t < seconds; t += 0.01f) {
            engine::Director::getInstance()->step(0.01f);
            largest = std::max(largest, node->getScaleX());
        }
        return largest;
    }

    engine::Scene* _scene = nullptr;
};

}  // namespace

TEST_F(UtilTest, CommaStringGroupsThousands) {
    struct Case {
        int n;
        const char* separator;
        const char* text;
    };
    // Grouping counts from the right, so 999 stays whole and 12005 splits into 12 and 005.
    // Negative numbers are expected without groups: -5000 stays -5000.
    const Case cases[] = {
        {0, ",", "0"},
        {999, ",", "999"},
        {1000, ",", "1,000"},
        {12005, ",", "12,005"},
        {999999, ",", "999,999"},
        {1000000, ",", "1,000,000"},
        {1234567, ",", "1,234,567"},
        {1234567, ".", "1.234.567"},
        {1002003004, ",", "1,002,003,004"},
        {INT_MAX, ",", "2,147,483,647"},
        {-5000, ",", "-5000"},
        {1234, "", "1234"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Util::getCommaString(c.n, c.separator), c.text) << c.n;
    EXPECT_EQ(Util::getString(-42), "-42");
    EXPECT_EQ(Util::getString(305), "305");
}

TEST_F(UtilTest, SizeIsTheContentSizeTimesTheScale) {
    engine::Node* n = engine::Node::create();
    n->setContentSize(engine::Size(100, 40));
    n->setScale(0.5f, 2.0f);
    // Width and height use their own scale: 100 * 0.5 = 50 and 40 * 2 = 80.
    EXPECT_EQ(Util::getSize(n), engine::Size(50, 80));
    EXPECT_EQ(Util::getSize(nullptr), engine::Size(0, 0));
}

TEST_F(UtilTest, ButtonClickSwellsToItsOwnScaleAndBackThenCallsOnce) {
    engine::Node* button = engine::Node::create();
    button->setScale(0.5f, 0.8f);
    _scene->addChild(button);
    int calls = 0;
    Util::doButtonClick(button, [&] { ++calls; });
    const float largest = run(button, 0.3f);
    // The target is 0.5 * 1.08 = 0.54; the tolerance is there because 10 ms frames can step past
    // the peak.
    EXPECT_NEAR(largest, 0.5f * 1.08f, 0.005f) << "swells to 108 % of its own scale";
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.5f);
    EXPECT_FLOAT_EQ(button->getScaleY(), 0.8f);
    EXPECT_EQ(calls, 1);

    // Several press steps in one long frame still call exactly once.
    Util::doButtonClick(button, [&] { ++calls; });
    engine::Director::getInstance()->step(1.0f);
    EXPECT_EQ(calls, 2);
    EXPECT_FLOAT_EQ(button->getScaleX(), 0.5f);
}

TEST_F(UtilTest, ClickActionForANullNodeCountsAsScaleOne) {
    // Without a node the steps aim at scales around 1 instead of the runner's own, so a node at 3
    // shrinks at once and ends at 1.
    engine::FiniteTimeAction* action = Util::getButtonClickAction(nullptr, nullptr);
    ASSERT_NE(action, nullptr);
    EXPECT_NEAR(action->getDuration(), 0.12f, 1e-6);
    engine::Node* n = engine::Node::create();
    n->setScale(3.0f);
    _scene->addChild(n);
    n->runAction(action);
    const float largest = run(n, 0.3f);
    EXPECT_FLOAT_EQ(largest, 3.0f) << "the first step already scales towards 1.08";
    EXPECT_FLOAT_EQ(n->getScaleX(), 1.0f);
    Util::doButtonClick(nullptr, [] { FAIL() << "no node, no click"; });
}

TEST_F(UtilTest, ChangeParentKeepsTheNodeAliveWithItsPlaceAndOrder) {
    engine::Node* a = engine::Node::create();
    engine::Node* b = engine::Node::create();
    _scene->addChild(a);
    _scene->addChild(b);
    engine::Node* piece = engine::Node::create();
    piece->setPosition(12, 34);
    a->addChild(piece, 7);
    engine::Director::getInstance()->step(0.01f);  // drains the pool: only `a` owns it now

    Util::changeParent(piece, b);
    // A second drain shows that the new parent really holds the node, and lets the count below
    // settle at exactly one reference.
    engine::Director::getInstance()->step(0.01f);
    ASSERT_EQ(piece->getParent(), b);
    EXPECT_EQ(a->getChildrenCount(), 0u);
    EXPECT_EQ(piece->getLocalZOrder(), 7);
    EXPECT_EQ(piece->getPosition(), engine::Vec2(12, 34));
    EXPECT_EQ(piece->getReferenceCount(), 1u);
    Util::changeParent(nullptr, b);
    Util::changeParent(piece, nullptr);
    EXPECT_EQ(piece->getParent(), b);
}
