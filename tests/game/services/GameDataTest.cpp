/*
 * Checks how the player's progress is kept: levels, stars, energy, coins, boosters, the daily
 * bonus and the dates of prompts. Tests put raw values into the key-value store, let the first
 * data() call build the GameData singleton from them, then compare its fields, the stored keys and
 * the store's pending changes. A restart drops the singleton and reopens the store, so that just
 * flushed values survive. The clock is pinned to a fixed time, which makes the day counts exact.
 */
#include "game/services/GameData.h"

#include <gtest/gtest.h>

#include <climits>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "game/services/StoreFixture.h"

namespace {

// The largest int marks infinite energy, so ordinary arithmetic must neither overflow from it nor
// land on it by accident.
constexpr int kInf = INT_MAX;
constexpr std::int64_t kNow = 1767225600;  // 2026-01-01 00:00:00 UTC

class GameDataTest : public StoreFixture {
protected:
    // The store has to exist and the clock has to be pinned before a test first calls data(),
    // which creates the singleton.
    void SetUp() override {
        StoreFixture::SetUp();
        engine::Clock::setNow(kNow);
    }
    // Undoes SetUp in reverse, so GameData is destroyed while its store is still there.
    void TearDown() override {
        GameData::destroyInstance();
        engine::Clock::clearOverride();
        StoreFixture::TearDown();
    }
    // Creates the instance on first use. Whatever a test wants GameData to load must therefore be
    // in the store before this call.
    GameData& data() { return *GameData::getInstance(); }
    // A restart: the in-memory values are rebuilt from what was flushed.
    GameData& restart() {
        // The old instance has to go first, or getInstance() would hand it back with its values
        // intact. References taken before a restart dangle afterwards; tests go on with the one
        // returned here.
        GameData::destroyInstance();
        reopenStore();
        return data();
    }
};

// The enum value doubles as the index into _boosterCounts and as the number in the stored key,
// from Hammer = 0 to Glove = 4.
constexpr BoosterType kAllBoosters[] = {BoosterType::Hammer, BoosterType::Scrambler,
                                        BoosterType::Flame, BoosterType::Hyper, BoosterType::Glove};

}  // namespace

TEST_F(GameDataTest, FreshInstallStartsAtLevelOneWithFullEnergyAndThreeOfEachBooster) {
    GameData& d = data();
    EXPECT_EQ(d._topLevel, 1);
    EXPECT_EQ(d._energy, 5);
    EXPECT_EQ(d._coin, 0);
    EXPECT_EQ(d._lastEnergyTime, 0);
    for (BoosterType t : kAllBoosters) {
        EXPECT_EQ(d.getBoosterCount(t), 3);
        EXPECT_TRUE(d.getBoosterEnabled(t));
    }
    EXPECT_EQ(d.getLevelStar(1), 0);
    EXPECT_EQ(d.getLevelMaxScore(1), 0);
    EXPECT_EQ(d.getTotalStar(1, 50), 0);
    EXPECT_EQ(d._sequenceDayCount, 0);
    EXPECT_FALSE(d._dailyBonusDlgShowed);
    EXPECT_FALSE(d.isTutorialShown());
    EXPECT_FALSE(d.isTutorialShown1());
    EXPECT_FALSE(d.isLessonShown("wall"));
    EXPECT_FALSE(d.isRateClickOk());
    // With no recorded date, both prompts read as seven days old.
    EXPECT_EQ(d.getLastRateAbsDays(), 7);
    EXPECT_EQ(d.getLastShareAppDays(), 7);
    EXPECT_FALSE(store().hasKey("energy")) << "full energy is only stored with the next change";
}

TEST_F(GameDataTest, KeysAreTheWordFollowedByTheNumber) {
    // These strings name saved values. Changing one would cut existing saves off from their data.
    EXPECT_EQ(GameData::getLevelStarKey(12), "star12");
    EXPECT_EQ(GameData::getLevelScoreKey(7), "score7");
    EXPECT_EQ(GameData::getBoosterCountKey(BoosterType::Flame), "booster2");
}

