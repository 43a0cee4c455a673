// The game from the title screen through levels and back to the map, as a player drives it.
#include <cstdio>

#include "e2e/GameFlowFixture.h"
#include "engine/platform/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Widgets.h"
#include "game/board/CandySprite.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/GGBridge.h"
#include "game/bridge/OnlineSettings.h"
#include "game/dialogs/LevelDialogs.h"
#include "game/dialogs/OutofMovesDialog.h"
#include "game/dialogs/ShopDialog.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/foundation/Direction.h"
#include "game/foundation/TargetCode.h"
#include "game/level/Level.h"
#include "game/services/GameData.h"

using engine::Vec2;

// These tests play the real game by queued taps and whole frames, then compare what the screen
// shows with the player data and the store. A typical run goes launch, goToMap, startLevelFromMap,
// playMove until the level ends, and waitForMap once the level scene is popped. Two kinds of time
// matter: frames advance by step, while the clock stays at kNoon until a test moves it. Data meant
// for a starting game is set before launch. LongMap runs the same map over 400 levels, and tests
// that launch repeatedly delete the application and the Director between rounds.
class GameFlow : public GameFlowFixture {
protected:
    // Taps a level's button on the map and then the start dialog's play button.
    void startLevelFromMap(int level) {
        LevelButton* button = map()->findButton(level);
        // A failed ASSERT leaves just this helper, not the test, so callers check for themselves
        // what the tap led to.
        ASSERT_TRUE(button) << "the map shows level " << level;
        tap(button->getButton());
        // With the 31 frames inside tap, this gives the dialog 61 frames, about a second, before
        // its button is looked up.
        step(30);
        // Dialogs opened on the map hang below the map's node, so the search starts there.
        engine::Node* play = find(map(), "btn_play");
        ASSERT_TRUE(play) << "the level start dialog is open";
        tap(play);
        step(80);  // the fade to the level
    }
    // Runs frames until the map shows again with a result dialog, or gives up.
    void waitForMap() {
        // A level is pushed over the map, so a count of 1 means it has been popped. After 3600
        // frames, a minute of game time, the loop ends without failing; tests that depend on the
        // return assert the count.
        for (int i = 0; i < 60 * 60 && director->getSceneCount() > 1; ++i)
            step();
        // The pop comes before the result dialog is ready, so one more second runs before callers
        // search for its buttons.
        step(60);
    }
};

