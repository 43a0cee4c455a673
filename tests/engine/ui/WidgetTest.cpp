/*
 * Drives buttons, scroll views, sliders, a loading bar and check boxes with scripted touches and
 * frame steps, and checks the state and the events that result. A widget that is to be touched is
 * first added to the fixture's scene; touches then go in through input(), and step() runs before
 * the outcome is read. Callbacks write into counters and vectors local to the test, so the
 * expected values add up over its phases unless the test clears them. Vertical scroll offsets run
 * from a negative minimum, which shows the top of the content, up to 0, which shows its bottom.
 */
#include <gtest/gtest.h>

#include "engine/core/EngineTestFixture.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/RenderFixtures.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"

using namespace engine;

namespace {

class UiTest : public engine::test::EngineTest {
protected:
    // `at` is in the parent's coordinates, so for a scroll view it is a place in the inner
    // content, not on the screen. The explicit size makes the touch area independent of the
    // image's own size.
    Button* addButton(Node* parent, Vec2 at) {
        Button* b = Button::create("images/white.png");
        b->setContentSize(Size(100, 60));
        b->setPosition(at);
        parent->addChild(b);
        return b;
    }
    // As a member it is built after the base fixture and destroyed before it, once for each test.
    FixtureScope fixtures;
};

// Reads the offset inside the callback, so each entry is the position the view reports at that
// moment.
struct Recorder : ScrollViewDelegate {
    std::vector<Vec2> offsets;
    void scrollViewDidScroll(ScrollView* v) override { offsets.push_back(v->getContentOffset()); }
};

}  // namespace

TEST_F(UiTest, ButtonClaimsTheTouchesThatHitItAndNothingBelowSeesThem) {
    int below = 0;
    auto* l = EventListenerTouchOneByOne::create();
    l->onTouchBegan = [&](Touch*, Event*) {
        ++below;
        return true;
    };
    // The listener is tied to the scene, the button's parent, so the button is asked first and
    // this one counts only what the button leaves.
    director->getEventDispatcher()->addEventListenerWithSceneGraphPriority(l, scene);
    Button* b = addButton(scene, Vec2(360, 640));
    int clicks = 0;
    b->addClickEventListener([&](Ref* sender) {
        EXPECT_EQ(sender, b);
        ++clicks;
    });
    step();

    input().tap(Vec2(360, 640));
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(below, 0) << "the button swallows what it claims";

    input().tap(Vec2(100, 100));
    step();
    EXPECT_EQ(clicks, 1);
    EXPECT_EQ(below, 1) << "a miss goes to what lies below";

    // Released outside: no click; disabled: not claimed at all.
    input().touchBegan(Vec2(360, 640));
    input().touchMoved(Vec2(600, 900));
    input().touchEnded(Vec2(600, 900));
    step();
    EXPECT_EQ(clicks, 1);
    b->setEnabled(false);
    input().tap(Vec2(360, 640));
    step();
    EXPECT_EQ(clicks, 1);
    // One from the earlier miss and one from the tap on the disabled button. The press released
    // outside added nothing, because the button had already claimed it.
    EXPECT_EQ(below, 2);

    // Enabled again first, so that being hidden is the only reason left for the missing click.
    b->setEnabled(true);
    b->setVisible(false);
    input().tap(Vec2(360, 640));
    step();
    EXPECT_EQ(clicks, 1) << "a hidden button takes no touches";
}

TEST_F(UiTest, ScrollViewOffsetsJumpsAndDelegate) {
    ScrollView* sv = ScrollView::create(Size(400, 600));
    sv->setInnerContainerSize(Size(400, 2000));
    Recorder rec;
    sv->setDelegate(&rec);
    scene->addChild(sv);
    // View height less content height: 600 − 2000 = −1400.
    EXPECT_EQ(sv->minContainerOffset(), Vec2(0, -1400));
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -1400)) << "a new list shows its top";

    sv->jumpToPercentVertical(100);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, 0));
    // Halfway between −1400 (0 percent, the top) and 0 (100 percent, the bottom) is −700.
    sv->jumpToPercentVertical(50);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -700));
    sv->setContentOffset(Vec2(0, -300));
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -300));
    // Two jumps and one direct set. The delegate was attached after the inner size was set, so the
    // initial placement is not among them.
    EXPECT_EQ(rec.offsets.size(), 3u) << "every move is reported";

    rec.offsets.clear();
    sv->setContentOffset(Vec2(0, -900), true);
    // Twelve frames of 1/60 s are 0.2 s, by which time the animation must have reached its target.
    step(1.0f / 60, 12);
    EXPECT_EQ(sv->getContentOffset(), Vec2(0, -900));
    EXPECT_GE(rec.offsets.size(), 5u) << "an animated move reports each frame";
    EXPECT_EQ(rec.offsets.back(), Vec2(0, -900));

    ScrollView* h = ScrollView::create(Size(300, 100));
    h->setDirection(ScrollView::Direction::Horizontal);
    h->setInnerContainerSize(Size(900, 100));
    h->jumpToPercentHorizontal(100);
    // Horizontally 100 percent is the minimum offset, 300 − 900 = −600, whereas vertically it is
    // 0.
    EXPECT_EQ(h->getContentOffset(), Vec2(-600, 0));
}

