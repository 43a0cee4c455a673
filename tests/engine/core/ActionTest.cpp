// Actions: exact end values, composites under long frames, callbacks exactly once, and
// removal from inside callbacks.
#include <cmath>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/ActionManager.h"
#include "engine/core/EngineTestFixture.h"
#include "engine/core/Node.h"

namespace engine::test {
namespace {

// Gives actions to a node in a running scene, steps the director and compares the node's
// properties: with equality once an action has ended, mostly with a tolerance while it is midway.
// Time comes either as many frames of kFrame or as one long frame, and both must lead to the same
// end. Callbacks count into locals captured by reference, which shows how often they ran and in
// what order. The easing curves are checked first on their own, as plain functions without a node.
constexpr float kFrame = 1.0f / 60.0f;

class ActionTest : public EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        node = Node::create();
        // The scene's reference keeps the autoreleased node alive. The fixture has a raw pointer,
        // so a test that removes the node must hold its own reference to look at it afterwards.
        scene->addChild(node);
    }
    Node* node = nullptr;
};

TEST(ActionEase, CurvesMatchTheirFormulasAtKnownTimes) {
    const float pi = 3.14159265358979f;
    struct Case {
        const char* name;
        float (*curve)(float);
        float t;
        float expected;
    };
    // The samples are picked by piece: bounceOut changes arc at 1/2.75, 2/2.75 and 2.5/2.75, which
    // puts 0.2, 0.5 and 0.95 in the first, second and last. bounceIn mirrors bounceOut, so t = 0.8
    // gives 1 - bounceOut(0.2) = 1 - 0.3025 = 0.6975. backOut passes its target on the way: at 0.5
    // it is about 1.088.
    const Case cases[] = {
        {"sineIn", tween::sineIn, 0.5f, 1.0f - std::cos(0.25f * pi)},
        {"sineOut", tween::sineOut, 0.5f, std::sin(0.25f * pi)},
        {"sineInOut", tween::sineInOut, 0.25f, -0.5f * (std::cos(0.25f * pi) - 1.0f)},
        {"backOut", tween::backOut, 0.5f, 0.25f * (2.70158f * -0.5f + 1.70158f) + 1.0f},
        {"backOut peak", tween::backOut, 0.8f, 0.04f * (2.70158f * -0.2f + 1.70158f) + 1.0f},
        {"bounceOut first arc", tween::bounceOut, 0.2f, 7.5625f * 0.04f},
        {"bounceOut second arc", tween::bounceOut, 0.5f,
         7.5625f * (0.5f - 1.5f / 2.75f) * (0.5f - 1.5f / 2.75f) + 0.75f},
        {"bounceOut last arc", tween::bounceOut, 0.95f,
         7.5625f * (0.95f - 2.625f / 2.75f) * (0.95f - 2.625f / 2.75f) + 0.984375f},
        {"bounceIn", tween::bounceIn, 0.8f, 1.0f - 7.5625f * 0.04f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve(c.t), c.expected, 1e-5f) << c.name << " at t = " << c.t;
    }
    // Elastic, period 0.3: 2^(-10t) · sin((t − p/4) · 2π / p) + 1 and its mirror.
    float t = 0.3f;
    // Here the sine is at 1.5 pi, so the value is 1 - 0.125 = 0.875.
    EXPECT_NEAR(tween::elasticOut(t, 0.3f),
                std::pow(2.0f, -3.0f) * std::sin((t - 0.075f) * 2 * pi / 0.3f) + 1.0f, 1e-5f);
    // The mirror is 1 - elasticOut(1 - t): elasticOut(0.7) is about 1.0039, so this is about
    // -0.0039, a small swing below the start.
    EXPECT_NEAR(tween::elasticIn(t, 0.3f),
                -std::pow(2.0f, -7.0f) * std::sin((-0.7f - 0.075f) * 2 * pi / 0.3f), 1e-5f);
    // A second period shows that the argument is used: the sine is -0.5 here, which gives 1 -
    // 0.03125 / 2 = 0.984375.
    EXPECT_NEAR(tween::elasticOut(0.5f, 0.6f),
                std::pow(2.0f, -5.0f) * std::sin((0.5f - 0.15f) * 2 * pi / 0.6f) + 1.0f, 1e-5f);
    // Every curve starts at 0 and ends at 1.
    for (auto f : {tween::sineIn, tween::sineOut, tween::sineInOut, tween::backIn, tween::backOut,
                   tween::bounceIn, tween::bounceOut}) {
        EXPECT_NEAR(f(0.0f), 0.0f, 1e-6f);
        EXPECT_NEAR(f(1.0f), 1.0f, 1e-6f);
    }
}

