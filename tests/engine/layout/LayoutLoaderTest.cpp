/*
 * Loads small layout files and checks the node trees and timelines built from them, down to the
 * log lines written for bad input. Most tests share one layout, dialog.csb: its nodes are built by
 * createNode, its animation by createTimeline, and the two meet when the timeline is run as an
 * action on the root or on a node taken out of the tree. Steps of 1/60 second move such a timeline
 * by one frame, so step counts in the tests can be read as frame numbers. The last test checks the
 * easing curves by themselves.
 */
#include "engine/layout/LayoutLoader.h"

#include <gtest/gtest.h>

#include "engine/core/EngineTestFixture.h"
#include "engine/platform/Log.h"
#include "engine/render/RenderFixtures.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"

using namespace engine;

class LayoutTest : public engine::test::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        // Layouts name their pictures by sprite frame, so the sheet has to be in the cache before
        // a test builds a layout.
        ASSERT_TRUE(SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/sheet.plist"));
    }
    void TearDown() override {
        // The loader's cache outlives a single test, so it is emptied here and the next test reads
        // its files afresh.
        LayoutLoader::purgeCache();
        EngineTest::TearDown();
    }
    // As a member it is set up before SetUp runs and goes away after TearDown, so it covers both.
    FixtureScope fixtures;
};

TEST_F(LayoutTest, BuildsTypedChildrenFoundByNameWithTheirProperties) {
    // Capturing starts before the layout is built, because the messages checked at the end are
    // written during createNode.
    LogCapture log;
    Node* root = LayoutLoader::createNode("layout/dialog.csb");
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->getName(), "root");
    EXPECT_EQ(root->getContentSize(), Size(200, 100));
    EXPECT_EQ(root->getAnchorPoint(), Vec2::ZERO) << "a Node's default anchor is (0, 0)";

    auto* body = root->getChildByName<Sprite>("body");
    ASSERT_NE(body, nullptr);
    EXPECT_EQ(body->getAnchorPoint(), Vec2(0.5f, 0.5f));
    EXPECT_EQ(body->getContentSize(), Size(10, 10)) << "size defaults to the frame's source size";
    EXPECT_EQ(body->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("images/test/red.png"));
    // The label is a child of body, not of root, so a lookup among the root's direct children
    // would miss it.
    auto* label = dynamic_cast<TextBMFont*>(LayoutLoader::findChildRecursive(root, "label"));
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->getString(), "AB");

    auto* button = root->getChildByName<Button>("btn_ok");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->getTitleText(), "OK");
    EXPECT_EQ(root->getChildren().front(), button) << "z -1 draws before z 0 siblings";

    auto* scroll = root->getChildByName<ScrollView>("scroll");
    ASSERT_NE(scroll, nullptr);
    EXPECT_EQ(scroll->getViewSize(), Size(100, 50));
    EXPECT_NE(scroll->getInnerContainer()->getChildByName("row"), nullptr)
        << "a scroll view's children go into its inner container";

    EXPECT_EQ(LayoutLoader::getCustomProperty(root), "promo:42");
    EXPECT_EQ(LayoutLoader::getCustomProperty(body), "red one");
    // A node without a custom property gives an empty string.
    EXPECT_EQ(LayoutLoader::getCustomProperty(button), "");

    // Bad parts are logged with the file and the node, and left out.
    Node* odd = root->getChildByName("odd");
    ASSERT_NE(odd, nullptr) << "an unknown type is built as a plain node";
    EXPECT_EQ(odd->getPosition(), Vec2(1, 2));
    EXPECT_EQ(log.count("layout/dialog.csb: node \"odd\": unknown type \"Wobbly\""), 1);
    auto* broken = root->getChildByName<Sprite>("broken");
    // A bad property does not cost the node itself: the sprite exists, with no picture.
    ASSERT_NE(broken, nullptr);
    EXPECT_EQ(broken->getSpriteFrame(), nullptr);
    EXPECT_EQ(log.count("node \"broken\": \"image\": no sprite frame or image \"images/none.png\""),
              1);
    EXPECT_EQ(log.count("node \"broken\": \"position\" must be [x, y]"), 1);
    // One line for "odd" and two for "broken" make three, so nothing else in the layout caused a
    // complaint.
    EXPECT_EQ(log.lines().size(), 3u);
}

