// Tutorial, pause, quit, settings, rate and share dialogs.
#include "game/dialogs/SmallDialogs.h"

#include "engine/layout/Timeline.h"
#include "engine/platform/UserDefault.h"
#include "engine/ui/Widgets.h"
#include "game/bridge/GDPRManager.h"
#include "game/dialogs/DialogFixture.h"
#include "game/level/LevelBuilder.h"
#include "game/services/Localization.h"
#include "game/services/SoundManager.h"

namespace {

// The tests share two helpers on top of DialogFixture: open() puts a dialog on the scene and waits
// for it to settle, and slide() plays a whole drag. Both act on the fixture's scene and director,
// so a dialog left open by one step of a test is still there for the next.
class SmallDialogsTest : public DialogFixture {
protected:
    template <class T>
    engine::RefPtr<T> open(T* dialog, int z = 5) {
        // The reference is taken before show(), so the dialog object outlives its own closing and
        // the tests can still pass it to isOpen() afterwards.
        engine::RefPtr<T> held = dialog;
        // ASSERT_TRUE works only in functions returning void, so a failed load is recorded here
        // and the null check below skips show().
        EXPECT_TRUE(dialog) << "the dialog's layout loads";
        if (dialog) {
            dialog->show(scene, z, nullptr);
            settle();
        }
        return held;
    }
    // Drags the slider's ball to `percent` of its bar.
    void slide(engine::Node* node, float percent) {
        // A failed ASSERT leaves only slide(), not the test that called it.
        ASSERT_TRUE(node);
        const engine::Size size = node->getContentSize();
        // The drag starts at the middle of the bar wherever the ball stands. `percent` is a
        // fraction of the width: 0.25 on a bar 200 wide ends at x = 50.
        const engine::Vec2 from =
            node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        const engine::Vec2 to =
            node->convertToWorldSpace(engine::Vec2(size.width * percent, size.height * 0.5f));
        auto* input = director->getInputQueue();
        input->touchBegan(from);
        input->touchMoved(to);
        // The release matters as much as the move, because the saving test expects the volume to
        // be stored once the slider is let go.
        input->touchEnded(to);
        step();
    }
};

TEST_F(SmallDialogsTest, TheCloudTutorialShowsItsFourTextsOneTapEachThenCloses) {
    auto tutorial = open(TutorialDialog::createWithType(1));
    int closed = 0;
    tutorial->onCloseCallback = [&] { ++closed; };
    EXPECT_EQ(tutorial->getPosition(), engine::Vec2(0, 0)) << "the tutorial does not move";
    // The loop covers texts 0 to 2, each left by one tap. The fourth is checked after the loop,
    // because the tap on it closes the dialog instead of advancing.
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(textOf(tutorial, "lbl_text"),
                  pro::Localization::getInstance()->format(TutorialDialog::szTutorialTexts[step]));
        key(engine::KeyCode::Back);
        // getStep() counts from 1 while the text table is indexed from 0, so text 0 goes with step
        // 1. An unchanged value after the back key shows that the key was ignored.
        EXPECT_EQ(tutorial->getStep(), step + 1) << "the back key neither advances nor closes";
        const engine::Vec2 onText = find(tutorial, "lbl_text")->convertToWorldSpace({10, 10});
        // Steps 0 and 2 tap near a corner of the screen and step 1 taps the text itself, so both a
        // touch on the label and one far from it have to advance.
        tap(step % 2 ? onText.x : 700, step % 2 ? onText.y : 1270);
    }
    // The last text is written out here instead of being read from szTutorialTexts, so a wrong
    // entry in the table cannot agree with itself.
    EXPECT_EQ(textOf(tutorial, "lbl_text"),
              "Moving Clouds\ndoesn't use moves, so\ndo it all you like!");
    EXPECT_TRUE(isOpen(tutorial));
    tap(360, 640);
    step();
    EXPECT_FALSE(isOpen(tutorial));
    EXPECT_EQ(closed, 1);
}