TEST_F(GameDataTest, LevelPassUnlocksOnlyFromTheTopLevelAndKeepsTheBest) {
    GameData& d = data();
    d.onLevelPass(1, 5000, 2);
    EXPECT_EQ(d._topLevel, 2);
    d.onLevelPass(1, 4000, 1);  // replay, worse
    EXPECT_EQ(d._topLevel, 2) << "replaying an older level never moves the top level";
    EXPECT_EQ(d.getLevelMaxScore(1), 5000);
    EXPECT_EQ(d.getLevelStar(1), 2);
    // Score and stars are kept separately as maxima, and the 7 is cut to 3 before it is stored.
    d.onLevelPass(1, 9000, 7);  // replay, better; stars beyond 3
    EXPECT_EQ(d.getLevelMaxScore(1), 9000);
    EXPECT_EQ(d.getLevelStar(1), 3);
    EXPECT_EQ(store().getIntegerForKey("star1"), 3);
    d.onLevelPass(5, 100, 1);  // not the top level: stars and score still count
    EXPECT_EQ(d._topLevel, 2);
    EXPECT_EQ(d.getLevelStar(5), 1);
    // Level 1 has 3 stars and level 2 none, which makes 3. Summing up to level 5 adds the one star
    // earned there, which makes 4.
    EXPECT_EQ(d.getTotalStar(1, -1), 3) << "-1 sums up to the top level (2)";
    EXPECT_EQ(d.getTotalStar(1, 5), 4);

    GameData& again = restart();
    EXPECT_EQ(again._topLevel, 2);
    EXPECT_EQ(again.getLevelMaxScore(1), 9000);
    EXPECT_EQ(again.getLevelStar(1), 3);

    // Stars are looked up in the store when asked for, so values written behind the running
    // instance show up. They are limited to 0..3 on reading: 12 gives 3 and -4 gives 0.
    store().setIntegerForKey("star9", 12);
    store().setIntegerForKey("star10", -4);
    EXPECT_EQ(again.getLevelStar(9), 3);
    EXPECT_EQ(again.getLevelStar(10), 0);
    again.clear();
    EXPECT_EQ(again._topLevel, 1);
    EXPECT_EQ(again.getLevelStar(1), 3) << "clear keeps stars";
}

TEST_F(GameDataTest, EnergyArithmeticClampsAndHandlesTheInfinitePeriod) {
    struct Case {
        int start;
        int delta;
        int expected;
    };
    // Adding kInf makes the energy infinite and adding -kInf ends that with a full 5, even from 0.
    // INT_MIN is not -kInf, so it simply drains to 0. In the last row 1 + (INT_MAX - 1) is exactly
    // the infinite mark, and the result must still be clamped to 5.
    const Case cases[] = {
        {0, -1, 0},       {2, 10, 5},      {5, -1, 4},      {3, 1, 4},
        {kInf, -1, kInf}, {kInf, 1, kInf}, {kInf, 0, kInf}, {2, kInf, kInf},
        {kInf, -kInf, 5}, {0, -kInf, 5},   {4, INT_MIN, 0}, {1, INT_MAX - 1, 5},
    };
    GameData& d = data();
    std::vector<int> heard;
    d._energyListener = [&](int e) { heard.push_back(e); };
    for (const Case& c : cases) {
        // Setting the field directly skips the listener and the store, so what is checked below
        // comes from plusEnergy alone.
        d._energy = c.start;
        heard.clear();
        d.plusEnergy(c.delta);
        EXPECT_EQ(d._energy, c.expected) << "energy " << c.start << " plus " << c.delta;
        // Exactly one call is expected, also in rows where the value stays the same, such as 0
        // minus 1.
        EXPECT_EQ(heard, std::vector<int>{c.expected}) << "the listener hears the new value";
        EXPECT_EQ(store().getIntegerForKey("energy"), c.expected);
        EXPECT_FALSE(store().hasPendingChanges());
    }
    // An empty listener must be tested for before it is called.
    d._energyListener = nullptr;
    d.plusEnergy(0);  // no listener: nothing to call
}

