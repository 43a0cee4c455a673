// The level map walked with the arrows alone on the real game, for a few progress points:
// the first key lands on the player's level, down and up walk every reached level in order
// with the level on screen, up past the top level reaches the header bar, left and right
// from any level reach the side buttons, and the arrow back returns to the level left from.
// Every header and side button is met on the way.
#include <set>
#include <string>
#include <vector>

#include "e2e/DesktopControlsFixture.h"
#include "engine/ui/Button.h"

namespace {

using namespace desktop_flow;

class MapArrows : public DesktopControlsFlow, public ::testing::WithParamInterface<int> {
protected:
    void SetUp() override {
        DesktopControlsFlow::SetUp();
        loadLongPack(90);
    }
    void toMap(int top) {
        data()._topLevel = top;
        data().setRateAbsDays();  // no rating prompt over the map
        launch();
        goToMap();
        step(60);
    }
    // The level whose stone has the focus, or 0.
    int focusedLevel() {
        engine::Widget* w = controls->focusedWidget();
        LevelButton* b = w ? map()->findButton(w->getTag()) : nullptr;
        return b && b->getButton() == w ? w->getTag() : 0;
    }
    // A header or side button has the focus.
    bool onFixedButton() {
        engine::Widget* w = controls->focusedWidget();
        return w && isUnder(map()->getHeader(), w);
    }
    bool onHeaderBar() {
        return onFixedButton() &&
               engine::FocusNavigator::centreOf(controls->focusedWidget()).y > 640;
    }
    // The focused stone shows whole, clear of the header bar.
    void expectFocusShown() {
        const engine::Rect box = engine::FocusNavigator::worldBox(controls->focusedWidget());
        EXPECT_GE(box.getMinY(), 0.0f) << "level " << focusedLevel() << " is below the screen";
        EXPECT_LE(box.getMaxY(), 1160.0f) << "level " << focusedLevel() << " is under the header";
    }
    // Up or down along the path to level n.
    void walkToLevel(int n) {
        for (int i = 0; i < 200 && focusedLevel() != n; ++i)
            key(focusedLevel() < n ? KeyCode::Up : KeyCode::Down);
        ASSERT_EQ(focusedLevel(), n);
    }
    void press(KeyCode k) {
        key(k);
        met.insert(controls->focusedWidget());
    }

    std::set<engine::Widget*> met;
};

TEST_P(MapArrows, TheArrowsWalkThePathInOrderAndReachEveryButtonFromAnyLevel) {
    const int top = GetParam();
    toMap(top);
    press(KeyCode::Down);
    ASSERT_EQ(focusedLevel(), top) << "the first key shows the focus on the player's level";

    std::vector<int> down{top}, up;
    for (int i = 1; i < top; ++i) {
        press(KeyCode::Down);
        down.push_back(focusedLevel());
        expectFocusShown();
    }
    press(KeyCode::Down);
    EXPECT_EQ(focusedLevel(), 1) << "down at level 1 stays there";
    up.push_back(focusedLevel());
    for (int i = 1; i < top; ++i) {
        press(KeyCode::Up);
        up.push_back(focusedLevel());
        expectFocusShown();
    }
    std::vector<int> wantDown, wantUp;
    for (int n = top; n >= 1; --n)
        wantDown.push_back(n);
    wantUp.assign(wantDown.rbegin(), wantDown.rend());
    EXPECT_EQ(down, wantDown) << "down meets every reached level in order";
    EXPECT_EQ(up, wantUp) << "up meets every reached level in order";

    // Up past the top level: the header bar, walked along, and down back to the path.
    press(KeyCode::Up);
    ASSERT_TRUE(onHeaderBar()) << "up from the top level reaches the header bar";
    for (KeyCode k : {KeyCode::Left, KeyCode::Left, KeyCode::Left, KeyCode::Right, KeyCode::Right,
                      KeyCode::Right, KeyCode::Up}) {
        press(k);
        EXPECT_TRUE(onHeaderBar());
    }
    press(KeyCode::Down);
    EXPECT_EQ(focusedLevel(), top) << "down from the header bar returns to the path";

    // From every level, left (and right) leave the path within a few steps for the side
    // buttons, the side buttons are walked up and down to the header bar, and the arrow
    // back returns to the level the path was left from.
    for (int n = top; n >= 1; --n) {
        for (KeyCode out : {KeyCode::Left, KeyCode::Right}) {
            walkToLevel(n);
            if (HasFatalFailure())
                return;
            int last = n;
            for (int i = 0; i < 8 && !onFixedButton(); ++i) {
                last = focusedLevel();
                press(out);
            }
            ASSERT_TRUE(onFixedButton()) << "level " << n << ": the arrow never leaves the path";
            const KeyCode back = out == KeyCode::Left ? KeyCode::Right : KeyCode::Left;
            if (n == top || n == 1) {  // the side's column, once per side
                for (KeyCode k : {KeyCode::Down, KeyCode::Down, KeyCode::Up, KeyCode::Up,
                                  KeyCode::Up, KeyCode::Up})
                    press(k);
                EXPECT_TRUE(onHeaderBar()) << "up the side buttons reaches the header bar";
                press(KeyCode::Down);
                EXPECT_EQ(focusedLevel(), last) << "and down returns to level " << last;
                continue;
            }
            press(back);
            EXPECT_EQ(focusedLevel(), last) << "level " << n << ": back to the level left from";
            expectFocusShown();
        }
    }

    for (engine::Widget* w : engine::FocusNavigator::candidates(director->getRunningScene())) {
        if (isUnder(map()->getHeader(), w)) {
            EXPECT_TRUE(met.count(w)) << w->getName() << " is never reached with the arrows";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(TopLevels, MapArrows, ::testing::Values(1, 12, 20, 60),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return "Top" + std::to_string(info.param);
                         });

}  // namespace