TEST_F(ActionTest, EasedMoveIsAtTheCurveValueMidwayAndExactAtTheEnd) {
    node->setPosition(0, 0);
    node->runAction(EaseSineOut::create(MoveTo::create(1.0f, Vec2(100, 0))));
    step(0.25f);
    EXPECT_NEAR(node->getPositionX(), 100.0f * tween::sineOut(0.25f), 1e-3f);
    step(0.25f);
    EXPECT_NEAR(node->getPositionX(), 100.0f * tween::sineOut(0.5f), 1e-3f);
    step(0.5f);
    // MoveBy takes its start from where the first move ended, so the final check of (100, 10)
    // covers both actions. 90 frames are 1.5 s, well past the end of the elastic swing.
    node->runAction(EaseElasticOut::create(MoveBy::create(1.0f, Vec2(0, 10))));
    step(kFrame, 90);
    EXPECT_EQ(node->getPosition(), Vec2(100, 10)) << "finished actions leave exact end values";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, EveryTweenEndsExactlyAtItsTarget) {
    node->setPosition(0.1f, 0.7f);
    node->setScale(0.3f);
    node->setOpacity(17);
    // The spawn lasts as long as its longest part, 0.3 s, and the shorter tweens must hold their
    // end values until then. The targets are mostly fractions that floats cannot hold exactly,
    // where start + (end - start) may round to a neighbour of end. The equality checks below
    // therefore need the end value itself.
    node->runAction(Spawn::create(MoveTo::create(0.15f, Vec2(0.3f, 1.9f)),
                                  ScaleTo::create(0.2f, 1.08f, 0.7f), RotateTo::create(0.1f, 33.3f),
                                  FadeTo::create(0.3f, 180), TintTo::create(0.1f, 1, 2, 3)));
    step(kFrame, 30);
    EXPECT_EQ(node->getPosition(), Vec2(0.3f, 1.9f));
    EXPECT_EQ(node->getScaleX(), 1.08f);
    EXPECT_EQ(node->getScaleY(), 0.7f);
    EXPECT_EQ(node->getRotation(), 33.3f);
    EXPECT_EQ(node->getOpacity(), 180);
    EXPECT_EQ(node->getColor(), Color3B(1, 2, 3));
}

TEST_F(ActionTest, ByActionsAreRelativeToTheStart) {
    node->setPosition(10, 10);
    node->setScale(2.0f);
    node->setRotation(10);
    node->runAction(Sequence::create(MoveBy::create(0.1f, Vec2(5, -5)), ScaleBy::create(0.1f, 1.5f),
                                     RotateBy::create(0.1f, 720)));
    // One step covers all three parts of 0.1 s. ScaleBy multiplies, 2 * 1.5 = 3, while RotateBy
    // adds and does not wrap, 10 + 720 = 730.
    step(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(15, 5));
    EXPECT_EQ(node->getScale(), 3.0f);
    EXPECT_EQ(node->getRotation(), 730.0f);
}