TEST_F(GameFlow, TitleToMapToAWonLevelAndBackShowsTheStarsAndTheNextLevel) {
    launch();
    goToMap();
    EXPECT_EQ(textOf(map()->getEnergyTimeLabel()), "FULL");
    startLevelFromMap(1);
    ASSERT_TRUE(game()) << "play pushes the level over the map";
    EXPECT_EQ(data()._energy, 4) << "starting a level spends one energy point";
    // The clock has not moved since the point was spent, so the whole 900 s interval is still to
    // run.
    EXPECT_EQ(textOf(map()->getEnergyTimeLabel()), "15:00");

    const int movesBefore = game()->getLevel()->remainMove;
    ASSERT_TRUE(playMove());
    // The swap's matches are still playing out when playMove returns. Waiting until the board is
    // idle again makes the move count and score final.
    ASSERT_TRUE(waitForMove(game()->getBoard()));
    EXPECT_EQ(game()->getLevel()->remainMove, movesBefore - 1) << "a swap counts one move";
    EXPECT_GT(game()->getLevel()->score, 0) << "the swap matched and scored";
    // Forty swaps are a ceiling against an endless loop. playMove waits for the board first, so it
    // also returns false when the previous swap ended the level.
    for (int i = 0; i < 40 && !play().ended; ++i)
        if (!playMove())
            break;
    // Success is read while the level scene is still up, because waitForMap runs until that scene
    // has gone.
    ASSERT_TRUE(game()->getLevel()->isSuccess()) << "the greedy player wins level 1";

    waitForMap();
    // The level scene is no longer there to ask, so the score comes from the level manager's
    // current level.
    const int score = pro::LevelManager::getInstance()->getCurrentLevel()->score;
    ASSERT_EQ(director->getSceneCount(), 1u) << "the level is popped off the map";
    engine::Node* next = find(map(), "btn_continue");
    ASSERT_TRUE(next) << "the success dialog is open on the map";
    EXPECT_EQ(data()._energy, 5) << "a won level gives its energy point back";
    EXPECT_EQ(data()._topLevel, 2);
    const int stars = data().getLevelStar(1);
    EXPECT_GE(stars, 1);

    LevelButton* one = map()->findButton(1);
    LevelButton* two = map()->findButton(2);
    ASSERT_TRUE(one && two);
    EXPECT_TRUE(one->_bg3star->isVisible()) << "a passed level shows its star background";
    // Stars fill from the left: with 2 stars, indexes 0 and 1 are visible and index 2 is hidden.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(one->_stars[i]->isVisible(), i < stars) << "star " << i + 1;
    EXPECT_TRUE(two->_button->isEnabled()) << "the next level is unlocked";
    EXPECT_TRUE(two->_current->isVisible()) << "the next level is the current one";
    EXPECT_FALSE(two->_silver->isVisible());

    // The checks above read the running game; these prove that the same results reached the store,
    // under keys that end in the level number.
    engine::UserDefault* store = engine::UserDefault::getInstance();
    EXPECT_EQ(store->getIntegerForKey("toplevel"), 2) << "the store holds the new top level";
    EXPECT_EQ(store->getIntegerForKey("star1"), stars);
    EXPECT_EQ(store->getIntegerForKey("score1"), score);
}

TEST_F(GameFlow, ALostLevelOffersMovesThenQuitsToTheRetryDialogAndKeepsTheEnergySpent) {
    launch();
    goToMap();
    startLevelFromMap(1);
    ASSERT_TRUE(game());
    // All moves but one are taken, so the next swap uses up the last: with 20 left, 19 would go.
    game()->getBoard()->takeMoves(game()->getLevel()->remainMove - 1);
    ASSERT_TRUE(playMove());
    OutofMovesDialog* offer = nullptr;
    // The dialog appears once the last swap has played out, so its instance is polled for up to 20
    // seconds of frames.
    for (int i = 0; i < 60 * 20 && !offer; ++i) {
        step();
        offer = OutofMovesDialog::_instance;
    }
    ASSERT_TRUE(offer) << "running out of moves opens the out-of-moves dialog";
    EXPECT_TRUE(play().paused);
    // tap aims at where the button is at that moment, so the dialog gets half a second to settle
    // first.
    step(30);
    tap(find(offer, "btn_close"));
    waitForMap();
    ASSERT_EQ(director->getSceneCount(), 1u);
    EXPECT_TRUE(find(map(), "btn_retry")) << "the retry dialog is open on the map";
    // The continue button belongs to the success dialog, so its absence tells the two results
    // apart.
    EXPECT_FALSE(find(map(), "btn_continue"));
    EXPECT_EQ(data()._energy, 4) << "a lost level does not return its energy";
    EXPECT_EQ(data()._topLevel, 1);
    EXPECT_EQ(audio->count("playEffect", "sounds/GameFailed.ogg"), 1);
}

TEST_F(GameFlow, StartingWithNoEnergyOpensTheShopOnItsEnergyTab) {
    launch();
    data().plusEnergy(-5);
    // Regeneration is counted from this time. Setting it to the current clock means no time has
    // passed and the map cannot hand back a point.
    data().setLastEnergyTime(kNoon);
    goToMap();
    // The start dialog opens even at zero energy; it is its play button that leads to the shop.
    startLevelFromMap(1);
    EXPECT_EQ(director->getSceneCount(), 1u) << "no level starts without energy";
    ASSERT_TRUE(ShopDialog::_instance) << "the shop opens instead";
    EXPECT_EQ(ShopDialog::_instance->getTab(), ShopDialog::TAB_ENERGY);
    EXPECT_EQ(data()._energy, 0);
}