TEST_F(SmallDialogsTest, TheBlackholeTutorialAnimatesAndClosesOnTheFirstTouch) {
    auto tutorial = open(TutorialDialog::createWithType(2));
    engine::Node* gem = find(tutorial, "gem1");
    ASSERT_TRUE(gem);
    const engine::Vec2 start = gem->getPosition();
    step(110);  // into the swallowing
    EXPECT_NE(gem->getPosition(), start) << "animation0 plays: the gem falls into the hole";
    // By now 310 steps have run without input, so the passing of time alone must not close the
    // dialog.
    step(200);
    EXPECT_TRUE(isOpen(tutorial)) << "it loops until touched";
    tap(100, 100);
    step();
    EXPECT_FALSE(isOpen(tutorial));
}

TEST_F(SmallDialogsTest, PauseShowsTargetCountsAndEveryWayOfClosingRunsTheCloseCallback) {
    LevelBuilder b;
    b.targets[0] = {10, 8};
    auto level = b.build(9);
    // The count is lowered after the level is built, so "3/8" proves that the label puts the
    // remaining count before the full target of 8.
    level->workTargets[0].remaining = 3;
    // Each pass opens a new dialog, since the one before it has closed. The count must be exactly
    // 1, which also catches a callback that runs twice.
    for (int way = 0; way < 3; ++way) {
        auto pause = open(GamePauseDialog::createWithLevel(level.get()));
        int closed = 0;
        pause->onCloseCallback = [&] { ++closed; };
        EXPECT_EQ(textOf(pause, "lbl_level"), "Level 9");
        EXPECT_EQ(textOf(pause, "target0/lbl_count"), "3/8");
        if (way == 0)
            click(find(pause, "btn_close"));
        else if (way == 1)
            click(find(pause, "btn_resume"));
        else
            key(engine::KeyCode::Back), settle();
        EXPECT_EQ(closed, 1) << "way " << way;
        EXPECT_FALSE(isOpen(pause));
    }
    // Leaving the level is reported through a listener of its own, separate from onCloseCallback.
    auto pause = open(GamePauseDialog::createWithLevel(level.get()));
    int quits = 0;
    pause->setOnQuitListener([&] { ++quits; });
    click(find(pause, "btn_quit"));
    EXPECT_EQ(quits, 1);
}

TEST_F(SmallDialogsTest, EachSliderChangesOnlyItsOwnVolume) {
    // Both volumes start at full, so the untouched one has a known value to keep and the music
    // slider must open at 100. The slider counts from 0 to 100, the volume from 0 to 1.
    pro::SoundManager::setEffectsVolume(1.0f);
    pro::SoundManager::setBgMusicVolume(1.0f);
    auto settings = open(SettingsDialog::create(), 3);
    EXPECT_EQ(dynamic_cast<engine::Slider*>(find(settings, "slider_music"))->getPercent(), 100);
    slide(find(settings, "slider_music"), 0.25f);
    EXPECT_NEAR(pro::SoundManager::_bgMusicVolume, 0.25f, 0.05f);
    EXPECT_FLOAT_EQ(pro::SoundManager::_effectsVolume, 1.0f);
    slide(find(settings, "slider_sound"), 0.5f);
    EXPECT_NEAR(pro::SoundManager::_effectsVolume, 0.5f, 0.05f);
    // The music volume is read again after the sound slider has moved, to cover the other
    // direction: the second drag must not disturb the first result.
    EXPECT_NEAR(pro::SoundManager::_bgMusicVolume, 0.25f, 0.05f);
}

