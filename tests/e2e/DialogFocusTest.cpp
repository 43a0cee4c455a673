// The keyboard focus and dialogs on the real game: a dialog holds the focus until it has gone,
// whatever opened it (the daily bonus as the map opens, "Next" closing one dialog and opening
// the next, the consent dialog from the settings), gives it back to the button that opened
// it, and the focus ring shows only while keys are in use.
#include "e2e/DesktopControlsFixture.h"
#include "engine/ui/Widgets.h"
#include "game/bridge/GDPRDialog.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/OnlineSettings.h"
#include "game/dialogs/DailyBonusDialog.h"
#include "game/dialogs/LevelDialogs.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/level/Level.h"

namespace {

using namespace desktop_flow;

class DialogFocus : public DesktopControlsFlow {
protected:
    void TearDown() override {
        DesktopControlsFlow::TearDown();
        OnlineSettings::destroyInstance();
        GDPRManager::destroyInstance();
    }
    // Runs frames until a dialog of type T is in front; null when none came.
    template <class T>
    T* waitForDialog(int frames = 600) {
        for (int i = 0; i < frames; ++i) {
            if (auto* dialog = dynamic_cast<T*>(topDialog()))
                if (dialog->getNumberOfRunningActions() == 0)
                    return dialog;
            step();
        }
        return nullptr;
    }
};

TEST_F(DialogFocus, TheDailyBonusShownAsTheMapOpensHoldsTheFocusAndBackClosesIt) {
    keepDailyBonus = true;
    launch();
    goToMap();
    auto* bonus = waitForDialog<DailyBonusDialog>();
    ASSERT_TRUE(bonus) << "the daily bonus opens by itself";
    // The map built its buttons after the dialog opened: they still must not take the focus.
    expectFocusHeldBy(bonus);
    key(KeyCode::Back);
    step(30);
    EXPECT_FALSE(topDialog()) << "back closes a dialog that has a close button";
    key(KeyCode::Up);
    EXPECT_TRUE(isUnder(map(), controls->focusedWidget())) << "the map's buttons are free again";
}

TEST_F(DialogFocus, NextOnTheWinDialogOpensTheStartDialogWhichHoldsTheFocusOnPlay) {
    launch();
    goToMap();
    pro::LevelManager::getInstance()->setCurrentLevel(1);
    pro::LevelManager::getInstance()->getCurrentLevel()->forceSuccess = true;
    map()->showResultDlg();  // as a won level ends
    engine::RefPtr<LevelSuccessDialog> won = waitForDialog<LevelSuccessDialog>(120);
    ASSERT_TRUE(won) << "the won level's dialog shows on the map";
    ASSERT_TRUE(focusOn(find(won, "btn_continue")));
    key(KeyCode::Enter);
    auto* next = waitForDialog<LevelStartDialog>(120);
    ASSERT_TRUE(next) << "Next opens level 2's start dialog";
    step(30);  // the win dialog has finished closing and given the map's input back
    EXPECT_FALSE(won->getParent());
    expectFocusHeldBy(next);
    // The first key lands on the dialog's main action, not its close button: Enter, Enter
    // plays the level.
    key(KeyCode::Enter);
    EXPECT_EQ(controls->focusedWidget(), find(next, "btn_play"));
    key(KeyCode::Enter);
    for (int i = 0; i < 600 && !game(); ++i)
        step();
    EXPECT_TRUE(game()) << "Enter, Enter on the start dialog plays the level";
}

TEST_F(DialogFocus, TheConsentDialogFromTheSettingsHoldsTheFocusAndGivesItBack) {
    OnlineSettings* online = OnlineSettings::getInstance();
    ASSERT_TRUE(online->set(OnlineSettings::kConsentUrl, "http://127.0.0.1:9"));
    ASSERT_TRUE(online->set(OnlineSettings::kPublisherId, "pub-test"));
    GDPRManager::acceptPolicy();
    launch();
    goToMap();
    engine::Node* settingsButton = find(map(), "btn_setting");
    ASSERT_TRUE(focusOn(settingsButton));
    key(KeyCode::Enter);
    auto* settings = waitForDialog<SettingsDialog>(120);
    ASSERT_TRUE(settings);
    EXPECT_EQ(controls->focusedWidget(), nullptr) << "a new dialog starts with no focus";
    ASSERT_TRUE(focusOn(find(settings, "btn_gdpr")));
    key(KeyCode::Enter);
    auto* consent = waitForDialog<GDPRDialog>(120);
    ASSERT_TRUE(consent) << "withdrawing asks again";
    step(30);  // the settings dialog has finished closing under it
    expectFocusHeldBy(consent);

    // The check box takes the focus and Enter ticks it; back leaves without agreeing.
    ASSERT_TRUE(focusOn(consent->_cbAgree)) << "the check box takes the focus";
    key(KeyCode::Enter);
    EXPECT_TRUE(consent->_cbAgree->isSelected());
    key(KeyCode::Back);
    step(30);
    EXPECT_FALSE(topDialog()) << "back closes the consent dialog";
    EXPECT_FALSE(GDPRManager::isAcceptedPolicy()) << "closing is not consent";
    EXPECT_EQ(controls->focusedWidget(), settingsButton)
        << "the focus is back on the button that opened the settings";
}

TEST_F(DialogFocus, TheFocusRingShowsOnlyWhileKeysAreInUseAndGoesWithItsWidget) {
    launch();
    goToMap();
    controls->updateMarkers();
    EXPECT_FALSE(controls->focusBox()) << "no ring before a key";
    key(KeyCode::Up);
    controls->updateMarkers();
    ASSERT_TRUE(controls->focusBox()) << "a key shows where the focus is";

    controls->touchBegan(engine::Vec2(4, 640));  // the mouse, on nothing in particular
    controls->touchEnded(engine::Vec2(4, 640));
    step();
    controls->updateMarkers();
    EXPECT_FALSE(controls->focusBox()) << "the mouse hides the ring";
    EXPECT_EQ(controls->focusedWidget(), nullptr);

    // A focused button whose dialog goes without a key: the focus does not outlive it.
    map()->onSelectLevelIndex(1);
    auto* start = waitForDialog<LevelStartDialog>(120);
    ASSERT_TRUE(start);
    engine::Node* play = find(start, "btn_play");
    ASSERT_TRUE(focusOn(play));
    start->close(nullptr);
    step(30);
    EXPECT_NE(controls->focusedWidget(), play);
    controls->updateMarkers();
    if (controls->focusBox()) {
        EXPECT_TRUE(isUnder(map(), controls->focusedWidget()))
            << "a ring shows only on a control that is still on screen";
    }
    map()->onSelectLevelIndex(1);  // a new dialog, new buttons, maybe at the same addresses
    auto* again = waitForDialog<LevelStartDialog>(120);
    ASSERT_TRUE(again);
    controls->updateMarkers();
    EXPECT_FALSE(controls->focusBox()) << "a new dialog shows no ring before a key";
}

}  // namespace