TEST_F(GameDataTest, CoinsNeverGoBelowZero) {
    GameData& d = data();
    // Starts at a value that coins cannot have, so the 0 below proves that the listener ran.
    int heard = -1;
    d._coinListener = [&](int c) { heard = c; };
    d.plusCoin(30);
    d.plusCoin(-50);
    EXPECT_EQ(d._coin, 0);
    EXPECT_EQ(heard, 0);
    d.plusCoin(INT_MAX);
    d.plusCoin(100);
    EXPECT_EQ(d._coin, INT_MAX) << "a huge reward saturates instead of wrapping negative";
    EXPECT_EQ(restart()._coin, INT_MAX);
}

TEST_F(GameDataTest, BoosterCountsTreatMinusOneAsNotEnabled) {
    // Three raw states are prepared: -1 for a booster not yet enabled, an invalid -7, and 0 for
    // one that is enabled but used up.
    store().setIntegerForKey("booster0", -1);
    store().setIntegerForKey("booster1", -7);
    store().setIntegerForKey("booster2", 0);
    GameData& d = data();
    // Booster listeners get no argument, so the test counts calls for each booster. The array is
    // declared before the restart and outlives the instance that refers to it.
    int calls[5] = {};
    for (int i = 0; i < 5; ++i)
        d._boosterListeners[i] = [&calls, i] { ++calls[i]; };

    // The field keeps the raw -1, while getBoosterCount turns it into 0. Code that must tell "none
    // left" from "not enabled" has to ask getBoosterEnabled.
    EXPECT_EQ(d._boosterCounts[0], -1);
    EXPECT_EQ(d.getBoosterCount(BoosterType::Hammer), 0);
    EXPECT_FALSE(d.getBoosterEnabled(BoosterType::Hammer));
    EXPECT_EQ(d._boosterCounts[1], 0) << "a stored count below -1 reads as 0";
    EXPECT_TRUE(d.getBoosterEnabled(BoosterType::Scrambler));

    // Nothing changes and nobody is told.
    d.decBoosterCount(BoosterType::Hammer);  // -1
    d.decBoosterCount(BoosterType::Flame);   // 0
    d.plusBoosterCount(BoosterType::Hyper, 0);
    d.plusBoosterCount(BoosterType::Hyper, -2);
    d.setBoosterEnabled(BoosterType::Glove);  // already enabled
    EXPECT_EQ(d._boosterCounts[0], -1);
    EXPECT_EQ(d._boosterCounts[2], 0);
    EXPECT_EQ(d._boosterCounts[3], 3);
    for (int c : calls)
        EXPECT_EQ(c, 0);

    d.saveBoosterCount(BoosterType::Hammer);
    EXPECT_EQ(store().getIntegerForKey("booster0"), -1) << "the raw -1 is what is saved";

    // Adding to -1 directly would give 2. The count starts from 0 instead, which also enables the
    // booster.
    d.plusBoosterCount(BoosterType::Hammer, 3);
    EXPECT_EQ(d._boosterCounts[0], 3) << "a count of -1 counts from 0";
    EXPECT_EQ(calls[0], 1);
    d.decBoosterCount(BoosterType::Hammer);
    EXPECT_EQ(d.getBoosterCount(BoosterType::Hammer), 2);
    EXPECT_EQ(calls[0], 2);
    EXPECT_FALSE(store().hasPendingChanges()) << "every booster change is flushed";

    // Makes the booster not enabled behind the API's back. Enabling it now changes -1 to 0 and
    // notifies once; the earlier call on an enabled one was silent.
    d._boosterCounts[4] = -1;
    d.setBoosterEnabled(BoosterType::Glove);
    EXPECT_EQ(d._boosterCounts[4], 0);
    EXPECT_EQ(calls[4], 1);

    GameData& again = restart();
    EXPECT_EQ(again._boosterCounts[0], 2);
    EXPECT_EQ(again._boosterCounts[4], 0);
}

TEST_F(GameDataTest, DailyBonusDayWrapsAfterTheSeventhDay) {
    GameData& d = data();
    std::vector<int> days;
    for (int i = 0; i < 8; ++i) {
        d.increaseSequenceDay();
        days.push_back(d._sequenceDayCount);
    }
    // The count runs through 0..6, so the seventh increase returns to 0 and the eighth gives 1.
    EXPECT_EQ(days, (std::vector<int>{1, 2, 3, 4, 5, 6, 0, 1}));
    // The count stands at 1 here, so reading 0 after the restart shows that the reset was saved.
    d.clearSequenceDay();
    EXPECT_EQ(restart()._sequenceDayCount, 0);
}

