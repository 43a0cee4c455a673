// Director: scene stack, transitions and their hook order, exact fit, the frame step.
#include <string>
#include <vector>

#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/EngineTestFixture.h"
#include "engine/core/Scene.h"
#include "engine/core/Transition.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "engine/render/NullRenderer.h"

namespace engine::test {
namespace {

// Puts scenes that log their hooks on the director, switches between them and compares the log
// with an exact list, so a missing, extra or misplaced call fails. The log is usually cleared
// after the set-up, which leaves just the hooks of the switch under test. replaceScene, pushScene
// and popScene are judged after one or more steps, while runWithScene is expected to act at once.
// Further tests cover the mapping from window to design points, drawing, frame hooks and
// destruction. They all share one singleton director, which is destroyed after each test.
constexpr float kFrame = 1.0f / 60.0f;
using Log = std::vector<std::string>;

// A scene that records its hooks.
class HookScene : public Scene {
public:
    static HookScene* create(const std::string& name, Log* log) {
        HookScene* s = createAutoreleased<HookScene>();
        s->setName(name);
        // The scene keeps a plain pointer, so the log must outlive it, up to the cleanup call that
        // comes when the director is destroyed.
        s->_log = log;
        return s;
    }
    void onEnter() override {
        _log->push_back(getName() + ".onEnter");
        Scene::onEnter();
    }
    void onEnterTransitionDidFinish() override {
        _log->push_back(getName() + ".onEnterTransitionDidFinish");
        Scene::onEnterTransitionDidFinish();
    }
    void onExitTransitionDidStart() override {
        _log->push_back(getName() + ".onExitTransitionDidStart");
        Scene::onExitTransitionDidStart();
    }
    void onExit() override {
        _log->push_back(getName() + ".onExit");
        Scene::onExit();
    }
    void cleanup() override {
        _log->push_back(getName() + ".cleanup");
        Scene::cleanup();
    }

private:
    Log* _log = nullptr;
};

class DirectorTest : public ::testing::Test {
protected:
    // Destroying the director here, while the log member still exists, lets the last scenes write
    // their hooks to it. It also gives the next test a new director.
    void TearDown() override { Director::destroyInstance(); }
    void step(float dt = kFrame, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            Director::getInstance()->step(dt);
    }
    Log log;
};

TEST_F(DirectorTest, ReplaceWithFadeCallsHooksInOrderAndCleansUpTheOldScene) {
    Director* d = Director::getInstance();
    d->runWithScene(HookScene::create("title", &log));
    log.clear();
    d->replaceScene(TransitionFade::create(1.0f, HookScene::create("map", &log)));
    step();
    EXPECT_EQ(log, (Log{"title.onExitTransitionDidStart", "map.onEnter"}));
    log.clear();
    // Together with the step before and the three after it, this brackets the end of the
    // one-second fade: 58 frames are about 0.97 s and still short of it, 61 are past it.
    step(kFrame, 58);
    EXPECT_TRUE(log.empty()) << "nothing happens during the fade";
    step(kFrame, 3);
    // The old scene leaves before the new one hears that the transition is over, and its cleanup
    // comes last.
    EXPECT_EQ(log, (Log{"title.onExit", "map.onEnterTransitionDidFinish", "title.cleanup"}));
    ASSERT_NE(d->getRunningScene(), nullptr);
    EXPECT_EQ(d->getRunningScene()->getName(), "map");
    EXPECT_EQ(d->getSceneCount(), 1u);
}

TEST_F(DirectorTest, FadeCoversTheScreenAtHalfTimeAndDrawsNothingAtTheEnds) {
    Director* d = Director::getInstance();
    NullRenderer renderer;
    d->setRenderer(&renderer);
    d->runWithScene(Scene::create());
    auto* fade = TransitionFade::create(1.0f, Scene::create(), Color3B(10, 20, 30));
    d->replaceScene(fade);
    step();
    EXPECT_EQ(renderer.drawCallsLastFrame(), 0) << "the overlay starts transparent";
    step(kFrame, 30);  // the fade's actions start on the frame after the switch
    EXPECT_EQ(fade->getOverlay()->getDisplayedOpacity(), 255);
    // Both scenes are empty, so the overlay is the only thing that can cause a draw call.
    EXPECT_EQ(renderer.drawCallsLastFrame(), 1) << "the colour quad covers the scenes";
    step(kFrame, 31);
    EXPECT_EQ(renderer.drawCallsLastFrame(), 0) << "and fades away over the new scene";
    // The renderer is a local and dies before TearDown destroys the director, which must not be
    // left with a pointer to it.
    d->setRenderer(nullptr);
}

TEST_F(DirectorTest, PushWithFadeKeepsTheSceneBelowAndPopReturnsToIt) {
    Director* d = Director::getInstance();
    HookScene* map = HookScene::create("map", &log);
    d->runWithScene(map);
    log.clear();
    d->pushScene(TransitionFade::create(1.0f, HookScene::create("play", &log)));
    step(kFrame, 70);
    // There is no map.cleanup in the list: the scene below stays on the stack with its state, and
    // the pop further down enters the same object again.
    EXPECT_EQ(log, (Log{"map.onExitTransitionDidStart", "play.onEnter", "map.onExit",
                        "play.onEnterTransitionDidFinish"}))
        << "a pushed-over scene is not cleaned up";
    EXPECT_EQ(d->getSceneCount(), 2u);
    log.clear();
    d->popScene();
    step();
    // Without a transition the two scenes never overlap: the popped one is exited and cleaned up
    // before the one below enters.
    EXPECT_EQ(log, (Log{"play.onExitTransitionDidStart", "play.onExit", "play.cleanup",
                        "map.onEnter", "map.onEnterTransitionDidFinish"}));
    EXPECT_EQ(d->getRunningScene(), map);
}

TEST_F(DirectorTest, PopWithFadeCleansUpThePoppedSceneAtTheEnd) {
    Director* d = Director::getInstance();
    HookScene* map = HookScene::create("map", &log);
    d->runWithScene(map);
    d->pushScene(HookScene::create("play", &log));
    step();
    log.clear();
    // The function receives the scene that is about to return and wraps it in a transition. That
    // wrapper is gone when the fade ends, and the running scene is the map itself.
    d->popScene([](Scene* below) { return TransitionFade::create(0.5f, below); });
    step(kFrame, 40);
    // With a fade both scenes are live for a while, so map enters before play exits, the other way
    // round from a plain pop.
    EXPECT_EQ(log, (Log{"play.onExitTransitionDidStart", "map.onEnter", "play.onExit",
                        "map.onEnterTransitionDidFinish", "play.cleanup"}));
    EXPECT_EQ(d->getRunningScene(), map);
    EXPECT_EQ(d->getSceneCount(), 1u);
}

TEST_F(DirectorTest, PopFromAnActionCallbackOfThePoppedScene) {
    Director* d = Director::getInstance();
    Scene* map = Scene::create();
    d->runWithScene(map);
    Scene* play = Scene::create();
    d->pushScene(play);
    step();
    RefPtr<Node> n = Node::create();  // kept to look at it after its scene is gone
    play->addChild(n);
    // The pop is asked for while this scene's own actions are being stepped. The delay behind the
    // callback would keep the sequence alive until 0.8 s, so finding no actions after 20 frames,
    // about 0.33 s, proves that the cleanup stopped it.
    n->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([d] { d->popScene(); }),
                                  DelayTime::create(0.5f)));
    step(kFrame, 20);
    EXPECT_EQ(d->getRunningScene(), map);
    EXPECT_EQ(n->getNumberOfRunningActions(), 0u) << "the popped scene was cleaned up";
}