TEST_F(ActionTest, RotateToTakesTheShortWay) {
    node->setRotation(0);
    // 270 degrees is 90 the other way round, so the node turns from 0 through -45 to -90. The
    // rotation it ends with is -90 and not the 270 that was asked for.
    node->runAction(RotateTo::create(0.5f, 270));
    step(0.25f);
    EXPECT_NEAR(node->getRotation(), -45.0f, 1e-3f);
    step(0.25f);
    EXPECT_NEAR(node->getRotation(), -90.0f, 1e-3f);
}

TEST_F(ActionTest, OneLongFrameRunsEveryStepOfASequenceInOrderOnce) {
    std::vector<int> calls;
    node->setPosition(0, 0);
    node->runAction(Sequence::create(
        CallFunc::create([&] { calls.push_back(1); }), MoveBy::create(1.0f, Vec2(10, 0)),
        CallFunc::create([&] { calls.push_back(2); }), DelayTime::create(2.0f),
        Spawn::create(MoveBy::create(0.5f, Vec2(0, 10)),
                      Sequence::create(DelayTime::create(0.2f),
                                       CallFunc::create([&] { calls.push_back(3); }))),
        CallFunc::create([&] { calls.push_back(4); })));
    // The whole sequence takes 1 + 2 + 0.5 = 3.5 s. Time left over from one part has to flow into
    // the next, also inside the spawn, where callback 3 is due at 3.2 s and callback 4 must wait
    // until 3.5 s.
    step(10.0f);
    EXPECT_EQ(calls, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(node->getPosition(), Vec2(10, 10));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    step(10.0f);
    EXPECT_EQ(calls.size(), 4u) << "no callback runs twice";
}

TEST_F(ActionTest, CompositesAcceptVectorsAndSkipNulls) {
    int calls = 0;
    std::vector<FiniteTimeAction*> steps{CallFunc::create([&] { ++calls; }), nullptr,
                                         CallFunc::create([&] { ++calls; })};
    // The null is skipped and does not end the list: if it did, the callback behind it would be
    // lost and the total would be 2.
    node->runAction(Sequence::create(steps));
    node->runAction(Spawn::create(CallFunc::create([&] { ++calls; }), nullptr));
    step();
    EXPECT_EQ(calls, 3);
}

TEST_F(ActionTest, CallbacksRunWhenTheirTimeComesFrameByFrame) {
    int calls = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++calls; }),
                                     DelayTime::create(0.1f), CallFunc::create([&] { ++calls; })));
    step(kFrame, 5);
    EXPECT_EQ(calls, 0);
    // The sum of six rounded frame times has to count as reaching 0.1. If it fell short by a
    // rounding error, the callback would come a frame late.
    step(kFrame, 1);  // 6 frames = 0.1 s
    EXPECT_EQ(calls, 1);
    step(kFrame, 6);
    EXPECT_EQ(calls, 2);
}

TEST_F(ActionTest, ZeroDurationActionsFinishOnTheirFirstStep) {
    int calls = 0;
    node->runAction(MoveTo::create(0.0f, Vec2(5, 5)));
    node->runAction(Sequence::create(DelayTime::create(0), CallFunc::create([&] { ++calls; })));
    node->runAction(Hide::create());
    // With no duration there is nothing to divide the elapsed time by, so such actions must jump
    // to their end state. All three are done and gone after this one step.
    step();
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(node->isVisible());
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, RepeatRunsItsActionTheGivenNumberOfTimesEvenInOneFrame) {
    int calls = 0;
    node->setPosition(0, 0);
    node->runAction(Repeat::create(
        Sequence::create(MoveBy::create(0.1f, Vec2(1, 0)), CallFunc::create([&] { ++calls; })), 5));
    // 0.25 s is two full rounds and half of the third: two callbacks and x = 2 + 0.5.
    step(0.25f);
    EXPECT_EQ(calls, 2);
    EXPECT_NEAR(node->getPositionX(), 2.5f, 1e-4f);
    // Far more time than the three rounds left can use. The surplus must not start a sixth, and
    // five relative moves add up to exactly 5.
    step(5.0f);
    EXPECT_EQ(calls, 5);
    EXPECT_EQ(node->getPositionX(), 5.0f);

    int instant = 0;
    // An instant action uses up no time, so all three rounds fall into the same frame.
    node->runAction(Repeat::create(CallFunc::create([&] { ++instant; }), 3));
    step();
    EXPECT_EQ(instant, 3);
}

