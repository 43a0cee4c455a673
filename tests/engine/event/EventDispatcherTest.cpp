// Event dispatch: touch claiming and swallowing, scene-graph and fixed priority order,
// subtree pause/resume, cleanup, and listener changes from inside handlers.
#include <string>
#include <vector>

#include "engine/core/EngineTestFixture.h"
#include "engine/core/Node.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/Touch.h"

namespace engine::test {
namespace {

using Log = std::vector<std::string>;

// Fixture whose listeners write one string to a shared log each time they are called, so a test
// checks who heard an event, and in what order, by comparing the whole log with a list. The
// handlers capture the fixture itself, so they are meant to run while the test is still going.
// Tests that look at the log twice clear it in between.
class EventTest : public EngineTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because the next line reads the inherited director.
        EngineTest::SetUp();
        dispatcher = director->getEventDispatcher();
    }

    // A touch listener that logs "<name>.began" etc. and claims when `claim` is set.
    EventListenerTouchOneByOne* touchListener(const std::string& name, bool claim, bool swallow) {
        auto* l = EventListenerTouchOneByOne::create();
        l->setSwallowTouches(swallow);
        // The name and the claim flag are captured by value, since both are parameters that end
        // with this call, while the handler runs later during a step. The returned flag is the
        // claim: true makes this listener follow the rest of the touch.
        l->onTouchBegan = [this, name, claim](Touch*, Event*) {
            log.push_back(name + ".began");
            return claim;
        };
        l->onTouchMoved = [this, name](Touch*, Event*) { log.push_back(name + ".moved"); };
        l->onTouchEnded = [this, name](Touch*, Event*) { log.push_back(name + ".ended"); };
        l->onTouchCancelled = [this, name](Touch*, Event*) { log.push_back(name + ".cancelled"); };
        return l;
    }
    // A node in `parent` at z-order `z` with a touch listener.
    Node* touchNode(Node* parent, const std::string& name, int z, bool claim, bool swallow) {
        Node* n = Node::create();
        n->setName(name);
        parent->addChild(n, z);
        dispatcher->addEventListenerWithSceneGraphPriority(touchListener(name, claim, swallow), n);
        return n;
    }
    // A tap is a began followed by an ended at the same point, delivered by the step. A listener
    // that does not claim therefore logs one line for it, and a claiming one logs two.
    void tap() {
        input().tap(Vec2(10, 10));
        step();
    }

    EventDispatcher* dispatcher = nullptr;
    Log log;
};

// The expected order is the drawing order reversed. Drawing goes behindBack, back, backChild,
// laterTie, front: a child with negative z comes before its parent, other children after it, and
// of two siblings with equal z the one added later is drawn on top. So front hears the touch first
// and behindBack last.
TEST_F(EventTest, SceneGraphOrderIsTopmostDrawnFirst) {
    Node* back = touchNode(scene, "back", 0, false, false);
    touchNode(scene, "front", 1, false, false);
    touchNode(back, "backChild", 0, false, false);
    touchNode(back, "behindBack", -1, false, false);
    touchNode(scene, "laterTie", 0, false, false);
    tap();
    EXPECT_EQ(log, (Log{"front.began", "laterTie.began", "backChild.began", "back.began",
                        "behindBack.began"}));
}

// Tree order alone would put high (z 5) before low (z 0). A global z of 1 against the other node's
// default lifts low to the front. It is set after the listener was registered, so an order worked
// out at registration would not be enough.
TEST_F(EventTest, GlobalZOrderComesBeforeTreeOrder) {
    Node* low = touchNode(scene, "low", 0, false, false);
    touchNode(scene, "high", 5, false, false);
    low->setGlobalZOrder(1.0f);
    tap();
    EXPECT_EQ(log, (Log{"low.began", "high.began"}));
}

// Lower fixed priorities hear first: negative ones before every scene-graph listener, positive
// ones after. The listeners are added as 2, -1, -5, 1 so that registration order cannot give the
// expected result by chance.
TEST_F(EventTest, FixedPrioritiesSurroundTheSceneGraph) {
    touchNode(scene, "graph", 0, false, false);
    dispatcher->addEventListenerWithFixedPriority(touchListener("plus2", false, false), 2);
    dispatcher->addEventListenerWithFixedPriority(touchListener("minus1", false, false), -1);
    dispatcher->addEventListenerWithFixedPriority(touchListener("minus5", false, false), -5);
    dispatcher->addEventListenerWithFixedPriority(touchListener("plus1", false, false), 1);
    tap();
    EXPECT_EQ(log,
              (Log{"minus5.began", "minus1.began", "graph.began", "plus1.began", "plus2.began"}));
}