TEST_F(GameFlow, EnergyCountdownAfterALevelStartAndAfterCatchUp) {
    launch();
    goToMap();
    startLevelFromMap(1);
    ASSERT_TRUE(game());
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("lasttime"),
              std::to_string(kNoon))
        << "spending the first point starts the regeneration clock";
    // The map counts seconds by its frames, so 60 frames would bring the label to 14:59 if it were
    // still running.
    step(60);
    EXPECT_EQ(textOf(map()->getEnergyTimeLabel()), "15:00")
        << "the map underneath is paused while the level runs";

    // Back on the map, 20 minutes later: one point came back, 10 minutes run on the next.
    game()->endGame();
    waitForMap();
    engine::Clock::setNow(kNoon + 1200);
    data().plusEnergy(-2);  // 2 of 5 (the lost level kept its point)
    // The refresh catches up with the moved clock: 1200 s is one interval of 900 s plus 300 s.
    // Energy goes from 2 to 3, and 900 - 300 = 600 s remain, shown as 10:00.
    map()->refresh(true);
    EXPECT_EQ(data()._energy, 3) << "1200 s bring back one point";
    EXPECT_EQ(textOf(map()->getEnergyTimeLabel()), "10:00");
    EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("lasttime"),
              std::to_string(kNoon + 900))
        << "the 300 s already earned towards the next point are kept";
    engine::Clock::setNow(kNoon + 1201);
    // Clock and frames move on together by about a second. Now 301 s of the interval are used and
    // 599 s remain.
    step(61);
    EXPECT_EQ(textOf(map()->getEnergyTimeLabel()), "09:59");
}

// The daily bonus button counts down to the next bonus whatever the energy does: the map's
// clock stopped once the energy was full, leaving the layout's "00:00:00" or a stale time
// on the button (and no "Claim now" once the next bonus came).
TEST_F(GameFlow, TheDailyBonusButtonCountsDownWhileTheEnergyIsFull) {
    data().plusEnergy(-1);  // 4 of 5, the fifth point 10 s away
    data().setLastEnergyTime(kNoon - GameData::kEnergySeconds + 10);
    launch();
    goToMap();
    const std::string time = "btn_dailydlg/time";
    // launch recorded a bonus as collected at kNoon, and the clock still stands there, so the full
    // 86400 s remain.
    EXPECT_EQ(textOf(find(map(), time)), "24:00:00") << "the next bonus is a day away";
    engine::Clock::setNow(kNoon + 20);
    // Twelve seconds of frames cover the 10 s left on the fifth point, so the energy fills while
    // the map is open.
    step(60 * 12);  // the map counts the point's seconds by its frames
    ASSERT_EQ(data()._energy, GameData::kMaxEnergy) << "the point came back on the map";
    engine::Clock::setNow(kNoon + 3600);
    // Slightly more than a second, so that the label's once-a-second update falls within these
    // frames. 86400 - 3600 s leaves 23 hours.
    step(70);
    EXPECT_EQ(textOf(find(map(), time)), "23:00:00") << "the clock goes on at full energy";
    engine::Clock::setNow(kNoon + 86400 + 1);
    step(70);
    EXPECT_EQ(textOf(find(map(), time)), "Claim now");
}

TEST_F(GameFlow, AReturningPlayerSeesTheRegeneratedEnergyAtLaunch) {
    // Two points spent 31 minutes ago: both back (the store says so before the game starts).
    data().plusEnergy(-3);
    // Energy starts at 5 - 3 = 2. The 1860 s hold two intervals of 900 s, which makes 4, and the
    // 60 s left over count towards the fifth point, leaving 840 s or 14:00.
    data().setLastEnergyTime(kNoon - 1860);
    launch();
    goToMap();
    EXPECT_EQ(data()._energy, 4);
    EXPECT_EQ(textOf(map()->getEnergyLabel()), "4");
    map()->refresh(false);  // the seconds since launch ticked away; the clock stood still
    EXPECT_EQ(textOf(map()->getEnergyTimeLabel()), "14:00");
}