TEST_F(ActionTest, RepeatForeverRunsEveryRoundThatFitsInALongFrame) {
    int rounds = 0;
    node->runAction(RepeatForever::create(
        Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { ++rounds; }))));
    step(kFrame, 30);
    EXPECT_EQ(rounds, 1);
    // 2 s hold four more rounds of 0.5 s, so 1 becomes 5. A version that dropped the rest of the
    // frame after each round would count just one here.
    step(2.0f);
    EXPECT_EQ(rounds, 5);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u) << "a forever action never finishes";
}

TEST_F(ActionTest, RemoveSelfInsideASequenceRemovesTheNodeAndStopsTheRest) {
    int after = 0;
    RefPtr<Node> keep = node;  // to look at the node after its removal
    node->runAction(Sequence::create(FadeOut::create(0.2f), RemoveSelf::create(),
                                     CallFunc::create([&] { ++after; })));
    // The long frame has time left after the fade and the removal, so the last callback would run
    // in this same step if the cleanup did not stop it.
    step(1.0f);
    EXPECT_EQ(node->getParent(), nullptr);
    EXPECT_EQ(node->getOpacity(), 0);
    EXPECT_EQ(after, 0) << "cleanup stopped the sequence at its RemoveSelf";
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // The count is read a frame later, when the reference in keep must be the last one. That
    // reference also makes the raw node pointer usable in the checks above.
    step();
    EXPECT_EQ(keep->getReferenceCount(), 1u) << "the action manager let go of the node";
}

TEST_F(ActionTest, UnownedNodeWithRunningActionLivesUntilItsLastActionEnds) {
    int deaths = 0;
    class Mortal : public Node {
    public:
        int* deaths = nullptr;
        ~Mortal() override { ++*deaths; }
    };
    Mortal* m = createAutoreleased<Mortal>();
    // The destructor writes through this pointer, so it must be set before the node can die.
    m->deaths = &deaths;
    scene->addChild(m);
    m->runAction(Sequence::create(DelayTime::create(0.5f), RemoveSelf::create()));
    step(0.25f);
    EXPECT_EQ(deaths, 0);
    // This step reaches 0.5 s and runs RemoveSelf. The scene held the node, so its death has to
    // show by the time step returns, not a frame later.
    step(0.25f);
    EXPECT_EQ(deaths, 1) << "a removed node is freed at the end of the frame";
}

TEST_F(ActionTest, CallbackThatStopsAllActionsOfItsNodeIsSafe) {
    int calls = 0;
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1.0f, Vec2(100, 0)));
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         ++calls;
                                         node->stopAllActions();
                                     }),
                                     CallFunc::create([&] { ++calls; })));
    // The stopping sequence was added between two moves, so stopAllActions takes away actions on
    // both sides of the one that is running.
    node->runAction(MoveBy::create(1.0f, Vec2(0, 100)));
    step(0.2f);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
    // The first move may have advanced before the callback stopped it, so the node is compared
    // with where it stands now and not with 0.
    float x = node->getPositionX();
    step(1.0f);
    EXPECT_EQ(node->getPositionX(), x) << "stopped actions do not move the node any more";
}