TEST_F(DirectorTest, InputIsDroppedDuringATransition) {
    Director* d = Director::getInstance();
    d->runWithScene(Scene::create());
    d->replaceScene(TransitionFade::create(0.5f, Scene::create()));
    step();
    EXPECT_FALSE(d->getEventDispatcher()->isEnabled());
    step(kFrame, 40);
    EXPECT_TRUE(d->getEventDispatcher()->isEnabled());
}

TEST_F(DirectorTest, SecondRunWithSceneReplacesTheRunningSceneAtOnce) {
    Director* d = Director::getInstance();
    d->runWithScene(HookScene::create("first", &log));
    log.clear();
    // The capture begins after the first runWithScene, so the one entry counted below belongs to
    // the second call.
    LogCapture capture;
    d->runWithScene(HookScene::create("second", &log));
    EXPECT_EQ(log, (Log{"first.onExitTransitionDidStart", "first.onExit", "first.cleanup",
                        "second.onEnter", "second.onEnterTransitionDidFinish"}));
    EXPECT_EQ(d->getRunningScene()->getName(), "second");
    EXPECT_EQ(d->getSceneCount(), 1u);
    EXPECT_EQ(capture.count("runWithScene"), 1);
}

TEST_F(DirectorTest, ExactFitScalesAxesIndependentlyAndFlipsWindowY) {
    Director* d = Director::getInstance();
    d->setFrameSize(1080, 2340);
    EXPECT_EQ(d->getWinSize(), Size(720, 1280)) << "the game always sees the design size";
    // 1080 / 720 = 1.5 across and 2340 / 1280, about 1.83, upwards: each axis has its own factor,
    // so the picture may be stretched.
    EXPECT_FLOAT_EQ(d->getScaleX(), 1.5f);
    EXPECT_FLOAT_EQ(d->getScaleY(), 2340.0f / 1280.0f);
    Vec2 topLeft = d->convertWindowPixelsToDesign(Vec2(0, 0));
    EXPECT_TRUE(topLeft.fuzzyEquals(Vec2(0, 1280), 1e-3f));
    // The window's y runs down and the design's runs up, so the bottom row 2340 becomes 0, and 540
    // / 1.5 = 360.
    Vec2 p = d->convertWindowPixelsToDesign(Vec2(540, 2340));
    EXPECT_TRUE(p.fuzzyEquals(Vec2(360, 0), 1e-3f));
}

