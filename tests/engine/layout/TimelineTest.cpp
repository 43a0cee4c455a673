// Timelines skip the stretches where a value holds still; these tests check that skipping
// never changes what a node shows, frame by frame, and that a value the game sets during a
// still stretch is left alone until the timeline's own value moves again.
#include "engine/layout/Timeline.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "engine/core/EngineTestFixture.h"

using namespace engine;

namespace {

TimelineKeyFrame key(int frame, float x, float y = 0, Ease ease = Ease::Linear) {
    TimelineKeyFrame k;
    k.frame = frame;
    k.v[0] = x;
    k.v[1] = y;
    k.ease = ease;
    return k;
}

// Still, moving and still again on x; constant scale; an opacity that only holds at its end.
TimelineData sampleData() {
    TimelineData d;
    d.duration = 60;
    d.animations = {{"normal", 0, 40}, {"tail", 41, 60}};
    using P = TimelineTrack::Property;
    d.tracks.push_back({"",
                        P::Position,
                        {key(0, 10, 5), key(10, 10, 5), key(20, 50, 5, Ease::SineInOut),
                         key(30, 50, 5), key(60, 0, 0)}});
    d.tracks.push_back({"", P::Scale, {key(0, 2, 2), key(40, 2, 2)}});
    d.tracks.push_back(
        {"", P::Opacity, {key(5, 255), key(25, 100, 0, Ease::QuadOut), key(50, 100)}});
    return d;
}

struct Shown {
    Vec2 position;
    float scale;
    int opacity;
    bool operator==(const Shown& o) const {
        return position == o.position && scale == o.scale && opacity == o.opacity;
    }
};

// Applies every track after every step, skipping nothing: the values to expect.
class ForcedTimeline : public Timeline {
public:
    static ForcedTimeline* create(std::shared_ptr<const TimelineData> data) {
        auto* t = new ForcedTimeline();
        t->_end = data->duration;
        t->_data = std::move(data);
        t->autorelease();
        return t;
    }
    void step(float dt) override {
        Timeline::step(dt);
        if (_target)
            applyFrame(_frame, true);
    }
};

}  // namespace

class TimelineTest : public engine::test::EngineTest {};

TEST_F(TimelineTest, SkippingStillStretchesShowsTheSameValuesEveryFrame) {
    auto plain = std::make_shared<TimelineData>(sampleData());
    auto prepared = std::make_shared<TimelineData>(sampleData());
    prepared->prepare();
    ASSERT_TRUE(prepared->tracks[1].constant) << "a scale that never changes is constant";
    ASSERT_TRUE(prepared->tracks[0].frames[0].flatToNext);
    ASSERT_FALSE(prepared->tracks[0].frames[1].flatToNext);

    Node* a = Node::create();
    Node* b = Node::create();
    scene->addChild(a);
    scene->addChild(b);
    Timeline* ta = ForcedTimeline::create(plain);
    Timeline* tb = Timeline::create(prepared);
    a->runAction(ta);
    b->runAction(tb);
    auto shown = [](Node* n) {
        return Shown{n->getPosition(), n->getScaleX(), int(n->getOpacity())};
    };
    // Looping, jumping back, another frame rate, playing backwards, running off the end.
    struct Phase {
        int frames;
        float dt;
        int jumpTo;  // -1: no jump
        float speed;
    } phases[] = {{100, 1.0f / 60, -1, 1},
                  {7, 1.0f / 60, 12, 1},
                  {30, 1.0f / 45, 3, 1},
                  {20, 1.0f / 60, 45, -0.7f},
                  {80, 1.0f / 30, -1, 1}};
    ta->play("normal", true);
    tb->play("normal", true);
    for (const Phase& p : phases) {
        if (p.jumpTo >= 0) {
            ta->gotoFrameAndPlay(p.jumpTo, 60, false);
            tb->gotoFrameAndPlay(p.jumpTo, 60, false);
        }
        ta->setTimeSpeed(p.speed);
        tb->setTimeSpeed(p.speed);
        for (int i = 0; i < p.frames; ++i) {
            step(p.dt);
            ASSERT_EQ(shown(a), shown(b)) << "frame " << ta->getCurrentFrame();
        }
    }
}

TEST_F(TimelineTest, AValueTheGameSetsDuringAStillStretchStaysUntilTheTimelineMoves) {
    auto data = std::make_shared<TimelineData>(sampleData());
    data->prepare();
    Node* n = Node::create();
    scene->addChild(n);
    Timeline* t = Timeline::create(data);
    n->runAction(t);
    t->play("normal", false);
    step(1.0f / 60, 2);
    n->setPosition(300, 300);
    n->setScale(0.5f);
    step(1.0f / 60, 6);  // frame 8: x still holds at 10
    EXPECT_EQ(n->getPosition(), Vec2(300, 300));
    EXPECT_EQ(n->getScaleX(), 0.5f) << "a constant track never writes again while playing";
    step(1.0f / 60, 5);  // frame 13: x moves towards 50
    EXPECT_GT(n->getPositionX(), 10.0f);
    EXPECT_LT(n->getPositionX(), 50.0f);
    t->gotoFrameAndPause(0);
    EXPECT_EQ(n->getScaleX(), 2.0f) << "going to a frame applies every track";
}