TEST_F(LayoutTest, NestedLayoutCarriesItsOwnPausedTimelineUnderTheNodesTag) {
    Node* root = LayoutLoader::createNode("layout/dialog.csb");
    ASSERT_NE(root, nullptr);
    Node* inner = root->getChildByName("inner");
    ASSERT_NE(inner, nullptr);
    ASSERT_EQ(inner->getChildrenCount(), 1u);
    EXPECT_EQ(inner->getChildren()[0]->getName(), "innerRoot");
    // The nested layout's timeline already runs as an action on the node that holds it, found by
    // that node's tag. It stands still until someone plays it.
    auto* t = dynamic_cast<Timeline*>(inner->getActionByTag(7));
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getDuration(), 10);
    EXPECT_FALSE(t->isPlaying());
}

TEST_F(LayoutTest, TimelinePlaysNamedRangesAndCallsBack) {
    Node* root = LayoutLoader::createNode("layout/dialog.csb");
    scene->addChild(root);
    Timeline* t = LayoutLoader::createTimeline("layout/dialog.csb");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->getDuration(), 40);
    int lastFrames = 0, normalEnds = 0, explodeEnds = 0;
    t->setLastFrameCallFunc([&] { ++lastFrames; });
    t->setAnimationEndCallFunc("normal", [&] { ++normalEnds; });
    t->setAnimationEndCallFunc("explode", [&] { ++explodeEnds; });
    root->runAction(t);
    // Playing a named range returns whether the name exists; an unknown name gives false further
    // down.
    ASSERT_TRUE(t->play("normal", true));
    auto* body = root->getChildByName<Sprite>("body");
    Node* label = body->getChildByName("label");

    step(1.0f / 60, 15);  // frame 15 of 0..30: halfway along x 50 → 80
    EXPECT_NEAR(body->getPositionX(), 65.0f, 0.01f);
    EXPECT_TRUE(label->isVisible()) << "the visible track switches only at frame 20";
    step(1.0f / 60, 5);
    EXPECT_FALSE(label->isVisible());
    step(1.0f / 60, 10);  // reaches frame 30: the range's end
    EXPECT_EQ(lastFrames, 1);
    EXPECT_EQ(normalEnds, 1);
    step(1.0f / 60, 31);  // loops once more
    // 61 steps since play have reached the range's end twice and not yet a third time.
    EXPECT_EQ(lastFrames, 2);
    EXPECT_EQ(explodeEnds, 0) << "a looped range never reaches frames past its end";

    ASSERT_TRUE(t->play("explode", false));
    // The range starts at frame 31, so four steps lead to 35.
    step(1.0f / 60, 4);  // frame 35: the frame track switches picture
    EXPECT_EQ(body->getSpriteFrame(),
              SpriteFrameCache::getInstance()->getSpriteFrameByName("images/test/blue.png"));
    // Ten more steps would lead to 45, past the last frame, 40. The end callback still comes just
    // once, as this range does not loop.
    step(1.0f / 60, 10);
    EXPECT_EQ(explodeEnds, 1);
    EXPECT_EQ(body->getOpacity(), 0) << "a finished range leaves its last frame's value";
    EXPECT_FALSE(t->isPlaying());
    EXPECT_FALSE(t->play("missing", true));

    // Going to a frame applies it at once, with no step. It also works backwards: x returns to 50
    // + 30 * 15 / 30 = 65, and the label hidden at frame 20 shows again.
    t->gotoFrameAndPause(15);
    EXPECT_NEAR(body->getPositionX(), 65.0f, 0.01f);
    EXPECT_TRUE(label->isVisible());
}

