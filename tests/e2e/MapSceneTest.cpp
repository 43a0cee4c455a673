// The level map as a player sees it: the segments cover the view at every top level and
// scroll position, and the current level's button stands out.
#include <algorithm>
#include <utility>
#include <vector>

#include "e2e/GameFlowFixture.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"

using engine::Vec2;

namespace {

// Fixture for tests of the level map. The progress is written to the saved data first, then the
// game is launched and taken to the map, which is examined through its scroll view, segments and
// buttons.
class MapScene : public GameFlowFixture {
protected:
    void openMapAt(int top) {
        // The saved data is set before launch so that the map is built for this top level.
        data()._topLevel = top;
        data().setRateAbsDays();  // no rating prompt over the map
        launch();
        goToMap();
    }
    // The rows of the view (inner-container units, bottom up) that no segment covers, as
    // "from-to" spans; empty when the segments cover it all.
    std::string uncoveredRows() {
        engine::ScrollView* view = map()->getScrollView();
        // The content offset is negative when scrolled up: an offset of -700 means the view's
        // lower edge is at row 700.
        const float bottom = -view->getContentOffset().y;
        const float top = bottom + view->getViewSize().height;
        std::vector<std::pair<float, float>> spans;
        spans.emplace_back(0.0f, map()->getBaseHeight());  // seg0
        for (BgSegment* s : map()->getSegments()) {
            const float y = s->node->getPositionY(), h = s->getHeight();
            spans.emplace_back(y - h / 2, y + h / 2);
        }
        // The sweep below needs the spans in rising order. With the view starting at 700 and spans
        // 0-1000 and 1100-2000, it covers up to 1000, finds the next span starting at 1100 and
        // reports "1000-1100".
        std::sort(spans.begin(), spans.end());
        std::string gaps;
        float covered = bottom;
        for (const auto& [from, to] : spans) {
            // Half a unit of slack absorbs rounding at the seams, and gaps that start above the
            // view are not counted.
            if (from > covered + 0.5f && covered < top)
                gaps += std::to_string(int(covered)) + "-" +
                        std::to_string(int(std::min(from, top))) + " ";
            // The maximum keeps a short span lying inside a longer one from pulling the covered
            // edge back down.
            covered = std::max(covered, to);
        }
        if (covered < top - 0.5f)
            gaps += std::to_string(int(covered)) + "-" + std::to_string(int(top));
        return gaps;
    }
};

TEST_F(MapScene, TheSegmentsCoverTheViewAtEveryTopLevelAndScrollPosition) {
    for (int top : {1, 30, 100, 250, 400, 440, 449, 450}) {
        SCOPED_TRACE("top level " + std::to_string(top));
        openMapAt(top);
        engine::ScrollView* view = map()->getScrollView();
        EXPECT_EQ(uncoveredRows(), "") << "as the map opens";
        const float opened = -view->getContentOffset().y;
        // The furthest scroll position: the view's upper edge then meets the top of the content.
        const float end = view->getInnerContainerSize().height - view->getViewSize().height;
        // To the top end and back down to level 1 in finger-sized steps, then up again.
        std::vector<float> stops;
        for (float y = opened; y < end; y += 350.0f)
            stops.push_back(y);
        for (float y = end; y > 0.0f; y -= 350.0f)
            stops.push_back(y);
        // Steps of 350 can jump past the exact ends, so 0 and the top end are added by hand.
        stops.push_back(0.0f);
        for (float y = 0.0f; y < end; y += 350.0f)
            stops.push_back(y);
        stops.push_back(end);
        for (float y : stops) {
            // Not animated, so the position holds at once; the step lets the map rearrange its
            // segments before they are measured.
            view->setContentOffset(Vec2(0, -y), false);
            step();
            ASSERT_EQ(uncoveredRows(), "") << "scrolled to " << y << " of " << end;
        }
        // Each round needs a fresh game. The app goes first and the director after it, and the
        // next launch builds both again.
        app.reset();
        engine::Director::destroyInstance();
    }
}

TEST_F(MapScene, TheMapOptionOpensOnTheMapAtTheCurrentLevel) {
    data()._topLevel = 120;
    GameOptions options;
    options.openMap = true;
    launch(options);
    step(2);
    ASSERT_TRUE(map()) << "no title screen first";
    EXPECT_EQ(director->getRunningScene(), map()->getParent());
    LevelButton* current = map()->findButton(120);
    ASSERT_TRUE(current) << "the current level's segment is in place";
    const float y = current->getButton()->convertToWorldSpace(Vec2::ZERO).y;
    EXPECT_GT(y, 0.0f);
    // On a screen 1280 high with a header of 120, the button's origin must lie between 0 and 1160.
    EXPECT_LT(y, 1280.0f - 120.0f) << "level 120 shows below the header";
}

TEST_F(MapScene, TheShareOfferFollowsOnlyTheSuccessDialogsCloseButton) {
    for (const char* button : {"btn_close", "btn_continue", "btn_retry"}) {
        SCOPED_TRACE(button);
        openMapAt(25);
        pro::LevelManager::getInstance()->setCurrentLevel(22);
        // Makes the level count as won without playing it, so that the success dialog is the one
        // that opens.
        pro::LevelManager::getInstance()->getCurrentLevel()->forceSuccess = true;
        map()->showResultDlg();
        step(30);
        tap(find(map(), button));
        step(30);
        // Exactly one follow-up is expected: closing offers the share dialog, while continue and
        // retry lead to a level start dialog.
        const bool closed = std::string(button) == "btn_close";
        EXPECT_EQ(find(map(), "btn_share") != nullptr, closed);
        EXPECT_EQ(find(map(), "btn_play") != nullptr, !closed) << "the level start dialog";
        app.reset();
        engine::Director::destroyInstance();
    }
}

TEST_F(MapScene, TheCurrentLevelHasAStoneOfItsOwn) {
    data().setLevelStar(1, 1);
    data().setLevelStar(2, 3);
    openMapAt(3);
    // The stone a button shows: exactly one of its looks is visible.
    auto look = [&](int level) {
        // The names of all visible looks are joined, so a button showing two at once gives
        // something like "bluecurrent" and fails the comparison.
        LevelButton* b = map()->findButton(level);
        std::string shown;
        for (auto [node, name] :
             {std::pair{b->_blue, "blue"}, std::pair{b->_gold, "gold"},
              std::pair{b->_silver, "silver"}, std::pair{b->_current, "current"}})
            if (node && node->isVisible())
                shown += name;
        return shown;
    };
    EXPECT_EQ(look(1), "blue") << "passed below three stars";
    EXPECT_EQ(look(2), "gold") << "passed with three stars";
    EXPECT_EQ(look(3), "current");
    EXPECT_EQ(look(4), "silver");
}

TEST_F(MapScene, TheLockCloudShowsBetweenTheHeaderAndTheLastRevealedLevel) {
    for (int top : {20, 450}) {
        SCOPED_TRACE("top level " + std::to_string(top));
        openMapAt(top);
        engine::ScrollView* view = map()->getScrollView();
        const float end = view->getInnerContainerSize().height - view->getViewSize().height;
        // Scrolled to the top end, where the cloud sits above the last revealed level.
        view->setContentOffset(Vec2(0, -end), false);
        step();
        engine::Sprite* cloud = map()->getMapLock();
        ASSERT_TRUE(cloud);
        const engine::Size s = cloud->getContentSize();
        const float cloudTop = cloud->convertToWorldSpace(Vec2(0, s.height)).y;
        const float cloudBottom = cloud->convertToWorldSpace(Vec2(0, 0)).y;
        // Levels are revealed past the current one: with top level 20 the last is 30, while at 450
        // it is 450 itself.
        const int last = top == 450 ? 450 : 30;
        LevelButton* button = map()->findButton(last);
        ASSERT_TRUE(button);
        const engine::Size b = button->getButton()->getContentSize();
        // The button's upper edge in world space, comparable with the cloud's lower edge; the
        // cloud must fit between it and 1160, where the header begins.
        const float buttonTop = button->getButton()->convertToWorldSpace(Vec2(0, b.height)).y;
        EXPECT_LE(cloudTop, 1280.0f - 120.0f) << "the header bar hides none of it";
        EXPECT_GT(cloudBottom, buttonTop) << "it covers no revealed level";
        app.reset();
        engine::Director::destroyInstance();
    }
}

}  // namespace
