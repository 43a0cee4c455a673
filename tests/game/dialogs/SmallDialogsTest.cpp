// Tutorial, pause, quit, settings, rate and share dialogs.
#include "game/dialogs/SmallDialogs.h"

#include "engine/layout/Timeline.h"
#include "engine/platform/UserDefault.h"
#include "engine/platform/Window.h"
#include "engine/ui/Widgets.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/OnlineSettings.h"
#include "game/dialogs/DialogFixture.h"
#include "game/level/LevelBuilder.h"
#include "game/services/Localization.h"
#include "game/services/SoundManager.h"

namespace {

// A desktop window whose full-screen state the settings switch (and F11 may change).
class FakeWindow : public engine::Window {
public:
    // Input reaches the dialogs through the fixture and the director's queue, not through a
    // window, so polling events and swapping buffers do nothing here.
    void pollEvents(engine::WindowEventHandler&) override {}
    void swapBuffers() override {}
    void getDrawableSize(int& w, int& h) const override { w = 720, h = 1280; }
    bool canSwitchFullscreen() const override { return true; }
    bool isFullscreen() const override { return fullscreen; }
    void setFullscreen(bool on) override { fullscreen = on; }
    // Public, so that a test can flip it without calling setFullscreen(), the way a change from
    // outside the dialog arrives.
    bool fullscreen = false;
};

class SmallDialogsTest : public DialogFixture {
protected:
    // Runs after the test body, when a FakeWindow on its stack is already gone, so the current
    // window is cleared before the base class tears down the rest. Dropping the OnlineSettings
    // instance keeps the consent and policy keys of one test out of the next.
    void TearDown() override {
        engine::Window::setCurrent(nullptr);
        OnlineSettings::destroyInstance();
        DialogFixture::TearDown();
    }
    // A failing ASSERT_TRUE returns from this helper alone: the calling test is marked as failed
    // but still runs on.
    void configureConsent() {
        OnlineSettings* online = OnlineSettings::getInstance();
        ASSERT_TRUE(online->set(OnlineSettings::kConsentUrl, "http://127.0.0.1:9"));
        ASSERT_TRUE(online->set(OnlineSettings::kPublisherId, "pub-test"));
    }
    // Shows a freshly created dialog on the fixture's scene and returns it held. The caller's
    // reference keeps the dialog alive, so isOpen() and the getters can still be asked after it
    // has closed. ASSERT_TRUE needs a function returning void, hence the EXPECT_TRUE with a null
    // check of its own.
    template <class T>
    engine::RefPtr<T> open(T* dialog, int z = 5) {
        engine::RefPtr<T> held = dialog;
        EXPECT_TRUE(dialog) << "the dialog's layout loads";
        if (dialog) {
            dialog->show(scene, z, nullptr);
            settle();
        }
        return held;
    }
    // Drags the slider's ball to `percent` of its bar.
    void slide(engine::Node* node, float percent) {
        // The touch starts at the middle of the bar, wherever the ball is, and ends at the wanted
        // share of the width: on a bar 400 wide, 0.25 drags from x 200 to x 100. Both points are
        // worked out in the node's own space and then converted, so the slider's place in the
        // dialog does not matter.
        ASSERT_TRUE(node);
        const engine::Size size = node->getContentSize();
        const engine::Vec2 from =
            node->convertToWorldSpace(engine::Vec2(size.width * 0.5f, size.height * 0.5f));
        const engine::Vec2 to =
            node->convertToWorldSpace(engine::Vec2(size.width * percent, size.height * 0.5f));
        auto* input = director->getInputQueue();
        input->touchBegan(from);
        input->touchMoved(to);
        // The release is part of the drag: the test of the saved volumes counts on it.
        input->touchEnded(to);
        step();
    }
};

TEST_F(SmallDialogsTest, TheCloudTutorialShowsItsFourTextsOneTapEachThenCloses) {
    auto tutorial = open(TutorialDialog::createWithType(1));
    int closed = 0;
    tutorial->onCloseCallback = [&] { ++closed; };
    EXPECT_EQ(tutorial->getPosition(), engine::Vec2(0, 0)) << "the tutorial does not move";
    // Three taps lead from the first text to the fourth. getStep() counts from 1 and the text
    // table from 0, hence the step + 1 below. Inside the loop the variable hides the fixture's
    // step().
    for (int step = 0; step < 3; ++step) {
        EXPECT_EQ(textOf(tutorial, "lbl_text"),
                  pro::Localization::getInstance()->format(TutorialDialog::szTutorialTexts[step]));
        key(engine::KeyCode::Back);
        EXPECT_EQ(tutorial->getStep(), step + 1) << "the back key neither advances nor closes";
        const engine::Vec2 onText = find(tutorial, "lbl_text")->convertToWorldSpace({10, 10});
        // The odd round taps the label itself and the others tap far from it, so a text that
        // swallowed touches would hold the tutorial up there.
        tap(step % 2 ? onText.x : 700, step % 2 ? onText.y : 1270);
    }
    EXPECT_EQ(textOf(tutorial, "lbl_text"),
              "Moving Clouds\ndoesn't use moves, so\ndo it all you like!");
    EXPECT_TRUE(isOpen(tutorial));
    tap(360, 640);
    step();
    EXPECT_FALSE(isOpen(tutorial));
    // One closing, one call: the three earlier taps and the back keys must not have run the
    // callback.
    EXPECT_EQ(closed, 1);
}

TEST_F(SmallDialogsTest, TheTutorialsGoOnWithEnterOrSpaceForAPlayerWithoutAPointer) {
    auto clouds = open(TutorialDialog::createWithType(1));
    // Three keys take the step from 1 to 4, the last text; the fourth key, after the loop, closes.
    for (engine::KeyCode k :
         {engine::KeyCode::Enter, engine::KeyCode::Space, engine::KeyCode::Enter}) {
        const int before = clouds->getStep();
        key(k);
        EXPECT_EQ(clouds->getStep(), before + 1);
    }
    key(engine::KeyCode::Space);
    settle();
    EXPECT_FALSE(isOpen(clouds)) << "the key after the last text closes it";
    auto blackhole = open(TutorialDialog::createWithType(2));
    key(engine::KeyCode::Enter);  // a controller's A
    settle();
    EXPECT_FALSE(isOpen(blackhole));
}

TEST_F(SmallDialogsTest, TheBlackholeTutorialAnimatesAndClosesOnTheFirstTouch) {
    auto tutorial = open(TutorialDialog::createWithType(2));
    engine::Node* gem = find(tutorial, "gem1");
    ASSERT_TRUE(gem);
    const engine::Vec2 start = gem->getPosition();
    // The check is for a difference from the start, not for a place, so the animation may be
    // retimed as long as the gem is away from its start after these 110 steps.
    step(110);  // into the swallowing
    EXPECT_NE(gem->getPosition(), start) << "animation0 plays: the gem falls into the hole";
    step(200);
    EXPECT_TRUE(isOpen(tutorial)) << "it loops until touched";
    tap(100, 100);
    step();
    EXPECT_FALSE(isOpen(tutorial));
}

TEST_F(SmallDialogsTest, PauseShowsTargetCountsAndEveryWayOfClosingRunsTheCloseCallback) {
    LevelBuilder b;
    // The second number is the amount asked for. With remaining set to 3, the label reads "3/8":
    // what is left, not what was collected.
    b.targets[0] = {10, 8};
    auto level = b.build(9);
    level->workTargets[0].remaining = 3;
    // Way 0 is the close button, 1 the resume button and 2 the back key. Each closes its dialog,
    // so a round opens a new one with a new counter, all on the one level the test holds.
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
    auto pause = open(GamePauseDialog::createWithLevel(level.get()));
    int quits = 0;
    // Quitting has a listener of its own, apart from onCloseCallback, so the owner can tell it
    // from going back to the game.
    pause->setOnQuitListener([&] { ++quits; });
    click(find(pause, "btn_quit"));
    EXPECT_EQ(quits, 1);
}

TEST_F(SmallDialogsTest, EachSliderChangesOnlyItsOwnVolume) {
    // The volumes are static and outlive a test, so both get a known start. A volume of 1.0 must
    // show as 100, since the slider counts in percent.
    pro::SoundManager::setEffectsVolume(1.0f);
    pro::SoundManager::setBgMusicVolume(1.0f);
    auto settings = open(SettingsDialog::create(), 3);
    EXPECT_EQ(dynamic_cast<engine::Slider*>(find(settings, "slider_music"))->getPercent(), 100);
    slide(find(settings, "slider_music"), 0.25f);
    EXPECT_NEAR(pro::SoundManager::_bgMusicVolume, 0.25f, 0.05f);
    // The untouched volume is compared closely, while a dragged one gets a leeway of 0.05 for
    // where the ball lands.
    EXPECT_FLOAT_EQ(pro::SoundManager::_effectsVolume, 1.0f);
    slide(find(settings, "slider_sound"), 0.5f);
    EXPECT_NEAR(pro::SoundManager::_effectsVolume, 0.5f, 0.05f);
    EXPECT_NEAR(pro::SoundManager::_bgMusicVolume, 0.25f, 0.05f);
}

TEST_F(SmallDialogsTest, AVolumeIsSavedWhenItsSliderIsLetGoInSettingsAndPause) {
    LevelBuilder b;
    auto level = b.build(4);
    engine::UserDefault* store = engine::UserDefault::getInstance();
    for (int dialog = 0; dialog < 2; ++dialog) {
        pro::SoundManager::setEffectsVolume(1.0f);
        pro::SoundManager::setBgMusicVolume(1.0f);
        // Naming pro::Popup gives both arms of the conditional one type, and just the chosen
        // dialog is created. The two dialogs name their sliders alike, so the steps below serve
        // for either.
        engine::RefPtr<pro::Popup> shown =
            dialog == 0 ? open<pro::Popup>(SettingsDialog::create(), 3)
                        : open<pro::Popup>(GamePauseDialog::createWithLevel(level.get()));
        slide(find(shown.get(), "slider_music"), 0.25f);
        slide(find(shown.get(), "slider_sound"), 0.5f);
        // The fallback of 0.7 lies outside the leeway around 0.25 and 0.5, so a key that was never
        // written fails here instead of passing by its default.
        EXPECT_NEAR(store->getFloatForKey("bgMusicVolume", 0.7f), 0.25f, 0.05f) << dialog;
        EXPECT_NEAR(store->getFloatForKey("effectsVolume", 0.7f), 0.5f, 0.05f) << dialog;
        pro::SoundManager::readSettings();
        EXPECT_NEAR(pro::SoundManager::_bgMusicVolume, 0.25f, 0.05f) << "read back at start";
        shown->close(nullptr);
        settle();
    }
}

TEST_F(SmallDialogsTest, SettingsOfferOnlyWhatThisSetUpDoesWithNoGapsBetweenRows) {
    struct Case {
        bool consent, policy, window;
    };
    float lastHeight = 0;
    // The bare case has to come first: keys set for the full one stay in OnlineSettings until
    // TearDown, and lastHeight expects the panel to grow.
    for (const Case& c : {Case{false, false, false}, Case{true, true, true}}) {
        if (c.consent)
            configureConsent();
        if (c.policy) {
            ASSERT_TRUE(OnlineSettings::getInstance()->set(OnlineSettings::kPrivacyUrl,
                                                           "https://example.test/privacy"));
        }
        FakeWindow window;
        // Set before the dialog is created, so that it can find the window. The fake lives for one
        // round, which is why the pointer is cleared at the round's end.
        engine::Window::setCurrent(c.window ? &window : nullptr);
        auto settings = open(SettingsDialog::create(), 3);
        EXPECT_EQ(find(settings, "row_gdpr")->isVisible(), c.consent)
            << "a consent screen only with a consent service";
        EXPECT_EQ(find(settings, "row_ppweb")->isVisible(), c.policy)
            << "a policy button only with a policy page";
        EXPECT_EQ(find(settings, "row_fullscreen")->isVisible(), c.window);
        EXPECT_TRUE(find(settings, "row_hint")->isVisible());
        // The lowest row shown sits on the panel's bottom room, wherever rows were left out.
        engine::Node* lowest = find(settings, c.policy ? "btn_ppweb" : "btn_exit");
        engine::Node* panel = find(settings, "panel");
        // The panel's position is its middle, so its bottom edge is half its height lower: at y
        // 640 and height 600 it is 340. The lowest row, the button's parent, must sit kBottomRoom
        // above that.
        const float panelBottom = panel->getPositionY() - panel->getContentSize().height / 2;
        EXPECT_NEAR(lowest->getParent()->getPositionY(), panelBottom + SettingsDialog::kBottomRoom,
                    0.5f);
        EXPECT_GT(panel->getContentSize().height, lastHeight) << "more rows, a taller panel";
        lastHeight = panel->getContentSize().height;
        settings->close(nullptr);
        settle();
        engine::Window::setCurrent(nullptr);
    }
}

TEST_F(SmallDialogsTest, SettingsSwitchFullScreenAndTheIdleHint) {
    FakeWindow window;
    engine::Window::setCurrent(&window);
    auto settings = open(SettingsDialog::create(), 3);
    auto* fullscreen = dynamic_cast<engine::CheckBox*>(find(settings, "cb_fullscreen"));
    auto* hint = dynamic_cast<engine::CheckBox*>(find(settings, "cb_hint"));
    // dynamic_cast gives null for a missing node and for one of another type, so this stops the
    // test in either case before the pointers are used.
    ASSERT_TRUE(fullscreen && hint);
    EXPECT_FALSE(fullscreen->isSelected());
    EXPECT_TRUE(hint->isSelected()) << "the idle hint is on for a new player";
    click(fullscreen);
    EXPECT_TRUE(window.fullscreen);
    window.fullscreen = false;  // F11 while the dialog is open
    step();
    EXPECT_FALSE(fullscreen->isSelected()) << "the box follows the window";
    click(hint);
    EXPECT_FALSE(data().isIdleHintOn());
    engine::UserDefault::getInstance()->flush();
    click(hint);
    EXPECT_TRUE(data().isIdleHintOn());
}

TEST_F(SmallDialogsTest, WithdrawingConsentClosesSettingsAndAsksAgainOverTheMap) {
    configureConsent();
    // Accepted first, so that the false read after the click shows a withdrawal and not a consent
    // that was never given.
    GDPRManager::acceptPolicy();
    engine::Node* askedOver = nullptr;
    int askedAt = 0;
    // The hook is static and this lambda holds the test's locals by reference, so it is cleared
    // right after the click, before they go out of scope.
    SettingsDialog::showConsentDialog = [&](engine::Node* parent, int z) {
        askedOver = parent;
        askedAt = z;
    };
    auto settings = open(SettingsDialog::create(), 3);
    click(find(settings, "btn_gdpr"));
    SettingsDialog::showConsentDialog = nullptr;
    EXPECT_FALSE(GDPRManager::isAcceptedPolicy());
    EXPECT_FALSE(isOpen(settings));
    EXPECT_EQ(askedOver, scene);
    // The consent dialog goes above the layer 3 that the settings were opened at.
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
    auto again = open(LevelQuitDialog::create());
    // Both dialogs add to one counter, so the final 1 also shows that the cancelled one stayed
    // silent.
    again->setOnQuitListener([&] { ++quits; });
    click(find(again, "btn_quit"));
    EXPECT_EQ(quits, 1);
}

TEST_F(SmallDialogsTest, RateAndShareCloseOnTheBackKeyAndRecordOnlyTheirButtons) {
    // Back does what their close buttons do: it records nothing.
    auto rate = open(RateDialog::create(), 10);
    key(engine::KeyCode::Back);
    settle();
    EXPECT_FALSE(isOpen(rate));
    EXPECT_FALSE(data().isRateClickOk());
    rate = open(RateDialog::create(), 10);
    click(find(rate, "btn_rate"));
    EXPECT_TRUE(data().isRateClickOk());
    EXPECT_FALSE(isOpen(rate));

    // Three days on (3 * 86400 = 259200 seconds), so that the days since the last share are above
    // 0 until the share button brings them back to 0.
    engine::Clock::setNow(kNoon + 3 * 86400);
    auto share = open(ShareAppDialog::create(), 10);
    key(engine::KeyCode::Back);
    settle();
    EXPECT_FALSE(isOpen(share));
    EXPECT_GT(data().getLastShareAppDays(), 0) << "closing is not sharing";
    share = open(ShareAppDialog::create(), 10);
    click(find(share, "btn_share"));
    EXPECT_EQ(data().getLastShareAppDays(), 0);
    EXPECT_FALSE(isOpen(share));
}

}  // namespace
