// A seeded storm of scene-graph changes from inside callbacks (actions, timers, touch
// handlers) with long and short frames. It asserts little itself: its value is running
// clean under the sanitizers, where any use of a freed node, action or listener fails.
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "engine/core/Action.h"
#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/EngineTestFixture.h"
#include "engine/core/Node.h"
#include "engine/event/EventDispatcher.h"

namespace engine::test {
namespace {

// Everything goes through mutate(), which changes one random node and may leave behind timers,
// listeners and actions that call mutate() again later. Those callbacks capture the fixture, which
// outlives them because TearDown destroys the director first. All choices draw from one generator,
// so a seed fixes the sequence.
class SceneGraphStress : public EngineTest {
protected:
    // A random node of the running scene (the scene itself when it is empty).
    Node* pick() {
        // The list is collected anew on each call because any callback may have destroyed nodes
        // since the last one. It holds at least the scene, so the modulo below has no zero
        // divisor.
        std::vector<Node*> all;
        collect(scene, all);
        population = all.size();
        return all[rng() % all.size()];
    }
    void collect(Node* n, std::vector<Node*>& out) {
        out.push_back(n);
        for (Node* c : n->getChildren())
            collect(c, out);
    }
    // One random thing a game callback might do.
    void mutate() {
        ++mutations;
        Node* n = pick();
        // Three of the thirteen cases add a node and one removes a subtree, so the tree tends to
        // grow until the limits on population take effect.
        switch (rng() % 13) {
            case 0:
            case 1:
            case 9: {
                // The population was refreshed by the pick() above. Past 300 nodes nothing is
                // added, which bounds the cost of a frame.
                if (population > 300)
                    break;
                Node* child = Node::create();
                child->setContentSize(Size(50, 50));
                // The cast comes before the subtraction because the generator's values are
                // unsigned: 0 - 2 would wrap around instead of giving -2. The z-order ends up
                // between -2 and 2, with many ties.
                n->addChild(child, static_cast<int>(rng() % 5) - 2);
                child->runAction(randomAction(2));
                break;
            }
            case 2:
                // The scene must stay, and small trees are left alone so that later mutations
                // still have nodes to work on.
                if (n != scene && population > 30)
                    n->removeFromParent();
                break;
            case 3:
                n->stopAllActions();
                break;
            case 4:
                n->runAction(randomAction(2));
                break;
            case 5:
                // The interval is between 0 and 0.15 s and the repeat between 0 and 2. With just
                // three keys, a node often gets a key that is already in use, perhaps by the very
                // timer that is firing.
                n->schedule([this](float) { mutate(); }, 0.05f * (rng() % 4), rng() % 3, 0.0f,
                            "k" + std::to_string(rng() % 3));
                break;
            case 6:
                n->unscheduleAllCallbacks();
                break;
            case 7: {
                auto* l = EventListenerTouchOneByOne::create();
                l->setSwallowTouches(rng() % 2);
                // Each handler mutates before it returns, so nodes and listeners can vanish or
                // appear in the middle of a touch dispatch.
                l->onTouchBegan = [this](Touch*, Event*) {
                    mutate();
                    return rng() % 2 == 0;
                };
                l->onTouchMoved = [this](Touch*, Event*) { mutate(); };
                l->onTouchEnded = [this](Touch*, Event*) { mutate(); };
                director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, n);
                break;
            }
            case 8:
                if (n != scene)
                    n->setLocalZOrder(static_cast<int>(rng() % 5) - 2);
                n->setVisible(rng() % 4 != 0);
                break;
            case 10:
                if (rng() % 2) {
                    director->getEventDispatcher()->pauseEventListenersForTarget(n, true);
                } else {
                    director->getEventDispatcher()->resumeEventListenersForTarget(n, true);
                }
                break;
            case 11:
                if (rng() % 2) {
                    n->pause();
                } else {
                    n->resume();
                }
                break;
            case 12: {  // move the node elsewhere without destroying it
                Node* to = pick();
                if (n == scene || to == n)
                    break;
                // Climbs from the destination to the root. Finding n on the way means the
                // destination lies below it, and attaching n there would make a cycle.
                for (Node* p = to; p; p = p->getParent()) {
                    if (p == n)
                        return;  // not into its own subtree
                }
                // Once the pool has been drained, the parent's reference can be the last one.
                // Without this hold, removing the node could destroy it before it is added again.
                RefPtr<Node> keep = n;
                n->removeFromParentAndCleanup(false);
                to->addChild(n);
                break;
            }
        }
    }
    // Builds a random action tree. Composite actions pass depth - 1 on, and at depth 0 just the
    // four simple cases remain, which ends the recursion.
    FiniteTimeAction* randomAction(int depth) {
        // Durations go from 0 to 0.38 s in steps of 0.02, so actions that take no time occur as
        // well.
        float d = 0.02f * static_cast<float>(rng() % 20);
        switch (depth > 0 ? rng() % 8 : rng() % 4) {
            case 0:
                return MoveBy::create(d, Vec2(1, 1));
            case 1:
                return EaseBackOut::create(ScaleTo::create(d, 1.1f));
            case 2:
                return CallFunc::create([this] { mutate(); });
            case 3:
                return DelayTime::create(d);
            case 4:
                return Sequence::create(randomAction(depth - 1), randomAction(depth - 1),
                                        randomAction(depth - 1));
            case 5:
                return Spawn::create(randomAction(depth - 1), randomAction(depth - 1));
            case 6:
                // The count may be 0, 1 or 2, so a repeat that has nothing to run is covered too.
                return Repeat::create(randomAction(depth - 1), rng() % 3);
            default:
                // Removes the node from within its own running action, while the action's update
                // is still on the stack.
                return Sequence::create(randomAction(depth - 1), RemoveSelf::create());
        }
    }

    // Set STRESS_SEED to try another sequence. Text that isn't a number reads as 0, and without
    // the variable the seed is fixed, so runs are repeatable.
    std::mt19937 rng{static_cast<unsigned>(
        std::getenv("STRESS_SEED") ? std::atoi(std::getenv("STRESS_SEED")) : 20261223)};
    int mutations = 0;
    size_t population = 1;
    size_t largest = 1;
};

TEST_F(SceneGraphStress, CallbacksChangingEverythingNeverTouchFreedObjects) {
    // Three of the five choices are normal frames. The 0.25 s and 3 s ones make many timers and
    // actions fall due in a single step.
    const float frames[] = {1.0f / 60.0f, 1.0f / 60.0f, 1.0f / 60.0f, 0.25f, 3.0f};
    for (int i = 0; i < 3000; ++i) {
        if (i % 2 == 0)
            mutate();
        // A touch cycle takes seven frames: it begins at remainder 0, moves at 3 and ends at 5.
        // The input is queued before step(), and the frames between let the tree change during a
        // touch.
        if (i % 7 == 0)
            input().touchBegan(Vec2(25, 25));
        if (i % 7 == 3)
            input().touchMoved(Vec2(30, 20));
        if (i % 7 == 5)
            input().touchEnded(Vec2(30, 20));
        step(frames[rng() % 5]);
        largest = std::max(largest, population);
    }
    std::vector<Node*> all;
    collect(scene, all);
    EXPECT_GT(mutations, 1000) << "the storm should reach callbacks, not only the loop";
    EXPECT_GT(largest, 20u) << "the tree should grow enough to exercise ordering";
    std::printf("stress: %d mutations, %zu nodes at most, %zu at the end\n", mutations, largest,
                all.size());
}

}  // namespace
}  // namespace engine::test