// A long pack so the map has to recycle its segments.
class LongMap : public GameFlowFixture {
protected:
    // The base SetUp must come first, because it sets the search path through which loadLongPack
    // reads the level file. The pack is replaced before launch, so the map is built over 400
    // levels.
    void SetUp() override {
        GameFlowFixture::SetUp();
        loadLongPack(400);
    }

    // Every shown button sits where the map computes its level's place, with its number.
    void expectButtonsConsistent() {
        const float base = map()->getBaseHeight();
        int checked = 0;
        for (BgSegment* s : map()->getSegments()) {
            for (int i = 0; i < s->getButtonCount(); ++i) {
                LevelButton* b = s->_buttons[i];
                const int level = s->_firstLevel + i;
                // A segment at either end can carry buttons whose numbers lie outside the pack;
                // those have no level to compare.
                if (level < 1 || level > 400)
                    continue;
                EXPECT_EQ(b->getButton()->getTag(), level);
                EXPECT_EQ(textOf(b->_label), std::to_string(level));
                // A segment's node sits at its centre, so half the height is taken off to reach
                // its lower edge. With centre 3000, height 1000 and a button at 200, y is 2700.
                const float y = s->node->getPositionY() - s->getHeight() / 2 + s->getButtonPosY(i);
                EXPECT_NEAR(map()->getPositionForLevel(level, nullptr).y + base, y, 1.0f)
                    << "level " << level << " is drawn where the map places it";
                ++checked;
            }
        }
        // Without this, a map showing no valid buttons would pass, since the loop would compare
        // nothing.
        EXPECT_GT(checked, 0);
    }
};

TEST_F(LongMap, ScrollingFarUpRenumbersTheSegmentsAndDownStopsAtLevelOne) {
    engine::UserDefault::getInstance()->setIntegerForKey("toplevel", 380);
    launch();
    goToMap();
    engine::ScrollView* view = map()->getScrollView();
    // The farthest the map scrolls: the inner height less the 1280 points in view.
    const float top = view->getInnerContainerSize().height - 1280.0f;
    // Level 380 is near the top; the segments there carry levels of the eighth cycle.
    expectButtonsConsistent();
    EXPECT_TRUE(map()->findButton(380)) << "the current level is on a segment";

    // Scroll down in steps a finger could make, to the very bottom, then back up.
    for (float y = -view->getContentOffset().y; y > 0; y -= 400.0f) {
        // Offset 0 is the bottom and negative values lie further up, hence the minus. A frame
        // after each move lets the map recycle its segments along the way.
        view->setContentOffset(Vec2(0, -y), false);
        step();
    }
    // Steps of 400 rarely land on the end: from 1000 they visit 1000, 600 and 200. The bottom is
    // therefore set exactly.
    view->setContentOffset(Vec2(0, 0), false);
    step();
    expectButtonsConsistent();
    EXPECT_EQ(map()->getSegments()[0]->_firstLevel, 1) << "the bottom segment starts at 1";
    EXPECT_TRUE(map()->findButton(1));
    for (float y = 0; y < top; y += 400.0f) {
        view->setContentOffset(Vec2(0, -y), false);
        step();
    }
    view->setContentOffset(Vec2(0, -top), false);
    step();
    expectButtonsConsistent();
    EXPECT_TRUE(map()->findButton(385)) << "the last revealed level shows at the top";
}