TEST_F(GameDataTest, LastDailyRewardDefaultsToTheStartOfYesterday) {
    GameData& d = data();
    // The time is 13:00:05 UTC, but the day starts at local midnight. The expected value is
    // therefore worked out in the time zone of the machine running the test.
    std::time_t now = static_cast<std::time_t>(kNow + 13 * 3600 + 5);
    engine::Clock::setNow(now);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = local.tm_min = local.tm_sec = 0;
    // A negative flag lets mktime decide whether daylight saving applies at midnight.
    local.tm_isdst = -1;
    const long midnight = static_cast<long>(std::mktime(&local));

    // On a machine set to UTC this is 86400 + 46805 = 133205 seconds before now, more than a full
    // day.
    EXPECT_EQ(d.getLastDailyRewardTime(), midnight - 86400);
    EXPECT_GE(now - d.getLastDailyRewardTime(), 86400) << "the bonus is due on first launch";
    d.setLastDailyRewardTime(midnight);
    EXPECT_EQ(restart().getLastDailyRewardTime(), midnight);
}

TEST_F(GameDataTest, LastEnergyTimeIsStoredAsDecimalText) {
    store().setStringForKey("lasttime", "1767225600");
    store().setIntegerForKey("energy", 2);
    GameData& d = data();
    EXPECT_EQ(d._lastEnergyTime, 1767225600);
    EXPECT_EQ(d._energy, 2) << "a started clock keeps the stored energy";

    // One hour later than the stored time. The number must come back as plain digits under the
    // same key.
    d.setLastEnergyTime(1767229200);
    EXPECT_EQ(store().getStringForKey("lasttime"), "1767229200");
    EXPECT_FALSE(store().hasPendingChanges());
}

TEST_F(GameDataTest, PromptTimesAreFourLittleEndianBytes) {
    GameData& d = data();
    d.setRateAbsDays();
    const std::vector<std::uint8_t> bytes = store().getDataForKey("time_rate");
    // 1767225600 = 0x6955B900
    EXPECT_EQ(bytes, (std::vector<std::uint8_t>{0x00, 0xB9, 0x55, 0x69}));
    EXPECT_EQ(d.getLastRateAbsDays(), 0);
    EXPECT_EQ(d.getLastShareAppDays(), 7) << "share has its own key";

    // One second short of three full days, 259199 / 86400, which still counts as 2.
    engine::Clock::setNow(kNow + 2 * 86400 + 86399);
    EXPECT_EQ(d.getLastRateAbsDays(), 2) << "whole days, truncated";
    d.setShareAppDays();
    EXPECT_EQ(store().getDataForKey("time_share").size(), 4u);
    EXPECT_EQ(d.getLastShareAppDays(), 0);
}

TEST_F(GameDataTest, MalformedStoredValuesReadAsDefaultsWithOneLogLine) {
    // Three bytes cannot hold the four-byte time, so the record counts as absent and reads as 7
    // days.
    store().setDataForKey("time_share", {1, 2, 3});
    store().setStringForKey("toplevel", "twelve");
    store().setStringForKey("lasttime", "soon");
    engine::LogCapture log;
    GameData& d = data();
    EXPECT_EQ(d._topLevel, 1);
    EXPECT_EQ(d._lastEnergyTime, 0);
    EXPECT_EQ(d._energy, 5);
    EXPECT_EQ(d.getLastShareAppDays(), 7);
    EXPECT_EQ(log.count("toplevel"), 1);
    EXPECT_EQ(log.count("lasttime"), 1);
    EXPECT_EQ(log.count("time_share"), 1);
}

