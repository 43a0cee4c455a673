// Real frames of the game drawn offscreen: the title screen, the map and a level. The
// checks are loose (a region's mean colour); set GEMLORE_SCENE_SHOTS=<folder> to keep PNGs.
#include <cstdlib>
#include <memory>

#include "e2e/GameFlowFixture.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/ui/Button.h"
#include "engine/ui/DesktopControls.h"
#include "game/services/Localization.h"
#include "support/PixelMean.h"

namespace {

// Draws the real game into an offscreen GL target and judges regions of the captured pixels by
// their mean colour. SetUp makes the director's frame the same 360 by 640 pixels as the target, so
// a capture holds the whole screen. The tests then launch, step, measure and keep pictures, giving
// rectangles in the 720 by 1280 design space. TearDown has a fixed order, because the director
// holds a plain pointer to its renderer.
class SceneScreenshot : public GameFlowFixture {
protected:
    void SetUp() override {
        GameFlowFixture::SetUp();
        target = engine::OffscreenTarget::create(360, 640);
        // The skip returns from SetUp at once, yet TearDown still runs, so it has to cope with a
        // null target.
        if (!target)
            GTEST_SKIP() << "no GL ES 2 context here";
        engine::Director::getInstance()->setFrameSize(360, 640);
    }
    void TearDown() override {
        // peekInstance does not create a director just to clear its renderer.
        if (engine::Director* d = engine::Director::peekInstance())
            d->setRenderer(nullptr);
        app.reset();
        engine::Director::destroyInstance();
        target.reset();
        GameFlowFixture::TearDown();
    }
    // Mean colour of a rectangle given in design points (y up).
    Mean mean(float x, float y, float w, float h) {
        return meanOf(target->capture(), target->width(), target->height(),
                      engine::Rect(x, y, w, h));
    }
    void keep(const char* name) {
        if (const char* dir = std::getenv("GEMLORE_SCENE_SHOTS"))
            target->savePNG(std::string(dir) + "/" + name);
    }
    std::unique_ptr<engine::OffscreenTarget> target;
};

TEST_F(SceneScreenshot, TitleMapAndLevelAreDrawn) {
    launch();
    step(120);
    keep("title.png");
    const Mean title = mean(0, 600, 720, 400);
    // Three channel means are summed, so 150 asks for an average of 50 a channel.
    EXPECT_GT(title.r + title.g + title.b, 150.0) << "the title screen is not dark";
    goToMap();
    step(30);
    keep("map.png");
    // With y up, 1170 to 1270 is a strip just under the top edge at 1280.
    const Mean header = mean(0, 1170, 720, 100);
    const Mean road = mean(0, 200, 720, 700);
    EXPECT_GT(road.g + road.r + road.b, 150.0) << "the map's segments are drawn";
    EXPECT_GT(header.r + header.g + header.b, 60.0) << "the header is drawn";
    tap(map()->findButton(1)->getButton());
    step(30);
    keep("start_dialog.png");
}

TEST_F(SceneScreenshot, LevelShowsItsBoardBetweenTheBars) {
    GameOptions options;
    options.startLevel = 12;
    launch(options);
    step(150);
    keep("level.png");
    const Mean board = mean(160, 500, 400, 300);
    const Mean bottomBar = mean(0, 20, 720, 120);
    EXPECT_GT(board.r + board.g + board.b, 150.0) << "gems fill the middle of the screen";
    EXPECT_GT(bottomBar.r + bottomBar.g + bottomBar.b, 100.0) << "the booster bar is drawn";
}

TEST_F(SceneScreenshot, TheKeysFocusFrameIsDrawnOnTheBoosterAndInThePauseDialog) {
    engine::DesktopControls controls;
    GameOptions options;
    options.startLevel = 1;
    launch(options);
    step(150);
    auto press = [&](engine::KeyCode k) {
        controls.keyPressed(k);
        controls.keyReleased(k);
        controls.updateMarkers();
        step();
    };
    for (int i = 0; i < 14 && !controls.focusedWidget(); ++i)
        press(engine::KeyCode::Down);  // down the board and past its edge
    ASSERT_TRUE(controls.focusedWidget()) << "the keys reach the booster bar";
    step(2);
    keep("level_booster_focus.png");
    // The frame's top bar, just above the focused booster: the focus colour, drawn.
    ASSERT_TRUE(controls.focusBox());
    const engine::Rect box = *controls.focusBox();
    const Mean bar = mean(box.getMinX() + 10, box.getMaxY() + 1, box.size.width - 20, 4);
    EXPECT_GT(bar.r, 200) << "the focus frame shows round the booster";
    EXPECT_LT(bar.b, 140);

    press(engine::KeyCode::Back);  // Esc pauses
    step(30);
    press(engine::KeyCode::Down);  // the first key shows the focus in the dialog
    step(2);
    keep("pause_focus.png");
    EXPECT_TRUE(controls.focusBox()) << "the pause dialog's first control has the focus";
}

// On the map the frame goes round the focused level's stone and round the header button
// that up past the top level reaches, in both languages.
TEST_F(SceneScreenshot, TheKeysFocusFrameIsDrawnOnTheMapsLevelsAndHeader) {
    engine::DesktopControls controls;
    data()._topLevel = 12;
    launch();
    goToMap();
    step(30);
    auto press = [&](engine::KeyCode k) {
        controls.keyPressed(k);
        controls.keyReleased(k);
        controls.updateMarkers();
        step();
    };
    auto expectFrame = [&](const char* what) {
        ASSERT_TRUE(controls.focusBox()) << what;
        const engine::Rect box = *controls.focusBox();
        const Mean bar = mean(box.getMinX() + 10, box.getMaxY() + 1, box.size.width - 20, 4);
        EXPECT_GT(bar.r, 200) << "the focus frame shows round " << what;
        EXPECT_LT(bar.b, 140) << what;
    };
    for (const char* language : {"en", "zh"}) {
        pro::Localization* texts = pro::Localization::getInstance();
        if (texts->getLanguageCode() != language) {
            ASSERT_TRUE(texts->changeLanguage(language));
        }
        step(2);
        press(engine::KeyCode::Down);  // the first key: the player's level, 12
        for (int i = 0; i < 3; ++i)
            press(engine::KeyCode::Down);  // down the path: level 9
        step(30);                          // the scroll settles
        controls.updateMarkers();
        keep((std::string("map_level_focus_") + language + ".png").c_str());
        expectFrame("the level's stone");
        for (int i = 0; i < 4; ++i)
            press(engine::KeyCode::Up);  // up past 12: the header bar
        step(30);
        controls.updateMarkers();
        keep((std::string("map_header_focus_") + language + ".png").c_str());
        expectFrame("the header button");
        EXPECT_GT(controls.focusBox()->getMinY(), 1100.0f) << "in the header bar";
        controls.touchBegan(engine::Vec2(360, 640));  // a touch puts the keys away
        controls.touchEnded(engine::Vec2(360, 640));
        step(30);
    }
}

}  // namespace

namespace {

TEST_F(SceneScreenshot, AWonLevelCelebratesAndTheMapShowsTheResult) {
    GameOptions options;
    options.startLevel = 1;
    options.developerKeys = true;
    launch(options);
    step(120);
    // Key 0 counts the level as won; the board sees it when the next move settles.
    input().keyPressed(engine::KeyCode::Digit0);
    input().keyReleased(engine::KeyCode::Digit0);
    ASSERT_TRUE(playMove());
    // One counter bounds both waits: 1200 frames for bonus time to begin, 2400 for the two
    // together.
    int frames = 0;
    for (; frames < 60 * 20 && !play().bonusTime; ++frames)
        step();
    step(40);
    keep("bonus_time.png");
    for (; frames < 60 * 40 && director->getSceneCount() > 1; ++frames) {
        step();
        // Each save overwrites the one before, so the last matching frame is the picture that
        // stays.
        if (play().ended && !play().bonusTime && frames % 30 == 0)
            keep("celebration.png");
    }
    step(40);
    keep("success.png");
    EXPECT_TRUE(find(map(), "btn_continue")) << "the success dialog is on the map";
}

}  // namespace