TEST_F(DirectorTest, KeepingTheDesignShapeCentresTheGameWithBarsAndMapsTouchesIntoIt) {
    Director* d = Director::getInstance();
    d->setKeepsDesignAspect(true);
    struct Case {
        Size surface, frame;
        Vec2 origin;
    };
    // The smaller of the two axis scales wins. For 1280 by 720 it is 720 / 1280 = 0.5625, so the
    // game is 720 * 0.5625 = 405 pixels wide. The 875 left over are split into 437.5 a side, and
    // the origin is the whole pixel 437.
    for (const Case& c : {Case{{1280, 720}, {405, 720}, {437, 0}},   // wide: bars left and right
                          Case{{720, 1600}, {720, 1280}, {0, 160}},  // tall: bars above and below
                          Case{{360, 640}, {360, 640}, {0, 0}}}) {   // the design's own shape
        d->setFrameSize(c.surface.width, c.surface.height);
        EXPECT_EQ(d->getFrameSize(), c.frame);
        EXPECT_TRUE(d->getFrameOrigin().fuzzyEquals(c.origin, 1e-3f));
        EXPECT_FLOAT_EQ(d->getScaleX(), d->getScaleY()) << "nothing is stretched";
        const Vec2 centre = d->convertWindowPixelsToDesign(
            Vec2(c.origin.x + c.frame.width / 2, c.origin.y + c.frame.height / 2));
        EXPECT_TRUE(centre.fuzzyEquals(Vec2(360, 640), 1e-3f));
    }
    d->setFrameSize(1280, 720);
    // (10 - 437) / 0.5625 is about -759: the point is not clamped to the edge, so it lies outside
    // the design area.
    EXPECT_LT(d->convertWindowPixelsToDesign(Vec2(10, 360)).x, 0) << "a touch on a bar misses";
    // Changing the setting recomputes the frame from the surface size already given, with no new
    // setFrameSize call.
    d->setKeepsDesignAspect(false);
    EXPECT_EQ(d->getFrameSize(), Size(1280, 720)) << "exact fit again";
}

TEST_F(DirectorTest, StepDrawsThroughTheRendererAtFramePixelSize) {
    Director* d = Director::getInstance();
    NullRenderer renderer;
    d->setRenderer(&renderer);
    d->setFrameSize(360, 640);
    d->runWithScene(Scene::create());
    step(kFrame, 3);
    EXPECT_EQ(renderer.getFrameCount(), 3);
    EXPECT_EQ(renderer.getPixelWidth(), 360);
    EXPECT_EQ(renderer.getPixelHeight(), 640);
    d->pause();
    step();
    EXPECT_EQ(renderer.getFrameCount(), 4) << "a paused engine still draws";
    d->setRenderer(nullptr);
}

TEST_F(DirectorTest, FrameHooksRunEveryFrameEvenWhilePausedAndMayRemoveThemselves) {
    Director* d = Director::getInstance();
    int calls = 0;
    int id = 0;
    // The hook captures id by reference because its value is known only once addFrameHook has
    // returned. By the third call it is set, and the hook then removes itself while the hooks are
    // being run.
    id = d->addFrameHook([&](float) {
        if (++calls == 3)
            d->removeFrameHook(id);
    });
    d->pause();
    step(kFrame, 5);
    EXPECT_EQ(calls, 3);
}

TEST_F(DirectorTest, DestroyingTheDirectorFreesScenesAndPendingObjects) {
    Director* d = Director::getInstance();
    d->runWithScene(HookScene::create("only", &log));
    // Nothing but the autorelease pool refers to this node, and no frame follows that would drain
    // it, so destroyInstance has to empty the pool itself.
    Node::create();  // still in the pool
    Director::destroyInstance();
    EXPECT_EQ(log.back(), "only.cleanup");
    EXPECT_EQ(AutoreleasePool::getInstance().size(), 0u);
    // peekInstance must not create a director, or this check could not see that it is gone.
    // TearDown then calls destroyInstance a second time, which has to be harmless.
    EXPECT_EQ(Director::peekInstance(), nullptr);
}

}  // namespace
}  // namespace engine::test
