// DailyBonusDialog: first launch, claims on consecutive days, the countdown, a broken streak
// and the end of the seven-day cycle.
#include "game/dialogs/DailyBonusDialog.h"

#include "game/dialogs/DialogFixture.h"
#include "game/services/Localization.h"

namespace {

// Each test starts from a fresh store at the fixture's fixed noon, and moves the clock or the day
// count itself before opening the dialog.
class DailyBonusTest : public DialogFixture {
protected:
    // The returned reference keeps the dialog alive after it closes, so a test can still ask
    // whether it is on screen.
    engine::RefPtr<DailyBonusDialog> open() {
        engine::RefPtr<DailyBonusDialog> dialog = DailyBonusDialog::create();
        EXPECT_TRUE(dialog) << "the daily bonus layouts load";
        dialog->show(scene, 3, nullptr);
        settle();
        return dialog;
    }
    void claim(DailyBonusDialog* dialog) {
        click(find(dialog, "btnClaim"));
        // click() has already run 31 frames, about 0.52 s, but the button pulse uses up part of
        // that before the claim happens. Another half second puts the redraw surely in the past.
        step(30);  // the tiles redraw 0.4 s after the claim
    }
    // A claim is stored as the local midnight of its day, not as the moment of the click, so this
    // is the value to compare with.
    std::int64_t today() const { return engine::Clock::localMidnight(engine::Clock::now()); }
    // Day d's tile: ticked and coloured, "Tomorrow" shown.
    struct Tile {
        bool tick;
        bool tomorrow;
    };
    static Tile tile(DailyBonusDialog* dialog, int d) {
        // Days count from 1 and groups from 0: day 7 is group 6.
        DailyBonusGroup* g = dialog->getGroup(d - 1);
        return {g->tick->isVisible(), g->lblTomorrow->isVisible()};
    }
};

TEST_F(DailyBonusTest, OnFirstLaunchDayOneIsOfferedAndTheClaimPaysIt) {
    auto dialog = open();
    EXPECT_TRUE(enabled(dialog, "btnClaim")) << "the claim is open at once on first launch";
    EXPECT_EQ(textOf(dialog, "lbl_next"), "Claim now!") << "no countdown to a waiting bonus";
    EXPECT_FALSE(find(dialog, "time")->isVisible());
    for (int d = 1; d <= 7; ++d) {
        EXPECT_FALSE(tile(dialog, d).tick) << "day " << d;
        EXPECT_FALSE(tile(dialog, d).tomorrow) << "day " << d;
    }
    DailyBonusGroup* day5 = dialog->getGroup(4);
    EXPECT_EQ(pro::ui::getText(day5->dayCaption), "Day 5");
    pro::Localization::getInstance()->changeLanguage("zh");
    // updateState() writes the caption again in the language now chosen.
    day5->updateState();
    EXPECT_EQ(pro::ui::getText(day5->dayCaption), "第5天") << "the number inside the Chinese";
    // The checks further down compare English text, and TearDown does not reset the language.
    pro::Localization::getInstance()->changeLanguage("en");
    EXPECT_EQ(pro::ui::getText(find(day5->bonus[0], "count")), "x 2");
    EXPECT_TRUE(
        showsFrame(find(day5->bonus[1], "centerSprite"), "images/ui/icons/boostIconFlame.png"));

    const int coins = data()._coin;
    long mapCopy = 0;
    // The callback gets the same midnight that is stored as the last reward time.
    dialog->onClaimCallback = [&](long t) { mapCopy = t; };
    claim(dialog);
    EXPECT_EQ(data()._coin, coins + 50);
    EXPECT_EQ(data().getBoosterCount(BoosterType::Hammer), 4);
    EXPECT_EQ(data().getSequenceDayCount(), 1);
    EXPECT_EQ(data().getLastDailyRewardTime(), today());
    EXPECT_EQ(mapCopy, today());
    EXPECT_FALSE(enabled(dialog, "btnClaim"));
    EXPECT_EQ(textOf(dialog, "lbl_next"), "Next bonus in");
    EXPECT_TRUE(find(dialog, "time")->isVisible());
    // The countdown runs to the next midnight, twelve hours from the fixture's noon.
    EXPECT_EQ(textOf(dialog, "time"), "12:00:00");
    EXPECT_TRUE(tile(dialog, 1).tick);
    EXPECT_TRUE(showsFrame(dialog->getGroup(0)->dayLblBack,
                           "images/ui/level/UI_stage block in hole color.png"));
    EXPECT_TRUE(tile(dialog, 2).tomorrow);
    EXPECT_FALSE(tile(dialog, 2).tick);
}

TEST_F(DailyBonusTest, AClaimAtOneMinuteToMidnightAndAnotherJustAfterAreBothAllowed) {
    // today() is a midnight, so adding 86400 - 60 seconds gives 23:59 of the same day.
    engine::Clock::setNow(today() + 86400 - 60);  // 23:59
    {
        auto dialog = open();
        claim(dialog);
        step();
        // The clock stands still until setNow() moves it, so the frames run by claim() take
        // nothing off the minute.
        EXPECT_EQ(textOf(dialog, "time"), "00:01:00");
        engine::Clock::setNow(engine::Clock::now() + 120);  // 00:01 the next day
        step();
        EXPECT_TRUE(enabled(dialog, "btnClaim")) << "the open dialog notices the new day";
        dialog->close(nullptr);
        settle();
    }
    // Read after the first claim, so the 60 coins below are the second day's alone.
    const int coins = data()._coin;
    auto dialog = open();
    ASSERT_TRUE(enabled(dialog, "btnClaim"));
    claim(dialog);
    // Two claims two minutes apart count as two days: what matters is the calendar day, not 24
    // hours between claims.
    EXPECT_EQ(data().getSequenceDayCount(), 2);
    EXPECT_EQ(data()._coin, coins + 60);
    EXPECT_EQ(data().getBoosterCount(BoosterType::Scrambler), 4);
    EXPECT_TRUE(tile(dialog, 2).tick);
    EXPECT_TRUE(tile(dialog, 3).tomorrow);
}

// Hours are counted from the stored midnight. 47 hours later is 23:00 on the following day, still
// in time for the next claim; 49 hours later is 01:00 a day further on, with one whole day missed.
TEST_F(DailyBonusTest, FortyNineHoursAfterTheLastClaimTheStreakStartsAgain) {
    const std::int64_t lastClaim = today();
    data().setLastDailyRewardTime(lastClaim);
    for (int i = 0; i < 3; ++i)
        data().increaseSequenceDay();
    engine::Clock::setNow(lastClaim + 47 * 3600);
    {
        auto dialog = open();
        EXPECT_EQ(data().getSequenceDayCount(), 3) << "47 hours keep the streak";
        dialog->close(nullptr);
        settle();
    }
    engine::Clock::setNow(lastClaim + 49 * 3600);
    auto dialog = open();
    // Opening the dialog is enough to reset the count; no claim is made here.
    EXPECT_EQ(data().getSequenceDayCount(), 0);
    EXPECT_FALSE(tile(dialog, 1).tick);
    EXPECT_FALSE(tile(dialog, 4).tick);
}

TEST_F(DailyBonusTest, TheSeventhClaimPaysThreeHypersAndAHundredCoinsThenDayOneComesBack) {
    // Six days are counted but no claim time is stored, so the seventh claim is open at once and
    // the streak is not taken as broken.
    for (int i = 0; i < 6; ++i)
        data().increaseSequenceDay();
    const int coins = data()._coin;
    auto dialog = open();
    EXPECT_TRUE(tile(dialog, 6).tick);
    // "Tomorrow" sits on the tile after the last ticked one, even while that tile's claim is open.
    EXPECT_TRUE(tile(dialog, 7).tomorrow);
    claim(dialog);
    EXPECT_EQ(data().getBoosterCount(BoosterType::Hyper), 6);
    EXPECT_EQ(data()._coin, coins + 100);
    // The seventh claim takes the count back to 0 rather than leaving it at 7.
    EXPECT_EQ(data().getSequenceDayCount(), 0);
    for (int d = 1; d <= 7; ++d)
        EXPECT_FALSE(tile(dialog, d).tick) << "a new cycle shows no ticks, day " << d;
    EXPECT_FALSE(tile(dialog, 1).tomorrow) << "day 1 never reads tomorrow";
}

TEST_F(DailyBonusTest, CloseNeedsNoPulseAndTheBackKeyClosesToo) {
    auto dialog = open();
    click(find(dialog, "btn_close"));
    EXPECT_FALSE(isOpen(dialog));
    dialog = open();
    key(engine::KeyCode::Back);
    settle();
    EXPECT_FALSE(isOpen(dialog)) << "a dialog with a close button closes on back";
}

}  // namespace