TEST_F(LongMap, RevealLimitAndLockCloud) {
    struct Case {
        int top;
        int revealed;  // the last level below the lock
    };
    // The cases fit a limit rounded up to a multiple of 15: 15 stays 15 and 16 gives 30. For 395
    // that would be 405, but the pack ends at 400.
    for (Case c : {Case{15, 15}, Case{16, 30}, Case{395, 400}}) {
        SCOPED_TRACE(c.top);
        data()._topLevel = c.top;
        // The first round alone launches and opens the map. Later rounds keep both and rely on the
        // refresh to apply the new top level.
        if (!app)
            launch();
        if (!map())
            goToMap();
        map()->refresh(true);
        // The offset is cut to a whole number before the rest is added, so 1234.7 counts as 1234.
        // The tolerance of 0.01 makes that cut matter.
        const float expected =
            float(int(map()->getOffsetForLevel(c.revealed, nullptr)) + map()->getBaseHeight()) +
            LevelSelectScene::kTopMargin;
        EXPECT_NEAR(map()->getScrollView()->getInnerContainerSize().height, expected, 0.01f);
    }
}

TEST_F(LongMap, ALevelThatEndsACycleSitsOnTheCyclesLastSegment) {
    launch();
    goToMap();
    // The number of levels after which the segments repeat. Its last level is the boundary case:
    // dividing level by cycle would already place it in the next one.
    const int cycle = map()->getCycleLevels();
    ASSERT_GT(cycle, 0);
    int segment = -1;
    const float y = map()->getOffsetForLevel(cycle, &segment);
    ASSERT_GE(segment, 0);
    EXPECT_EQ(map()->getSegments()[segment]->index, 4);
    BgSegment* last = map()->getSegments()[segment];
    // Measured from the cycle's start, the last segment begins one segment height below the
    // cycle's top, and the level sits on its last button.
    EXPECT_NEAR(y,
                map()->getCycleHeight() - last->getHeight() +
                    last->getButtonPosY(last->getButtonCount() - 1),
                0.01f);
    // One level further, the pattern starts again: the first button of the first segment, raised
    // by a full cycle height.
    EXPECT_NEAR(map()->getOffsetForLevel(cycle + 1, nullptr),
                map()->getCycleHeight() + map()->getSegments()[0]->getButtonPosY(0), 0.01f);
}

TEST_F(GameFlow, TheLoadingBarStopsInTheBackgroundAndGoesOnInTheForeground) {
    launch();
    step(25);  // two steps of 7 %
    engine::Node* start = director->getRunningScene();
    auto* bar = dynamic_cast<engine::LoadingBar*>(find(start, "loadingControl"));
    ASSERT_TRUE(bar);
    const float before = bar->getPercent();
    EXPECT_GT(before, 0.0f);
    app->applicationDidEnterBackground();
    step(60);
    // Exact equality is intended: even one step of the bar during these 60 frames must fail.
    EXPECT_EQ(bar->getPercent(), before) << "nothing advances in the background";
    EXPECT_FALSE(find(start, "btn_play")->isVisible());
    app->applicationWillEnterForeground();
    step(120);
    EXPECT_EQ(bar->getPercent(), 100.0f);
    EXPECT_TRUE(find(start, "btn_play")->isVisible()) << "play shows once the bar is full";
}

TEST_F(GameFlow, TheDailyBonusOpensOnTheFirstVisitToTheMap) {
    // This must be set before launch, which otherwise marks today's bonus as collected.
    keepDailyBonus = true;
    launch();
    goToMap();
    EXPECT_TRUE(find(map(), "btnClaim")) << "the daily bonus dialog is open";
    EXPECT_TRUE(data().isShowedDailyBonusDlg());
    EXPECT_EQ(textOf(find(map(), "btn_dailydlg/time")), "Claim now")
        << "the map's button says a bonus waits, not 00:00:00";
}

TEST_F(GameFlow, TheDailyBonusOpensByItselfOnceADayWhileABonusCanBeClaimed) {
    keepDailyBonus = true;
    launch();
    goToMap();
    ASSERT_TRUE(find(map(), "btnClaim"));
    tap(find(map(), "btn_close"));
    step(30);
    ASSERT_FALSE(find(map(), "btnClaim")) << "closed without claiming";
    // The refresh makes the map consider the bonus again, so the closed dialog gets a real chance
    // to reopen on the same day.
    map()->refresh(false);
    step(30);
    EXPECT_FALSE(find(map(), "btnClaim")) << "not twice on one day";
    engine::Clock::setNow(kNoon + 86400);
    map()->refresh(false);
    step(30);
    EXPECT_TRUE(find(map(), "btnClaim")) << "the next day, the unclaimed bonus opens again";
}