TEST_F(ActionTest, CallbackThatRemovesItsNodeAndOthersIsSafe) {
    Node* other = Node::create();
    scene->addChild(other);
    other->runAction(MoveBy::create(1.0f, Vec2(1, 1)));
    node->runAction(Sequence::create(CallFunc::create([&] {
                                         other->removeFromParent();
                                         node->removeFromParent();
                                     }),
                                     MoveBy::create(1.0f, Vec2(5, 5))));
    // Both removals happen while actions are being stepped, one of them on the node whose callback
    // is running. Nothing here holds a reference to either node, so both pointers may dangle after
    // this step and only the scene is checked.
    step(2.0f);
    EXPECT_EQ(scene->getChildrenCount(), 0u);
}

TEST_F(ActionTest, CallbackCanStartNewActionsOnItsNode) {
    int second = 0;
    node->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] {
                                         node->runAction(
                                             Sequence::create(DelayTime::create(0.1f),
                                                              CallFunc::create([&] { ++second; })));
                                     })));
    // The callback runs at the end of this step and starts a second delay of 0.1 s. If that delay
    // also got time from this frame, it would end too early.
    step(0.1f);
    EXPECT_EQ(second, 0) << "an action started in a callback steps from the next frame";
    step(0.1f);
    EXPECT_EQ(second, 1);

    // The same for an action started on a node whose actions run later in the frame.
    Node* later = Node::create();
    scene->addChild(later);
    later->setPosition(0, 0);
    node->runAction(CallFunc::create([&] { later->runAction(MoveBy::create(0.1f, Vec2(6, 0))); }));
    // The delay gives this node a place after the callback's node before the frame begins. The new
    // move then joins a node that is still to be stepped in the same frame, the case where it
    // could wrongly advance at once.
    later->runAction(DelayTime::create(10.0f));  // its actions run after the callback's node
    step(1.0f / 60.0f);
    EXPECT_EQ(later->getPositionX(), 0.0f);
    step(1.0f / 60.0f);
    // One frame is 1/60 s of a 0.1 s move, a sixth of 6 points.
    EXPECT_NEAR(later->getPositionX(), 1.0f, 1e-4f);
}

TEST_F(ActionTest, StopByTagAndQueries) {
    Action* a = node->runAction(MoveBy::create(1.0f, Vec2(1, 0)));
    a->setTag(3);
    Action* b = node->runAction(DelayTime::create(1.0f));
    b->setTag(3);
    node->runAction(DelayTime::create(1.0f))->setTag(4);
    EXPECT_EQ(node->getActionByTag(3), a);
    EXPECT_EQ(node->getNumberOfRunningActions(), 3u);
    // Two actions carry tag 3 and this stops just the first one added, so the query then finds b.
    // stopAllActionsByTag is what clears the rest.
    node->stopActionByTag(3);
    EXPECT_EQ(node->getActionByTag(3), b);
    node->stopAllActionsByTag(3);
    EXPECT_EQ(node->getActionByTag(3), nullptr);
    EXPECT_EQ(node->getNumberOfRunningActions(), 1u);
    node->stopAction(node->getActionByTag(4));
    EXPECT_EQ(node->getNumberOfRunningActions(), 0u);
}

TEST_F(ActionTest, PausedNodeAndNodeOutsideTheSceneDoNotAdvance) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    node->pause();
    step(kFrame, 10);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    node->resume();
    // The move covers 60 points a second, one a frame. Ten frames give 10 because the paused
    // frames are not made up for.
    step(kFrame, 10);
    EXPECT_NEAR(node->getPositionX(), 10.0f, 1e-3f);

    // No parent owns this node yet, so the RefPtr keeps it alive while the frames go by.
    RefPtr<Node> loose = Node::create();
    loose->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    step(kFrame, 10);
    EXPECT_EQ(loose->getPositionX(), 0.0f) << "actions wait until the node enters a scene";
    scene->addChild(loose);
    step(kFrame, 10);
    EXPECT_NEAR(loose->getPositionX(), 10.0f, 1e-3f);
}