TEST_F(EventTest, ClaimerAloneGetsMovesAndEnd) {
    touchNode(scene, "bottom", 0, true, false);
    touchNode(scene, "middle", 1, false, false);
    touchNode(scene, "top", 2, true, false);
    // All three events are sent before a single step, which delivers them in the order they were
    // made. The log is thus grouped by event and, within each event, runs from top to bottom.
    input().touchBegan(Vec2(1, 1));
    input().touchMoved(Vec2(2, 2));
    input().touchEnded(Vec2(3, 3));
    step();
    EXPECT_EQ(log, (Log{"top.began", "middle.began", "bottom.began", "top.moved", "bottom.moved",
                        "top.ended", "bottom.ended"}))
        << "without swallowing every claimer follows the touch";
}

// Swallowing takes effect only together with a claim. The topmost listener has swallowing set but
// returns false, so the touch goes on to top; top claims it, and bottom gets neither the began nor
// the ended.
TEST_F(EventTest, SwallowingClaimerHidesTheTouchFromLowerListeners) {
    touchNode(scene, "bottom", 0, true, true);
    touchNode(scene, "top", 1, true, true);
    touchNode(scene, "topmostNotClaiming", 2, false, true);
    input().touchBegan(Vec2(1, 1));
    input().touchEnded(Vec2(1, 1));
    step();
    EXPECT_EQ(log, (Log{"topmostNotClaiming.began", "top.began", "top.ended"}));
}

TEST_F(EventTest, CancellingAllTouchesTellsTheClaimers) {
    touchNode(scene, "board", 0, true, true);
    input().touchBegan(Vec2(1, 1));
    step();
    // Cancelling calls the handlers straight away: the log is checked with no step in between.
    dispatcher->cancelAllTouches();
    EXPECT_EQ(log, (Log{"board.began", "board.cancelled"}));
    EXPECT_FALSE(dispatcher->isTouchActive(0));
    log.clear();
    input().touchBegan(Vec2(1, 1));
    step();
    // Disabling the dispatcher during a held touch cancels it for its claimer. The ended sent
    // while it is disabled is dropped, and enabling it again does not bring it back, so the log
    // stops at the cancel.
    dispatcher->setEnabled(false);  // a scene transition starts
    input().touchEnded(Vec2(1, 1));
    step();
    dispatcher->setEnabled(true);
    EXPECT_EQ(log, (Log{"board.began", "board.cancelled"}));
}

TEST_F(EventTest, TouchCarriesDesignLocationsAndDelta) {
    Vec2 start, previous, location, delta;
    auto* l = EventListenerTouchOneByOne::create();
    // Without this claim the listener would get no move, and the four vectors would stay unset.
    l->onTouchBegan = [](Touch*, Event*) { return true; };
    l->onTouchMoved = [&](Touch* t, Event*) {
        start = t->getStartLocation();
        previous = t->getPreviousLocation();
        location = t->getLocation();
        delta = t->getDelta();
    };
    dispatcher->addEventListenerWithFixedPriority(l, -1);
    // With this frame size two pixels make one design point, and y is flipped. Pixel (200, 2560)
    // becomes (100, 0), and (220, 2500) becomes (110, (2560 - 2500) / 2) = (110, 30), which gives
    // a delta of (10, 30).
    director->setFrameSize(1440, 2560);
    input().touchBeganInPixels(200, 2560);  // bottom left region, y down
    input().touchMovedInPixels(220, 2500);
    step();
    EXPECT_TRUE(start.fuzzyEquals(Vec2(100, 0), 1e-3f));
    EXPECT_TRUE(previous.fuzzyEquals(Vec2(100, 0), 1e-3f));
    EXPECT_TRUE(location.fuzzyEquals(Vec2(110, 30), 1e-3f));
    EXPECT_TRUE(delta.fuzzyEquals(Vec2(10, 30), 1e-3f));
}

TEST_F(EventTest, InvisibleNodesAndNodesOutsideTheRunningSceneHearNothing) {
    Node* hiddenParent = Node::create();
    scene->addChild(hiddenParent);
    // This node is itself visible; it is the hidden parent that has to silence it.
    touchNode(hiddenParent, "underHidden", 0, true, true);
    hiddenParent->setVisible(false);
    // No parent holds this node, so the RefPtr keeps it alive for the test. Its listener stays
    // silent in the second tap too, where only underHidden is logged.
    RefPtr<Node> loose = Node::create();
    dispatcher->addEventListenerWithSceneGraphPriority(touchListener("loose", true, true), loose);
    tap();
    EXPECT_TRUE(log.empty());
    hiddenParent->setVisible(true);
    tap();
    EXPECT_EQ(log, (Log{"underHidden.began", "underHidden.ended"}));
}

TEST_F(EventTest, PausingASubtreeSilencesItUntilResumed) {
    Node* dialogParent = Node::create();
    scene->addChild(dialogParent);
    Node* child = touchNode(dialogParent, "child", 0, false, false);
    touchNode(child, "grandchild", 0, false, false);
    touchNode(scene, "outside", -1, false, false);
    // The target has no listener of its own, so the flag has to carry the pause down two levels,
    // to child and grandchild. The sibling branch "outside" goes on hearing touches.
    dispatcher->pauseEventListenersForTarget(dialogParent, true);
    tap();
    EXPECT_EQ(log, (Log{"outside.began"}));
    log.clear();
    dispatcher->resumeEventListenersForTarget(dialogParent, true);
    tap();
    EXPECT_EQ(log, (Log{"grandchild.began", "child.began", "outside.began"}));
}