TEST_F(SmallDialogsTest, AVolumeIsSavedWhenItsSliderIsLetGoInSettingsAndPause) {
    LevelBuilder b;
    auto level = b.build(4);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (int dialog = 0; dialog < 2; ++dialog) {
        pro::SoundManager::setEffectsVolume(1.0f);
        pro::SoundManager::setBgMusicVolume(1.0f);
        // Both branches are opened as pro::Popup because the conditional operator needs one common
        // type for the two dialogs.
        engine::RefPtr<pro::Popup> shown =
            dialog == 0 ? open<pro::Popup>(SettingsDialog::create(), 3)
                        : open<pro::Popup>(GamePauseDialog::createWithLevel(level.get()));
        slide(find(shown.get(), "slider_music"), 0.25f);
        slide(find(shown.get(), "slider_sound"), 0.5f);
        // The fallback of 0.7 is further than the tolerance from both expected values (0.45 and
        // 0.2 away), so a key that was never written fails the check.
        EXPECT_NEAR(store->getFloatForKey("bgMusicVolume", 0.7f), 0.25f, 0.05f) << dialog;
        EXPECT_NEAR(store->getFloatForKey("effectsVolume", 0.7f), 0.5f, 0.05f) << dialog;
        pro::SoundManager::readSettings();
        EXPECT_NEAR(pro::SoundManager::_bgMusicVolume, 0.25f, 0.05f) << "read back at start";
        // The dialog is closed so that the second round does not open on top of the first.
        shown->close(nullptr);
        settle();
    }
}

TEST_F(SmallDialogsTest, WithdrawingConsentClosesSettingsAndAsksAgainOverTheMap) {
    // Consent is given first, so that finding it missing later is a change made by the button.
    GDPRManager::acceptPolicy();
    engine::Node* askedOver = nullptr;
    int askedAt = 0;
    SettingsDialog::showConsentDialog = [&](engine::Node* parent, int z) {
        askedOver = parent;
        askedAt = z;
    };
    auto settings = open(SettingsDialog::create(), 3);
    click(find(settings, "btn_gdpr"));
    // The hook is static and its lambda refers to locals of this test, so it must be cleared
    // before they go out of scope.
    SettingsDialog::showConsentDialog = nullptr;
    EXPECT_FALSE(GDPRManager::isAcceptedPolicy());
    EXPECT_FALSE(isOpen(settings));
    EXPECT_EQ(askedOver, scene);
    // The question goes on the scene, not on the closing settings dialog, and its z of 20 lies
    // above the 3 that settings was opened with.
    EXPECT_EQ(askedAt, 20);
}

TEST_F(SmallDialogsTest, QuitConfirmsLeavingAndTheBackKeyCancels) {
    auto quit = open(LevelQuitDialog::create());
    int quits = 0;
    quit->setOnQuitListener([&] { ++quits; });
    key(engine::KeyCode::Back);
    settle();
    EXPECT_FALSE(isOpen(quit));
    EXPECT_EQ(quits, 0);
    // The first dialog has closed, so a second one is needed. Both listeners add to the same
    // counter, and the final 1 can only come from the button.
    auto again = open(LevelQuitDialog::create());
    again->setOnQuitListener([&] { ++quits; });
    click(find(again, "btn_quit"));
    EXPECT_EQ(quits, 1);
}

TEST_F(SmallDialogsTest, RateAndShareIgnoreTheBackKeyAndRecordTheirButtons) {
    auto rate = open(RateDialog::create(), 10);
    key(engine::KeyCode::Back);
    settle();
    EXPECT_TRUE(isOpen(rate));
    click(find(rate, "btn_rate"));
    EXPECT_TRUE(data().isRateClickOk());
    EXPECT_FALSE(isOpen(rate));

    auto share = open(ShareAppDialog::create(), 10);
    key(engine::KeyCode::Back);
    settle();
    EXPECT_TRUE(isOpen(share));
    // The clock moves on three days (3 x 86400 seconds) before the click, so a count of days still
    // taken from kNoon would give 3, not 0.
    engine::Clock::setNow(kNoon + 3 * 86400);
    click(find(share, "btn_share"));
    EXPECT_EQ(data().getLastShareAppDays(), 0);
    EXPECT_FALSE(isOpen(share));
}

}  // namespace