TEST_F(GameDataTest, OutOfRangeStoredValuesAreBroughtIntoRange) {
    store().setIntegerForKey("toplevel", 0);
    store().setIntegerForKey("energy", 9);
    store().setStringForKey("lasttime", "1767225600");
    store().setIntegerForKey("coin", -30);
    // The stored 11 is reset to 0 and not wrapped, which would give 11 % 7 = 4.
    store().setIntegerForKey("sequenceDayCount", 11);
    engine::LogCapture log;
    GameData& d = data();
    EXPECT_EQ(d._topLevel, 1);
    EXPECT_EQ(d._energy, 5);
    EXPECT_EQ(d._coin, 0);
    EXPECT_EQ(d._sequenceDayCount, 0) << "the daily bonus shows days 0..6 only";
    // One line for each of the four corrected values; the valid lasttime adds none.
    EXPECT_EQ(log.lines().size(), 4u);

    // The store is not reopened here. Dropping the instance is enough to have the next data() load
    // the changed energy.
    GameData::destroyInstance();
    store().setIntegerForKey("energy", INT_MAX);
    log.clear();
    EXPECT_EQ(data()._energy, INT_MAX) << "infinite energy is a valid stored value";
    EXPECT_EQ(log.count("\"energy\""), 0);
}

TEST_F(GameDataTest, OnlyTheListedOperationsFlush) {
    struct Case {
        const char* name;
        std::function<void(GameData&)> op;
        bool flushes;
    };
    // The last three rows write but leave the change pending, so their callers depend on a later
    // flush.
    const Case cases[] = {
        {"onLevelPass", [](GameData& d) { d.onLevelPass(1, 10, 1); }, true},
        {"plusBoosterCount", [](GameData& d) { d.plusBoosterCount(BoosterType::Hyper, 1); }, true},
        {"plusEnergy", [](GameData& d) { d.plusEnergy(-1); }, true},
        {"plusCoin", [](GameData& d) { d.plusCoin(5); }, true},
        {"setLastEnergyTime", [](GameData& d) { d.setLastEnergyTime(kNow); }, true},
        {"setTutorialShown", [](GameData& d) { d.setTutorialShown(true); }, true},
        {"setTutorialShown1", [](GameData& d) { d.setTutorialShown1(true); }, true},
        {"setLessonShown", [](GameData& d) { d.setLessonShown("wall", true); }, true},
        {"clearSequenceDay", [](GameData& d) { d.clearSequenceDay(); }, true},
        {"increaseSequenceDay", [](GameData& d) { d.increaseSequenceDay(); }, true},
        {"setLastDailyRewardTime", [](GameData& d) { d.setLastDailyRewardTime(kNow); }, true},
        {"clear", [](GameData& d) { d.clear(); }, true},
        {"setShowedDailyBonusDlgToday", [](GameData& d) { d.setShowedDailyBonusDlgToday(); }, true},
        {"setRateAbsDays", [](GameData& d) { d.setRateAbsDays(); }, true},
        {"setShareAppDays", [](GameData& d) { d.setShareAppDays(); }, true},
        {"clickRateOk", [](GameData& d) { d.clickRateOk(); }, true},
        {"setLevelStar", [](GameData& d) { d.setLevelStar(3, 2); }, false},
        {"setLevelMaxScore", [](GameData& d) { d.setLevelMaxScore(3, 200); }, false},
        {"setShowedDailyBonusDlg", [](GameData& d) { d.setShowedDailyBonusDlg(true); }, false},
    };
    GameData& d = data();
    for (const Case& c : cases) {
        // Clears what an earlier row left pending, which would otherwise be blamed on the
        // operation under test.
        store().flush();
        c.op(d);
        EXPECT_EQ(store().hasPendingChanges(), !c.flushes)
            << c.name << (c.flushes ? " should flush" : " should write without flushing");
    }
}

// What a prompt or the daily bonus records when it opens outlives a run that ends without
// another flush (a crash, a kill, a screenshot run): none of them comes back the same day.
TEST_F(GameDataTest, PromptRecordsOutliveARunThatEndsWithoutAFlush) {
    GameData& before = data();
    // If the dialog already counted as shown, the check after the restart would prove nothing.
    ASSERT_FALSE(before.isShowedDailyBonusDlgToday());
    before.setShowedDailyBonusDlgToday();
    before.setRateAbsDays();
    before.setShareAppDays();
    before.clickRateOk();
    GameData& after = restart();
    EXPECT_TRUE(after.isShowedDailyBonusDlgToday());
    // A lost record would read as the default 7, so 0 shows that the date was saved.
    EXPECT_EQ(after.getLastRateAbsDays(), 0);
    EXPECT_EQ(after.getLastShareAppDays(), 0);
    EXPECT_TRUE(after.isRateClickOk());
}