TEST_F(EventTest, CleanupRemovesTheNodesListeners) {
    Node* parent = Node::create();
    scene->addChild(parent);
    touchNode(parent, "child", 0, true, true);
    size_t before = dispatcher->getListenerCount();
    parent->removeFromParent();
    // The listener belongs to the child, yet removing its parent drops it: cleanup goes through
    // the whole subtree.
    EXPECT_EQ(dispatcher->getListenerCount(), before - 1);
    Node* kept = touchNode(scene, "kept", 0, true, true);
    kept->removeFromParentAndCleanup(false);
    // The count was one below the starting value, adding "kept" brought it back, and removal
    // without cleanup leaves it there.
    EXPECT_EQ(dispatcher->getListenerCount(), before) << "no cleanup keeps the listener";
}

TEST_F(EventTest, HandlersMayAddAndRemoveListenersAndRemoveTheirNode) {
    Node* top = Node::create();
    scene->addChild(top, 2);
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        log.push_back("top.began");
        // The handler goes on using its captures after this line, so the listener must stay alive
        // until its own handler returns, even though it is already unregistered.
        top->removeFromParent();  // removes this very listener mid-dispatch
        touchNode(scene, "added", 5, false, false);
        // The claim comes from a listener that is gone by now, so the ended that follows in the
        // same step has nobody to go to at the top.
        return true;
    };
    l->onTouchEnded = [&](Touch*, Event*) { log.push_back("top.ended"); };
    dispatcher->addEventListenerWithSceneGraphPriority(l, top);
    touchNode(scene, "below", 0, false, false);
    input().touchBegan(Vec2(1, 1));
    input().touchEnded(Vec2(1, 1));
    step();
    EXPECT_EQ(log, (Log{"top.began", "below.began"}))
        << "a removed listener gets no end; one added mid-dispatch waits for the next touch";
    log.clear();
    tap();
    EXPECT_EQ(log, (Log{"added.began", "below.began"}));
}

// One step has to deliver queued input first and run node updates second. The watcher's update
// copies the touched flag, so with the opposite order the copy would still be false after this
// single step.
TEST_F(EventTest, TouchBeforeAFrameIsHandledBeforeThatFramesUpdates) {
    struct Watcher : Node {
        bool touched = false;
        bool seenInUpdate = false;
        void update(float) override { seenInUpdate = touched; }
    };
    Watcher* w = createAutoreleased<Watcher>();
    scene->addChild(w);
    w->scheduleUpdate();
    auto* l = EventListenerTouchOneByOne::create();
    // The assignment sets the flag and its value, true, also claims the touch.
    l->onTouchBegan = [w](Touch*, Event*) { return w->touched = true; };
    dispatcher->addEventListenerWithSceneGraphPriority(l, w);
    input().touchBegan(Vec2(0, 0));
    step();
    EXPECT_TRUE(w->seenInUpdate);
}

TEST_F(EventTest, KeyboardListenersCanStopPropagation) {
    auto keyListener = [&](const std::string& name, bool stop) {
        auto* l = EventListenerKeyboard::create();
        l->onKeyPressed = [this, name, stop](KeyCode key, Event* e) {
            log.push_back(name + (key == KeyCode::Back ? ".back" : ".other"));
            if (stop)
                e->stopPropagation();
        };
        l->onKeyReleased = [this, name](KeyCode, Event*) { log.push_back(name + ".up"); };
        return l;
    };
    Node* dialog = Node::create();
    scene->addChild(dialog, 10);
    Node* game = Node::create();
    scene->addChild(game, 0);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("game", false), game);
    dispatcher->addEventListenerWithSceneGraphPriority(keyListener("dialog", true), dialog);
    // The dialog's z of 10 puts it ahead of the game, so its stop keeps the key from the lower
    // listener altogether.
    input().keyPressed(KeyCode::Back);
    step();
    EXPECT_EQ(log, (Log{"dialog.back"}));
    log.clear();
    dialog->removeFromParent();
    // A typed key is a press and a release, hence two log lines, and with the dialog removed both
    // reach the game.
    input().keyTyped(KeyCode::Digit1);
    step();
    EXPECT_EQ(log, (Log{"game.other", "game.up"}));
}

TEST_F(EventTest, CustomEventsReachListenersOfTheirName) {
    int calls = 0;
    void* seen = nullptr;
    dispatcher->addCustomEventListener("background", [&](EventCustom* e) {
        ++calls;
        seen = e->getUserData();
    });
    int payload = 0;
    dispatcher->dispatchCustomEvent("foreground");
    // Custom events are delivered within this call, with no step needed, so a pointer to a local
    // variable is good as user data. The listener gets the same address back.
    dispatcher->dispatchCustomEvent("background", &payload);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen, &payload);
    dispatcher->removeCustomEventListeners("background");
    dispatcher->dispatchCustomEvent("background");
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine::test