TEST_F(UiTest, ScrollViewDragGlidesAndBouncesBack) {
    ScrollView* sv = ScrollView::create(Size(400, 600));
    sv->setInnerContainerSize(Size(400, 2000));
    sv->setPosition(100, 100);
    scene->addChild(sv);
    sv->jumpToPercentVertical(50);  // offset y −700
    step();

    // A quick upward flick: the content follows and then glides on.
    input().touchBegan(Vec2(300, 300));
    step();
    for (int i = 1; i <= 5; ++i) {
        input().touchMoved(Vec2(300, 300 + 20.0f * i));
        step();
    }
    float afterDrag = sv->getContentOffset().y;
    // Five moves of 20 add 100 to −700. The whole distance counts, with nothing lost to
    // recognising the drag.
    EXPECT_NEAR(afterDrag, -600, 0.5f);
    input().touchEnded(Vec2(300, 400));
    step(1.0f / 60, 10);
    EXPECT_GT(sv->getContentOffset().y, afterDrag + 5) << "inertia carries the content on";
    // Five seconds of frames let the glide die out before the next part sets its own offset.
    step(1.0f / 60, 300);

    // Pulled past the bottom edge, it springs back to it.
    sv->setContentOffset(Vec2(0, -5));
    input().touchBegan(Vec2(300, 300));
    input().touchMoved(Vec2(300, 420));
    step();
    EXPECT_GT(sv->getContentOffset().y, 0.0f);
    input().touchEnded(Vec2(300, 420));
    step(1.0f / 60, 240);
    EXPECT_NEAR(sv->getContentOffset().y, 0.0f, 0.5f);
}

TEST_F(UiTest, DragStartingOnAButtonInAScrollViewScrollsInsteadOfClicking) {
    ScrollView* sv = ScrollView::create(Size(720, 600));
    sv->setInnerContainerSize(Size(720, 1200));
    scene->addChild(sv);
    Button* b = addButton(sv, Vec2(360, 1000));  // inner y 1000 shows at 1000 − 600 = 400
    int clicks = 0;
    b->addClickEventListener([&](Ref*) { ++clicks; });
    step();
    input().touchBegan(Vec2(360, 400));
    input().touchMoved(Vec2(360, 360));
    input().touchMoved(Vec2(360, 320));
    input().touchEnded(Vec2(360, 320));
    step();
    EXPECT_EQ(clicks, 0);
    // The view starts at its top, 600 − 1200 = −600, so a downward drag pulls it past that limit.
    // This is read after a single step, before a spring back could hide the movement.
    EXPECT_LT(sv->getContentOffset().y, -600.0f) << "the drag moved the content down";

    // A button scrolled out of the view's area cannot be hit there.
    sv->setContentOffset(Vec2(0, 0));  // the button now sits at y 1000, above the view
    input().tap(Vec2(360, 1000));
    step();
    EXPECT_EQ(clicks, 0);
}

TEST_F(UiTest, SliderEventsAndPercentLimits) {
    Slider* s = Slider::create();
    s->loadBarTexture("images/white.png");
    s->setContentSize(Size(200, 20));
    s->setPosition(360, 640);  // spans x 260..460
    scene->addChild(s);
    std::vector<Slider::EventType> events;
    s->addEventListener([&](Ref*, Slider::EventType e) { events.push_back(e); });
    step();
    input().touchBegan(Vec2(310, 640));
    input().touchMoved(Vec2(560, 640));
    input().touchEnded(Vec2(560, 640));
    step();
    using E = Slider::EventType;
    // The press at x 310 is (310 − 260) / 200 = 25 percent, the first change; the move to 560 lies
    // beyond the bar and gives the second, limited to 100.
    EXPECT_EQ(events, (std::vector<E>{E::SlideBallDown, E::PercentChanged, E::PercentChanged,
                                      E::SlideBallUp}));
    EXPECT_EQ(s->getPercent(), 100) << "dragging past the end stops at 100";
    s->setPercent(-5);
    EXPECT_EQ(s->getPercent(), 0);

    // The starting percent given to create() is limited just as in setPercent(): 150 becomes 100.
    LoadingBar* bar = LoadingBar::create("images/white.png", 150);
    EXPECT_EQ(bar->getPercent(), 100.0f);
    bar->setPercent(-1);
    EXPECT_EQ(bar->getPercent(), 0.0f);
}

TEST_F(UiTest, CheckBoxTogglesOnTap) {
    CheckBox* c = CheckBox::create("images/white.png", "images/half.png");
    c->setPosition(360, 640);
    scene->addChild(c);
    std::vector<CheckBox::EventType> events;
    c->addEventListener([&](Ref*, CheckBox::EventType e) { events.push_back(e); });
    step();
    input().tap(Vec2(360, 640));
    step();
    input().tap(Vec2(360, 640));
    step();
    // Two taps end in the starting state, which an unresponsive box would show too; the event list
    // proves that both taps toggled it.
    EXPECT_FALSE(c->isSelected());
    EXPECT_EQ(events, (std::vector<CheckBox::EventType>{CheckBox::EventType::Selected,
                                                        CheckBox::EventType::Unselected}));
}