TEST_F(GameFlow, TheConsentCheckSendsItsGeoTestSwitchOnlyWhileTheSettingIsOn) {
    launch();
    EXPECT_EQ(GDPRManager::DEBUG_GEO, 1) << "on unless gemlore.ini turns it off";
    // The switch is settled at launch, so a second application is needed to see the changed
    // setting. The application goes before the Director, as in TearDown.
    app.reset();
    engine::Director::destroyInstance();
    OnlineSettings::getInstance()->set(OnlineSettings::kConsentDebugGeo, "off");
    launch();
    EXPECT_EQ(GDPRManager::DEBUG_GEO, -1) << "no debug_geo in the request";
    // The fixture's TearDown does not destroy these settings, so "off" would otherwise carry over
    // into later tests in the same process.
    OnlineSettings::destroyInstance();
}

TEST_F(GameFlow, TheRateDialogWaitsForLevel21) {
    engine::UserDefault::getInstance()->setIntegerForKey("toplevel", 21);
    launch();
    goToMap();
    EXPECT_TRUE(find(map(), "btn_rate")) << "a player on level 21 is asked to rate";
    EXPECT_EQ(data().getLastRateAbsDays(), 0) << "the offer is remembered";
}

TEST_F(GameFlow, NoRateDialogBelowLevel21) {
    // One level below the 21 of the previous test, so the two together pin the boundary.
    engine::UserDefault::getInstance()->setIntegerForKey("toplevel", 20);
    launch();
    goToMap();
    EXPECT_FALSE(find(map(), "btn_rate"));
}

TEST_F(GameFlow, ATapOnPlayWhileItPopsInIsTaken) {
    // From the moment Play appears (scale 0, then 0 → 1.1 → 1.0 in 0.3 s), a tap where the
    // whole button will be, well off its middle, presses it.
    for (int framesIntoPopIn : {0, 8, 14, 30}) {
        SCOPED_TRACE(framesIntoPopIn);
        launch();
        engine::Node* play = nullptr;
        // The button is looked up again every frame, and the loop stops on the first frame that
        // shows it, which is where the pop-in is counted from.
        for (int i = 0; i < 600 && !(play && play->isVisible()); ++i) {
            step();
            play = find(director->getRunningScene(), "btn_play");
        }
        ASSERT_TRUE(play && play->isVisible());
        // At 60 frames a second, 8 and 14 frames are about 0.13 s and 0.23 s, inside the pop-in;
        // 30 frames are past its end.
        step(framesIntoPopIn);
        const engine::Size s = play->getContentSize();
        // The button's current transform would not do: at scale 0 all its points fall together.
        // This one places it at full size within its parent. On a 200 by 100 button the point is
        // (170, 30), which is 70 and 20 off the middle.
        const engine::Vec2 offMiddle = play->nodeToParentTransformAtScale(1.0f, 1.0f)
                                           .concat(play->getParent()->getNodeToWorldTransform())
                                           .apply(Vec2(s.width * 0.85f, s.height * 0.3f));
        tapAt(offMiddle);
        step(90);
        EXPECT_TRUE(map()) << "the tap pressed Play";
        app.reset();
        engine::Director::destroyInstance();
    }
}