TEST_F(ActionTest, DirectorPauseFreezesActionsButFramesGoOn) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1.0f, Vec2(60, 0)));
    director->pause();
    unsigned long frames = director->getTotalFrames();
    step(kFrame, 30);
    EXPECT_EQ(node->getPositionX(), 0.0f);
    // The frame counter goes on during a pause, so it cannot serve as a measure of game time.
    EXPECT_EQ(director->getTotalFrames(), frames + 30);
    director->resume();
    step(kFrame, 30);
    EXPECT_NEAR(node->getPositionX(), 30.0f, 1e-3f);
}

TEST_F(ActionTest, ActionFloatTweensANumberToItsExactEnd) {
    std::vector<float> values;
    node->runAction(ActionFloat::create(1.0f, 10.0f, 20.0f, [&](float v) { values.push_back(v); }));
    step(0.5f);
    // One step makes one call: starting the action does not report the first value separately.
    ASSERT_EQ(values.size(), 1u);
    EXPECT_NEAR(values[0], 15.0f, 1e-4f);
    // 1.2 s in total overshoots the duration, and the last value must still be 20 and not run past
    // it.
    step(0.7f);
    EXPECT_EQ(values.back(), 20.0f);
}

TEST_F(ActionTest, ClonedActionsRunIndependently) {
    Node* other = Node::create();
    scene->addChild(other);
    auto* move = Sequence::create(MoveBy::create(0.5f, Vec2(10, 0)), ScaleTo::create(0.5f, 2));
    node->runAction(move);
    // A running action carries its own target and progress, so a second node needs a separate
    // object. The clone must copy the sequence's parts as well, or the two nodes would share them.
    other->runAction(move->clone());
    step(2.0f);
    EXPECT_EQ(node->getPositionX(), 10.0f);
    EXPECT_EQ(other->getPositionX(), 10.0f);
    EXPECT_EQ(other->getScale(), 2.0f);
}

TEST_F(ActionTest, ReversedByActionsReturnToTheStart) {
    node->setPosition(5, 5);
    node->setScale(2.0f);
    auto* bump = MoveBy::create(0.1f, Vec2(30, 0));
    auto* grow = ScaleBy::create(0.1f, 4.0f);
    // Reversing negates a move and inverts a scale: x goes 5, 35, 5 and the scale 2, 8, 2. A
    // factor of 4 has an exact inverse in floats, which lets the checks use equality.
    node->runAction(Sequence::create(bump, bump->reverse(), grow, grow->reverse()));
    step(1.0f);
    EXPECT_EQ(node->getPosition(), Vec2(5, 5));
    EXPECT_EQ(node->getScale(), 2.0f);
}

TEST_F(ActionTest, TargetedActionAnimatesAnotherNodeInsideASequence) {
    Node* child = Node::create();
    node->addChild(child);
    int calls = 0;
    node->runAction(Sequence::create(TargetedAction::create(child, FadeOut::create(0.5f)),
                                     CallFunc::create([&] { ++calls; })));
    step(0.25f);
    // Half of 255 is 127.5, so either rounding passes.
    EXPECT_NEAR(child->getOpacity(), 128, 1);
    EXPECT_EQ(node->getOpacity(), 255);
    step(0.25f);
    EXPECT_EQ(child->getOpacity(), 0);
    // The sequence waits for the targeted fade, so the callback comes at 0.5 s though the fade
    // runs on another node.
    EXPECT_EQ(calls, 1);
}

TEST_F(ActionTest, ConcurrentMoveBysAddUp) {
    node->setPosition(0, 0);
    node->runAction(MoveBy::create(1.0f, Vec2(10, 0)));
    node->runAction(MoveBy::create(1.0f, Vec2(0, 10)));
    // Each move has to add its share to the current position. If it wrote start + progress
    // instead, the later one would undo the other every frame and one axis would stay at 0. Sixty
    // small additions gather rounding errors, hence the tolerance.
    step(kFrame, 60);
    EXPECT_TRUE(node->getPosition().fuzzyEquals(Vec2(10, 10), 1e-4f));
}

}  // namespace
}  // namespace engine::test
