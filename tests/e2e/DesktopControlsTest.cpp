// The desktop controls on the real game: a level played by mouse clicks, by the keyboard
// alone and by a game controller (SDL's virtual joystick), the button focus of a dialog,
// the wheel on the map, and the pause dialog when the window loses the focus. Every path
// must reach the board through its own touch code: a move made is a move counted.
#include <SDL2/SDL.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>

#include "e2e/DesktopControlsFixture.h"
#include "engine/core/WindowInput.h"
#include "engine/platform/SdlWindow.h"
#include "engine/ui/Button.h"
#include "engine/ui/DesktopControls.h"
#include "engine/ui/FocusNavigator.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "game/dialogs/LessonDialog.h"
#include "game/dialogs/LevelDialogs.h"
#include "game/dialogs/Popup.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/level/Level.h"
#include "game/services/GameData.h"
#include "game/services/Localization.h"
#include "game/services/SoundManager.h"

namespace {

using namespace desktop_flow;

TEST_F(DesktopControlsFlow, ClickAGemThenItsNeighbourSwapsThem) {
    startLevel();
    const std::optional<Swap> swap = findSwap();
    ASSERT_TRUE(swap);
    const int moves = movesLeft();

    // Picking, and the ways a pick is let go: the same gem again, a gem far off.
    click(centreOf(swap->from));
    ASSERT_TRUE(controls->grid().picked());
    EXPECT_EQ(*controls->grid().picked(), swap->from);
    click(centreOf(swap->from));
    EXPECT_FALSE(controls->grid().picked()) << "a second click on it lets it go";
    click(centreOf(swap->from));
    const GridCell far{swap->from.col >= 3 ? 0 : 6, swap->from.row >= 3 ? 0 : 6};
    click(centreOf(far));
    EXPECT_TRUE(controls->grid().picked() == far) << "a click on a gem far off picks that one";
    click(engine::Vec2(360, 1200));  // the booster ribbon: not on the board
    EXPECT_FALSE(controls->grid().picked());
    settle();
    EXPECT_EQ(movesLeft(), moves) << "no click so far was a move";

    click(centreOf(swap->from));
    controls->updateMarkers();
    click(centreOf(swap->to));
    countedWithin(moves - 1, [this] { step(); });
    EXPECT_EQ(movesLeft(), moves - 1) << "the second click swapped the two";
    EXPECT_FALSE(controls->grid().picked());
}

TEST_F(DesktopControlsFlow, TheKeyboardAloneMovesTheCursorPicksAndSwaps) {
    startLevel();
    const std::optional<Swap> swap = findSwap();
    ASSERT_TRUE(swap);
    const int moves = movesLeft();
    walkTo(swap->from);
    ASSERT_TRUE(controls->grid().cursor());
    EXPECT_EQ(*controls->grid().cursor(), swap->from);
    key(KeyCode::Space);
    ASSERT_TRUE(controls->grid().picked());
    // The cursor and the pick show on screen, round the cell.
    controls->updateMarkers();
    ASSERT_TRUE(controls->cursorBox() && controls->pickBox());
    EXPECT_TRUE(controls->cursorBox()->containsPoint(centreOf(swap->from)));
    EXPECT_FALSE(controls->cursorBox()->containsPoint(centreOf(swap->to)));
    key(swap->to.col > swap->from.col ? KeyCode::Right : KeyCode::Down);
    countedWithin(moves - 1, [this] { step(); });
    EXPECT_EQ(movesLeft(), moves - 1);

    // H shows a hint at once: its pieces pulse.
    ASSERT_TRUE(waitForMove(game()->getBoard()));
    EXPECT_FALSE(game()->getBoard()->hint.shown);
    key(KeyCode::H);
    EXPECT_TRUE(game()->getBoard()->hint.shown);
}
TEST_F(DesktopControlsFlow, PauseDialogButtonsTakeTheFocusAndEnterPressesThem) {
    startLevel();
    key(KeyCode::Menu);  // a controller's Start
    step(30);
    ASSERT_TRUE(play().paused);
    ASSERT_TRUE(findNode<GamePauseDialog>(director->getRunningScene()));
    key(KeyCode::Left);  // the board takes no keys now: the dialog's buttons do
    EXPECT_FALSE(controls->grid().cursor());
    engine::Widget* first = controls->focusedWidget();
    ASSERT_TRUE(first);
    EXPECT_TRUE(isUnder(findNode<GamePauseDialog>(director->getRunningScene()), first))
        << "only the dialog's own buttons can have the focus";
    controls->updateMarkers();
    EXPECT_TRUE(controls->focusBox());

    // Walk to the resume button and press it.
    engine::Node* resume = find(director->getRunningScene(), "btn_resume");
    ASSERT_TRUE(resume);
    for (int i = 0; i < 8 && controls->focusedWidget() != resume; ++i)
        key(i < 4 ? KeyCode::Down : KeyCode::Up);
    ASSERT_EQ(controls->focusedWidget(), resume);
    key(KeyCode::Enter);
    step(30);
    EXPECT_FALSE(play().paused) << "the resume button was pressed";
}

TEST_F(DesktopControlsFlow, KeysReachTheBoostersAndThePauseButtonAndComeBackToTheBoard) {
    startLevel();
    key(KeyCode::Down);  // shows the cursor
    ASSERT_TRUE(controls->grid().cursor());
    for (int i = 0; i < 12 && !controls->focusedWidget(); ++i)
        key(KeyCode::Down);
    engine::Widget* item = controls->focusedWidget();
    ASSERT_TRUE(item) << "down past the bottom row reaches the booster bar";
    EXPECT_FALSE(controls->grid().cursor()) << "the cursor leaves the board with the keys";
    for (int i = 0; i < 6; ++i)
        key(KeyCode::Left);
    const int hammer = int(BoosterType::Hammer);
    ASSERT_EQ(controls->focusedWidget(), game()->getItemButton(hammer))
        << "left along the bar to the first booster";
    controls->updateMarkers();
    EXPECT_TRUE(controls->focusBox()) << "the ring shows on the booster";
    key(KeyCode::Enter);
    step(20);
    EXPECT_EQ(game()->getSelectedItem(), hammer) << "Enter selects the booster";

    key(KeyCode::Up);  // back onto the board, at the cell nearest the booster
    EXPECT_FALSE(controls->focusedWidget());
    ASSERT_TRUE(controls->grid().cursor());
    EXPECT_EQ(controls->grid().cursor()->col, 0) << "the cell above the first booster";
    const int hammers = data().getBoosterCount(BoosterType::Hammer);
    key(KeyCode::Enter);  // the hammer's piece, picked with the keys
    EXPECT_EQ(data().getBoosterCount(BoosterType::Hammer), hammers - 1) << "the hammer fired";
    for (int i = 0; i < 600 && game()->getSelectedItem() != GamePlayScene::kNoItem; ++i)
        step();
    ASSERT_TRUE(waitForMove(game()->getBoard()));

    for (int i = 0; i < 12 && !controls->focusedWidget(); ++i)
        key(KeyCode::Up);
    ASSERT_EQ(controls->focusedWidget(), game()->getPauseButton())
        << "up past the top row reaches the pause button";
    key(KeyCode::Enter);
    step(30);
    ASSERT_TRUE(findNode<GamePauseDialog>(director->getRunningScene()));
    key(KeyCode::Back);
    step(30);
    EXPECT_FALSE(play().paused);
    EXPECT_EQ(controls->focusedWidget(), game()->getPauseButton())
        << "the focus is back on the button that opened the pause dialog";
    key(KeyCode::Down);
    EXPECT_FALSE(controls->focusedWidget());
    EXPECT_TRUE(controls->grid().cursor()) << "and down goes back to the board";
}

TEST_F(DesktopControlsFlow, ThePauseDialogsSlidersTakeTheFocusAndTheArrows) {
    startLevel();
    pro::SoundManager::setBgMusicVolume(0.5f);
    key(KeyCode::Back);  // Esc pauses
    step(30);
    auto* pause = findNode<GamePauseDialog>(director->getRunningScene());
    ASSERT_TRUE(pause);
    auto* music = dynamic_cast<engine::Slider*>(find(pause, "slider_music"));
    ASSERT_TRUE(focusOn(music)) << "a slider takes the focus";
    key(KeyCode::Right);
    EXPECT_NEAR(pro::SoundManager::_bgMusicVolume, 0.6f, 0.01f) << "right turns it up";
    EXPECT_EQ(controls->focusedWidget(), music) << "and the focus stays on it";
    key(KeyCode::Left);
    key(KeyCode::Left);
    EXPECT_NEAR(pro::SoundManager::_bgMusicVolume, 0.4f, 0.01f);
    key(KeyCode::Enter);
    EXPECT_NEAR(pro::SoundManager::_bgMusicVolume, 0.4f, 0.01f) << "Enter does not jump it";
    key(KeyCode::Up);
    EXPECT_NE(controls->focusedWidget(), music) << "up and down leave it";
}

TEST_F(DesktopControlsFlow, LosingTheWindowFocusInALevelOpensThePauseDialog) {
    startLevel();
    app->applicationDidEnterBackground();
    app->applicationWillEnterForeground();
    step(30);
    EXPECT_TRUE(play().paused);
    EXPECT_TRUE(findNode<GamePauseDialog>(director->getRunningScene()));
}

TEST_F(DesktopControlsFlow, TheWheelScrollsTheMapAndArrowsFocusItsButtons) {
    launch();
    goToMap();
    engine::ScrollView* view = map()->getScrollView();
    ASSERT_TRUE(view);
    const float before = view->getContentOffset().y;
    const engine::Vec2 middle(360, 640);
    controls->wheel(middle, -3);  // away from the player: further up the map
    const float up = view->getContentOffset().y;
    EXPECT_LT(up, before);
    controls->wheel(middle, 3);
    EXPECT_FLOAT_EQ(view->getContentOffset().y, before);

    key(KeyCode::Up);
    engine::Widget* first = controls->focusedWidget();
    ASSERT_TRUE(first) << "a button of the map takes the focus";
    key(KeyCode::Down);
    key(KeyCode::Up);
    ASSERT_TRUE(controls->focusedWidget());
    ASSERT_FALSE(findNode<pro::Popup>(director->getRunningScene()));
    key(KeyCode::Enter);
    step(30);
    EXPECT_TRUE(findNode<pro::Popup>(director->getRunningScene()))
        << "Enter pressed the focused map button: its dialog opens";
}

// The settings' language button is reached with the arrows and Enter takes the next
// language, as a tap does; the dialog keeps the focus.
TEST_F(DesktopControlsFlow, TheSettingsLanguageButtonWorksWithTheKeyboard) {
    launch();
    goToMap();
    tap(find(map(), "btn_setting"));
    auto* settings = findNode<SettingsDialog>(director->getRunningScene());
    ASSERT_TRUE(settings);
    engine::Node* language = find(settings, "btn_language");
    ASSERT_TRUE(language);
    key(KeyCode::Down);
    for (int i = 0; i < 12 && controls->focusedWidget() != language; ++i) {
        ASSERT_TRUE(controls->focusedWidget());
        ASSERT_TRUE(isUnder(settings, controls->focusedWidget()));
        key(KeyCode::Down);
    }
    ASSERT_EQ(controls->focusedWidget(), language);
    key(KeyCode::Enter);
    step(30);
    EXPECT_EQ(pro::Localization::getInstance()->getLanguageCode(), "zh");
    EXPECT_EQ(textOf(find(map(), "btn_dailydlg/caption")), "每日奖励");
    EXPECT_EQ(controls->focusedWidget(), language) << "the focus stays on the button";
}

// A lesson has no button: through the desktop controls, Enter and Space go through its
// cards and the level starts after the last one; the board's cursor waits behind it.
TEST_F(DesktopControlsFlow, EnterAndSpaceGoThroughALessonAndThenTheLevelPlays) {
    keepLessons = true;
    GameOptions options;
    options.startLevel = 4;  // flame and star gems: two cards
    launch(options);
    LessonDialog* lesson = nullptr;
    for (int i = 0; i < 120 && !lesson; ++i) {
        step();
        lesson = dynamic_cast<LessonDialog*>(topDialog());
    }
    ASSERT_TRUE(lesson) << "level 4 opens with its lesson";
    ASSERT_EQ(lesson->getStepCount(), 2);
    key(KeyCode::Enter);
    EXPECT_EQ(lesson->getStep(), 2);
    EXPECT_FALSE(controls->grid().cursor()) << "the board's cursor does not come up under it";
    key(KeyCode::Space);
    step(10);
    EXPECT_FALSE(topDialog()) << "the last card's key closes the lesson";
    ASSERT_TRUE(waitForLevel()) << "and the level plays";
    EXPECT_TRUE(data().isLessonShown("flame_star"));
}

// The settings are a column of rows with their controls at different places in a row (the
// check boxes at the left, the language button at the right): down walks every control row
// by row from the close button, up walks back, and Enter ticks a box.
TEST_F(DesktopControlsFlow, TheArrowsWalkTheSettingsRowByRowAndEnterTicksABox) {
    launch();
    goToMap();
    tap(find(map(), "btn_setting"));
    auto* settings = findNode<SettingsDialog>(director->getRunningScene());
    ASSERT_TRUE(settings);
    std::vector<engine::Widget*> rows;  // what the walk must meet, top to bottom
    rows.push_back(dynamic_cast<engine::Widget*>(find(settings, "btn_close")));
    for (engine::Node* row : find(settings, "column")->getChildren()) {
        if (!row->isVisible())
            continue;
        for (engine::Node* child : row->getChildren())
            if (auto* w = dynamic_cast<engine::Widget*>(child); w && w->isFocusable())
                rows.push_back(w);
    }
    auto* hint = dynamic_cast<engine::CheckBox*>(find(settings, "cb_hint"));
    ASSERT_TRUE(hint);
    ASSERT_NE(std::find(rows.begin(), rows.end(), hint), rows.end());

    key(KeyCode::Down);  // the first key shows the focus on the close button
    std::vector<engine::Widget*> down{controls->focusedWidget()};
    for (size_t i = 1; i < rows.size(); ++i) {
        key(KeyCode::Down);
        down.push_back(controls->focusedWidget());
    }
    EXPECT_EQ(down, rows) << "every row once, in order";
    std::vector<engine::Widget*> up{controls->focusedWidget()};
    for (size_t i = 1; i < rows.size(); ++i) {
        key(KeyCode::Up);
        up.push_back(controls->focusedWidget());
    }
    EXPECT_EQ(up, std::vector<engine::Widget*>(rows.rbegin(), rows.rend()));

    ASSERT_TRUE(focusOn(hint));
    const bool was = hint->isSelected();
    key(KeyCode::Enter);
    step(2);
    EXPECT_NE(hint->isSelected(), was) << "Enter ticks the focused box";
    EXPECT_EQ(GameData::getInstance()->isIdleHintOn(), !was);
}

// A game controller on SDL's virtual joystick, through the window's event loop: plugged in
// while the game runs, it plays a move and pauses; unplugged and plugged again, it still
// plays.
class GamepadFlow : public DesktopControlsFlow {
protected:
    void SetUp() override {
        DesktopControlsFlow::SetUp();
        engine::SdlWindow::useOffscreenDriver();
        // The hidden window never has the keyboard focus, without which SDL holds a
        // controller's buttons back.
        SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
        engine::WindowConfig config;
        config.hidden = true;
        window = engine::SdlWindow::create(config);
        if (!window)
            GTEST_SKIP() << "no window under SDL's offscreen driver";
    }
    void TearDown() override {
        unplug();
        window.reset();
        DesktopControlsFlow::TearDown();
    }
    void plug() {
        SDL_VirtualJoystickDesc desc{};
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.name = "Test pad";
        const int index = SDL_JoystickAttachVirtualEx(&desc);
        ASSERT_GE(index, 0) << SDL_GetError();
        pad = SDL_JoystickOpen(index);
        ASSERT_TRUE(pad);
        frames(2);
        ASSERT_EQ(window->padCount(), 1);
    }
    void unplug() {
        if (!pad)
            return;
        const SDL_JoystickID id = SDL_JoystickInstanceID(pad);
        SDL_JoystickClose(pad);
        pad = nullptr;
        for (int i = 0; i < SDL_NumJoysticks(); ++i)
            if (SDL_JoystickGetDeviceInstanceID(i) == id)
                SDL_JoystickDetachVirtual(i);
        frames(2);
    }
    // Frames as the run loop makes them: the window's events first.
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            window->pollEvents(input);
            step();
        }
    }
    void button(SDL_GameControllerButton b) {
        SDL_JoystickSetVirtualButton(pad, b, 1);
        frames(1);
        SDL_JoystickSetVirtualButton(pad, b, 0);
        frames(1);
    }
    void stick(int x, int y) {
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTX, Sint16(x));
        SDL_JoystickSetVirtualAxis(pad, SDL_CONTROLLER_AXIS_LEFTY, Sint16(y));
        frames(1);
    }
    // D-pad (or the stick, for columns) to `cell`, A, then the swap's way on the d-pad.
    void playWithPad(const Swap& swap, bool byStick) {
        button(SDL_CONTROLLER_BUTTON_DPAD_UP);  // shows the cursor
        ASSERT_TRUE(controls->grid().cursor());
        for (int i = 0; i < 20 && controls->grid().cursor()->col != swap.from.col; ++i) {
            const bool right = controls->grid().cursor()->col < swap.from.col;
            if (byStick) {
                stick(right ? 30000 : -30000, 0);
                stick(0, 0);
            } else {
                button(right ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT : SDL_CONTROLLER_BUTTON_DPAD_LEFT);
            }
        }
        for (int i = 0; i < 20 && controls->grid().cursor()->row != swap.from.row; ++i)
            button(controls->grid().cursor()->row < swap.from.row ? SDL_CONTROLLER_BUTTON_DPAD_DOWN
                                                                  : SDL_CONTROLLER_BUTTON_DPAD_UP);
        ASSERT_TRUE(controls->grid().cursor() && *controls->grid().cursor() == swap.from);
        button(SDL_CONTROLLER_BUTTON_A);
        ASSERT_TRUE(controls->grid().picked());
        button(swap.to.col > swap.from.col ? SDL_CONTROLLER_BUTTON_DPAD_RIGHT
                                           : SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    }

    std::unique_ptr<engine::SdlWindow> window;
    engine::WindowInput input;
    SDL_Joystick* pad = nullptr;
};