TEST_F(GameFlow, AStartLevelThatMustBeReachedOpensOnlyALevelThePlayerHasReached) {
    // The store is not destroyed between rounds, so this one value serves all three launches.
    engine::UserDefault::getInstance()->setIntegerForKey("toplevel", 3);
    for (int level : {3, 4, 400}) {
        SCOPED_TRACE(level);
        // Created before launch to catch what is logged while starting, and inside the loop so
        // that each round sees just its own messages.
        engine::LogCapture log;
        GameOptions options;
        options.startLevel = level;
        options.onlyReachedLevel = true;
        launch(options);
        step(30);
        if (level <= 3) {
            ASSERT_TRUE(game() && game()->getLevel()) << "a reached level starts";
            EXPECT_EQ(game()->getLevel()->number, level);
        } else {
            EXPECT_FALSE(game()) << "a level not reached does not start";
            EXPECT_FALSE(map()) << "the title screen opens";
            EXPECT_TRUE(log.contains("not reached")) << "and says why";
        }
        // Opening a level directly must not raise the player's progress, whether the level was
        // started or refused.
        EXPECT_EQ(data()._topLevel, 3) << "nothing was won on the way";
        app.reset();
        engine::Director::destroyInstance();
    }
}

// Where the desktop cannot show its message box (no X core fonts, no zenity), the exit
// question is the game's own dialog: back stays in the game, "Leave" leaves.
TEST_F(GameFlow, TheGamesOwnExitQuestionStaysOnBackAndLeavesOnLeave) {
    launch();
    goToMap();
    int left = 0;
    // Searches afresh on each call, because a node kept from before would be stale once the dialog
    // closes. The scene it returns serves as a yes.
    auto question = [&]() -> engine::Node* {
        return find(director->getRunningScene(), "lbl_text") ? director->getRunningScene()
                                                             : nullptr;
    };
    ASSERT_TRUE(LeaveGameDialog::ask([&] { ++left; }));
    step(30);
    ASSERT_TRUE(question());
    pro::Localization* texts = pro::Localization::getInstance();
    EXPECT_EQ(textOf(find(director->getRunningScene(), "lbl_text")),
              texts->getString("exit_question"));
    EXPECT_EQ(textOf(find(director->getRunningScene(), "btn_quit")),
              texts->getString("exit_leave"));
    input().keyReleased(engine::KeyCode::Back);
    step(60);
    EXPECT_FALSE(question()) << "back closes the question";
    EXPECT_EQ(left, 0) << "and stays";
    ASSERT_TRUE(map()) << "on the map";

    // Asking again also shows that a question closed by back can be opened a second time.
    ASSERT_TRUE(LeaveGameDialog::ask([&] { ++left; }));
    step(30);
    tap(find(director->getRunningScene(), "btn_quit"));
    step(60);
    // Exactly one: the first question's callback never ran, and the second ran once.
    EXPECT_EQ(left, 1) << "Leave leaves";
}

TEST_F(GameFlow, WhereTheGameCannotQuitItOffersNoExit) {
    int exitPrompts = 0;
    // Registered before the first launch, this handler turns each request for the exit prompt into
    // a count.
    HostMethods::getInstance()->addVoid(GGBridge::kCPControllerClass, "exitAlert",
                                        [&exitPrompts] { ++exitPrompts; });
    for (bool quitOffered : {true, false}) {
        SCOPED_TRACE(quitOffered);
        exitPrompts = 0;
        GameOptions options;
        options.quitOffered = quitOffered;
        launch(options);
        // The title screen gets the same two seconds that goToMap allows before Back is pressed on
        // it.
        step(120);
        input().keyReleased(engine::KeyCode::Back);  // on the title screen
        step();
        EXPECT_EQ(exitPrompts, quitOffered ? 1 : 0);
        goToMap();
        input().keyReleased(engine::KeyCode::Back);  // on the map
        step();
        // The count runs on from the title screen: one prompt there and one here make 2, or 0
        // where quitting is not offered.
        EXPECT_EQ(exitPrompts, quitOffered ? 2 : 0);
        tap(find(map(), "btn_setting"));
        engine::Node* exit = find(map(), "row_exit");
        // The row exists in both rounds and is merely hidden, so finding it proves that the dialog
        // opened before its visibility is judged.
        ASSERT_TRUE(exit) << "the settings dialog is open";
        EXPECT_EQ(exit->isVisible(), quitOffered) << "Exit game";
        app.reset();
        engine::Director::destroyInstance();
    }
}
