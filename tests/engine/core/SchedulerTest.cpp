// Scheduler: update priorities, interval timers with repeat and delay under long frames,
// pausing, and changes to the schedule from inside callbacks.
#include <string>
#include <vector>

#include "engine/core/EngineTestFixture.h"
#include "engine/core/Node.h"
#include "engine/core/Scheduler.h"

namespace engine::test {
namespace {

constexpr float kFrame = 1.0f / 60.0f;

TEST(Scheduler, UpdatesRunByPriorityThenInSchedulingOrder) {
    Scheduler s;
    std::vector<std::string> order;
    // The scheduler gets the addresses of these variables as target keys. Their values are not set
    // or read.
    int a, b, c, d;
    s.scheduleUpdate(&a, 5, false, [&](float) { order.push_back("a5"); });
    s.scheduleUpdate(&b, -1, false, [&](float) { order.push_back("b-1"); });
    s.scheduleUpdate(&c, 5, false, [&](float) { order.push_back("c5"); });
    s.scheduleUpdate(&d, 0, false, [&](float) { order.push_back("d0"); });
    s.update(kFrame);
    EXPECT_EQ(order, (std::vector<std::string>{"b-1", "d0", "a5", "c5"}));
}

// The repeat counts the calls after the first, so 2 means three calls. An empty expectCalls asks
// for one call in total after the last frame.
struct TimerCase {
    const char* what;
    float interval;
    unsigned repeat;
    float delay;
    std::vector<float> frames;     // dt of each update
    std::vector<int> expectCalls;  // calls after each update
};

TEST(Scheduler, TimersFireAsOftenAsTheyAreDueEvenInOneLongFrame) {
    // In the first case 0.05 + 0.05 reaches one interval, and the 1.0 s frame adds ten more calls,
    // giving 11. In the third the first call comes when the delay ends at 1.0 s, the next at 1.5
    // s, and by 3.1 s those at 2.0, 2.5 and 3.0 s have followed, giving 5. An interval of 0 gives
    // one call per update, however long the frame.
    const TimerCase cases[] = {
        {"every 0.1 s, forever", 0.1f, kRepeatForever, 0, {0.05f, 0.05f, 1.0f}, {0, 1, 11}},
        {"every 0.1 s, repeat 2 (3 calls)", 0.1f, 2, 0, {10.0f, 10.0f}, {3, 3}},
        {"delay 1 then every 0.5 s",
         0.5f,
         kRepeatForever,
         1.0f,
         {0.9f, 0.1f, 0.5f, 1.6f},
         {0, 1, 2, 5}},
        {"once after 2 s", 0, 0, 2.0f, {1.0f, 0.99f, 0.02f, 5.0f}, {0, 0, 1, 1}},
        {"every frame", 0, kRepeatForever, 0, {kFrame, 10.0f, kFrame}, {1, 2, 3}},
        {"every 1 s at 60 fps", 1.0f, kRepeatForever, 0, std::vector<float>(60, kFrame), {}},
    };
    for (const TimerCase& c : cases) {
        Scheduler s;
        int target;
        int calls = 0;
        std::vector<float> dts;
        s.schedule(
            [&](float dt) {
                ++calls;
                dts.push_back(dt);
            },
            &target, c.interval, c.repeat, c.delay, false, "t");
        for (size_t i = 0; i < c.frames.size(); ++i) {
            s.update(c.frames[i]);
            if (i < c.expectCalls.size()) {
                EXPECT_EQ(calls, c.expectCalls[i]) << c.what << ", after update " << i;
            }
        }
        if (c.expectCalls.empty()) {
            // Sixty additions of a rounded 1/60 may not come to exactly 1, so the timer has to
            // allow for a tiny shortfall.
            EXPECT_EQ(calls, 1) << c.what << ": sixty frames of 1/60 s make one second";
        }
        if (c.interval > 0 && !dts.empty()) {
            // Each of the ten calls made up in a 1.0 s frame gets 0.1, not the length of the
            // frame. Timers with interval 0 are left out of this check.
            EXPECT_FLOAT_EQ(dts.back(), c.interval) << c.what << ": callbacks get the interval";
        }
    }
}

TEST(Scheduler, CallbackMayUnscheduleItselfAndScheduleOthers) {
    Scheduler s;
    int target;
    int selfCalls = 0, newCalls = 0;
    s.schedule(
        [&](float) {
            ++selfCalls;
            s.unschedule("self", &target);
            s.schedule([&](float) { ++newCalls; }, &target, 0, kRepeatForever, 0, false, "new");
        },
        &target, 0.1f, kRepeatForever, 0, false, "self");
    s.update(1.0f);  // ten intervals due, but the first call unschedules
    EXPECT_EQ(selfCalls, 1);
    EXPECT_EQ(newCalls, 0) << "a schedule added in a callback starts on the next frame";
    EXPECT_FALSE(s.isScheduled("self", &target));
    s.update(kFrame);
    EXPECT_EQ(newCalls, 1);

    // Also on a target whose timers run later in the same frame.
    int other, laterCalls = 0;
    s.schedule(
        [&](float) { s.schedule([&](float) { ++laterCalls; }, &other, 0, 0, 0, false, "x"); },
        &target, 0, 0, 0, false, "adder");
    // Gives the other target a timer of its own, registered after the first target's. The update
    // then reaches it after the adder has run, and the timer added in that frame must still wait
    // for the next one.
    s.schedule([](float) {}, &other, 10.0f, false, "slow");
    s.update(kFrame);
    EXPECT_EQ(laterCalls, 0);
    s.update(kFrame);
    EXPECT_EQ(laterCalls, 1);
}

TEST(Scheduler, ReschedulingAKeyFromItsOwnCallbackReplacesIt) {
    Scheduler s;
    int target;
    int calls = 0;
    // A named std::function, so that the callback can pass itself to schedule() again under the
    // same key.
    std::function<void(float)> again = [&](float) {
        ++calls;
        s.schedule(again, &target, 0, 0, 0.5f, false, "k");
    };
    s.schedule(again, &target, 0, 0, 0.5f, false, "k");
    s.update(0.5f);
    s.update(0.25f);
    s.update(0.25f);
    // The first call comes at 0.5 s and starts a new delay of 0.5 s, which the two quarter-second
    // updates fill. The second call schedules a third, so the key is still in use.
    EXPECT_EQ(calls, 2);
    EXPECT_TRUE(s.isScheduled("k", &target));
}

TEST(Scheduler, UnscheduleAllForTargetFromAnotherCallback) {
    Scheduler s;
    int a, b;
    int bCalls = 0;
    // This runs before b's update because 0 sorts before 1. Both b's update and its timer must be
    // gone within the same frame, before either has run once.
    s.scheduleUpdate(&a, 0, false, [&](float) { s.unscheduleAllForTarget(&b); });
    s.scheduleUpdate(&b, 1, false, [&](float) { ++bCalls; });
    s.schedule([&](float) { ++bCalls; }, &b, 0, kRepeatForever, 0, false, "t");
    s.update(kFrame);
    s.update(kFrame);
    EXPECT_EQ(bCalls, 0);
}

TEST(Scheduler, PausedTargetsDoNotAdvance) {
    Scheduler s;
    int target;
    int calls = 0;
    s.schedule([&](float) { ++calls; }, &target, 0.5f, false, "t");
    s.pauseTarget(&target);
    // Four intervals pass while the target is paused. They neither fire now nor count after the
    // resume.
    s.update(2.0f);
    EXPECT_EQ(calls, 0);
    s.resumeTarget(&target);
    s.update(0.5f);
    EXPECT_EQ(calls, 1) << "paused time is not made up for";
    auto paused = s.pauseAllTargets();
    s.update(1.0f);
    // Takes the set returned by pauseAllTargets(), so what is resumed is what that call paused.
    s.resumeTargets(paused);
    s.update(0.5f);
    EXPECT_EQ(calls, 2);
}

using NodeSchedule = EngineTest;

TEST_F(NodeSchedule, NodeUpdateAndKeyedSchedulesFollowTheNode) {
    struct Ticker : Node {
        int updates = 0;
        void update(float) override { ++updates; }
    };
    // The reference keeps the node alive while it has no parent: step() drains the pool before it
    // joins the scene, and it is used again after that.
    RefPtr<Ticker> t = createAutoreleased<Ticker>();
    t->scheduleUpdate();
    int ticks = 0;
    t->schedule([&](float) { ++ticks; }, 1.0f, "tick");
    step(kFrame, 5);
    EXPECT_EQ(t->updates, 0) << "a node outside the scene is paused";
    scene->addChild(t);
    // One frame of a full second gives one update and exactly one tick. The five frames spent
    // outside the scene add nothing to the timer.
    step(1.0f);
    EXPECT_EQ(t->updates, 1);
    EXPECT_EQ(ticks, 1);
    t->removeFromParent();  // cleanup unschedules everything
    step(1.0f);
    EXPECT_EQ(ticks, 1);
}

TEST_F(NodeSchedule, ScheduleOnceFiresOnceAfterItsDelay) {
    Node* n = Node::create();
    scene->addChild(n);
    int calls = 0;
    n->scheduleOnce([&](float) { ++calls; }, 0.5f, "once");
    // 29 frames make about 0.483 s, just short of the delay, and the 30th reaches 0.5 s.
    step(kFrame, 29);
    EXPECT_EQ(calls, 0);
    step(kFrame, 1);
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(n->isScheduled("once"));
    step(5.0f);
    EXPECT_EQ(calls, 1);
}

}  // namespace
}  // namespace engine::test