TEST_F(GamepadFlow, AControllersAGoesThroughALesson) {
    keepLessons = true;
    GameOptions options;
    options.startLevel = 13;  // sky gems: one card
    launch(options);
    plug();
    for (int i = 0; i < 120 && !dynamic_cast<LessonDialog*>(topDialog()); ++i)
        frames(1);
    ASSERT_TRUE(dynamic_cast<LessonDialog*>(topDialog()));
    button(SDL_CONTROLLER_BUTTON_B);
    EXPECT_TRUE(dynamic_cast<LessonDialog*>(topDialog())) << "back does not close it";
    button(SDL_CONTROLLER_BUTTON_A);
    frames(10);
    EXPECT_FALSE(topDialog());
    EXPECT_TRUE(data().isLessonShown("sky"));
}

TEST_F(GamepadFlow, APluggedInControllerPlaysPausesAndSurvivesReplugging) {
    startLevel();
    plug();
    const int moves = movesLeft();
    std::optional<Swap> swap = findSwap();
    ASSERT_TRUE(swap);
    playWithPad(*swap, false);
    countedWithin(moves - 1, [this] { frames(1); });
    EXPECT_EQ(movesLeft(), moves - 1);

    unplug();
    EXPECT_EQ(window->padCount(), 0);
    plug();
    ASSERT_TRUE(waitForMove(game()->getBoard()));
    swap = findSwap();
    ASSERT_TRUE(swap);
    playWithPad(*swap, true);
    countedWithin(moves - 2, [this] { frames(1); });
    EXPECT_EQ(movesLeft(), moves - 2) << "the stick moves the cursor too";

    ASSERT_TRUE(waitForMove(game()->getBoard()));
    button(SDL_CONTROLLER_BUTTON_START);
    frames(30);
    EXPECT_TRUE(play().paused);
    EXPECT_TRUE(findNode<GamePauseDialog>(director->getRunningScene()));
    button(SDL_CONTROLLER_BUTTON_B);  // back: out of the pause
    frames(30);
    EXPECT_FALSE(play().paused);
}

// The d-pad on the map: along the path of reached levels, up past the top level to the
// header bar and down back to it, and A on a level opens its start dialog.
TEST_F(GamepadFlow, TheDpadWalksTheMapsPathAndAStartsALevel) {
    data()._topLevel = 3;
    launch();
    goToMap();
    plug();
    auto level = [this] {
        engine::Widget* w = controls->focusedWidget();
        LevelButton* b = w ? map()->findButton(w->getTag()) : nullptr;
        return b && b->getButton() == w ? w->getTag() : 0;
    };
    button(SDL_CONTROLLER_BUTTON_DPAD_UP);  // shows the focus
    EXPECT_EQ(level(), 3) << "on the player's level";
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(level(), 2);
    button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    button(SDL_CONTROLLER_BUTTON_DPAD_UP);
    ASSERT_TRUE(controls->focusedWidget());
    EXPECT_TRUE(isUnder(map()->getHeader(), controls->focusedWidget()))
        << "up past the top level reaches the header bar";
    button(SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    EXPECT_EQ(level(), 3) << "and down comes back";
    button(SDL_CONTROLLER_BUTTON_A);
    frames(30);
    EXPECT_TRUE(findNode<LevelStartDialog>(director->getRunningScene()));
}

}  // namespace