TEST_F(LayoutTest, TimelineRunOnADetachedChildFindsTracksWrittenFromTheRoot) {
    // A piece takes its layout's "body" out of the tree and plays the timeline on it; the
    // tracks still name "body" and "body/label" from the layout's root.
    Node* root = LayoutLoader::createNode("layout/dialog.csb");
    // The reference keeps the body alive between leaving the layout's root and joining the scene,
    // when no parent holds it.
    RefPtr<Node> body(root->getChildByName("body"));
    body->removeFromParent();
    scene->addChild(body.get());
    Timeline* t = LayoutLoader::createTimeline("layout/dialog.csb");
    ASSERT_NE(t, nullptr);
    body->runAction(t);
    ASSERT_TRUE(t->play("normal", false));
    step(1.0f / 60, 15);
    EXPECT_NEAR(body->getPositionX(), 65.0f, 0.01f) << "the track \"body\" is the body itself";
    step(1.0f / 60, 5);
    EXPECT_FALSE(body->getChildByName("label")->isVisible()) << "\"body/label\" is its child";
}

TEST_F(LayoutTest, ANewerTimelineOnTheSameNodeRetiresTheOlder) {
    Node* root = LayoutLoader::createNode("layout/dialog.csb");
    scene->addChild(root);
    for (int i = 0; i < 5; ++i) {
        Timeline* t = LayoutLoader::createTimeline("layout/dialog.csb");
        root->runAction(t);
        t->play("normal", true);
        step();
    }
    // One more frame passes before the count, so an older timeline need not leave at the very
    // moment a newer one is run. Of the five started, one remains.
    step();
    EXPECT_EQ(root->getNumberOfRunningActions(), 1u);
}

TEST_F(LayoutTest, CallbackMayRemoveTheTreeItAnimates) {
    Node* root = LayoutLoader::createNode("layout/dialog.csb");
    scene->addChild(root);
    Timeline* t = LayoutLoader::createTimeline("layout/dialog.csb");
    root->runAction(t);
    bool done = false;
    t->setLastFrameCallFunc([&] {
        // This removes the node whose action is calling back, so the timeline has to survive until
        // the callback returns.
        root->removeFromParent();
        done = true;
    });
    t->gotoFrameAndPlay(0, false);
    // The whole timeline is 40 frames long, so the last few of these 45 steps run with the tree
    // already gone.
    step(1.0f / 60, 45);
    EXPECT_TRUE(done);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(LayoutTest, UnreadableFilesLogOnceAndLoadAsNothing) {
    struct Case {
        const char* file;
        const char* problem;
    } cases[] = {
        {"layout/broken.csb", "not valid JSON"},
        {"layout/noroot.csb", "no \"root\""},
        {"layout/absent.csb", "missing"},
    };
    for (const Case& c : cases) {
        // A new capture for each file keeps the counts apart. Two failed loads give one line, so
        // the second call must know that the file was already reported.
        LogCapture log;
        EXPECT_EQ(LayoutLoader::createNode(c.file), nullptr) << c.file;
        EXPECT_EQ(LayoutLoader::createTimeline(c.file), nullptr) << c.file;
        ASSERT_EQ(log.lines().size(), 1u) << c.file;
        EXPECT_TRUE(log.contains(c.file));
        EXPECT_TRUE(log.contains(c.problem)) << log.lines()[0].message;
    }
}

TEST(LayoutEase, CurvesStartAtZeroAndEndAtOne) {
    // The loop relies on Linear being the first curve, Step the last, and the values between them
    // having no gaps. A curve added after Step would not be tested.
    for (int e = int(Ease::Linear); e <= int(Ease::Step); ++e) {
        EXPECT_NEAR(applyEase(Ease(e), 0.0f), 0.0f, 1e-5f) << e;
        EXPECT_NEAR(applyEase(Ease(e), 1.0f), 1.0f, 1e-5f) << e;
    }
    EXPECT_NEAR(applyEase(Ease::SineInOut, 0.5f), 0.5f, 1e-5f);
    // Step holds the start value for the entire stretch and jumps at the very end: 0 at 0.99, 1 at
    // 1.
    EXPECT_EQ(applyEase(Ease::Step, 0.99f), 0.0f);
}
