// GameData: the player's progress, kept between runs in the settings store.
//
// Holds the highest unlocked level, stars and best score per level, coins, energy (with
// its regeneration clock and the infinite period bought in the shop), booster counts, the
// daily-bonus day, the tutorial flags and the moments the rate and share prompts were last
// offered. The values in memory are the authority while the game runs; every change is
// written through to the store at once (which operations also flush is listed in
// docs/player-data.md). The key names and encodings are the saved format of a player's
// progress: never rename them.
//
// One instance per process (getInstance); GameApplication deletes it at the end of the
// run. The listeners are assigned by the screens that show the values and are called only
// when set; a screen resets its listeners before it goes away.
#pragma once

#include <climits>
#include <cstdint>
#include <functional>
#include <string>

#include "game/foundation/Enums.h"

namespace engine {
class UserDefault;
}

class GameData {
public:
    static constexpr int kMaxEnergy = 5;
    static constexpr int kInfiniteEnergy = INT_MAX;  // energy while infinite hearts last
    static constexpr int kEnergySeconds = 900;       // one point regenerates in 15 minutes
    static constexpr int kDaySeconds = 86400;
    static constexpr int kDefaultBoosterCount = 3;
    static constexpr int kDailyCycleDays = 7;

    static GameData* getInstance();
    // Deletes the instance (the next getInstance() reloads from the store).
    static void destroyInstance();
    ~GameData();

    // Levels.
    int getLevelStar(int level);
    void setLevelStar(int level, int stars);  // clamped to 0..3; no flush
    int getLevelMaxScore(int level);
    void setLevelMaxScore(int level, int score);  // no flush
    static std::string getLevelStarKey(int level);
    static std::string getLevelScoreKey(int level);
    // Records a won level: unlocks the next one when it was the top level, keeps the best
    // score and stars; one flush.
    void onLevelPass(int level, int score, int stars);
    // Stars of levels from..to inclusive; to = -1 means up to the top level.
    int getTotalStar(int from, int to);
    // Back to level 1 (stars and scores stay).
    void clear();

    // Energy and coins (current values: _energy, _coin, _lastEnergyTime).
    void plusEnergy(int delta);
    void plusCoin(int delta);
    void setLastEnergyTime(long time);
    bool isEnergyInfinite() const { return _energy == kInfiniteEnergy; }

    // Boosters; a count of -1 means the booster is not enabled yet.
    int getBoosterCount(BoosterType type) const;
    bool getBoosterEnabled(BoosterType type) const;
    void setBoosterEnabled(BoosterType type);
    void decBoosterCount(BoosterType type);
    void plusBoosterCount(BoosterType type, int n);
    void saveBoosterCount(BoosterType type);
    static std::string getBoosterCountKey(BoosterType type);

    // Daily bonus.
    int getSequenceDayCount() const { return _sequenceDayCount; }
    void clearSequenceDay();
    void increaseSequenceDay();  // 0..6, wrapping to 0 after 6
    bool isShowedDailyBonusDlg() const { return _dailyBonusDlgShowed; }
    void setShowedDailyBonusDlg(bool showed);  // no flush
    // Whether the dialog already opened by itself today (local day); setting it records
    // today and sets the flag above too, in one flush.
    bool isShowedDailyBonusDlgToday();
    void setShowedDailyBonusDlgToday();
    // The last claim, or the start of yesterday (local time) when never claimed.
    long getLastDailyRewardTime();
    void setLastDailyRewardTime(long time);

    // Tutorials.
    bool isTutorialShown();
    void setTutorialShown(bool shown);
    bool isTutorialShown1();
    void setTutorialShown1(bool shown);
    bool isSwapTutorialShown();  // level 1's hand showing the first swap
    void setSwapTutorialShown(bool shown);
    // A lesson of a new idea (LessonDialog.h), kept as "lesson_<id>"; the setter flushes.
    bool isLessonShown(const std::string& id);
    void setLessonShown(const std::string& id, bool shown);

    // Whether a level shows a hint by itself after 3 seconds without a move (on unless the
    // player turned it off in the settings; the H key shows one either way).
    bool isIdleHintOn();
    void setIdleHintOn(bool on);

    // Rate and share prompts: whole days since last offered, 7 when never.
    int getLastRateAbsDays();
    int getLastShareAppDays();
    void setRateAbsDays();   // now; one flush
    void setShareAppDays();  // now; one flush
    bool isRateClickOk();
    void clickRateOk();  // one flush

    // Fields in their saved order; read directly by the map, the shop and the host bridge.
    std::int32_t _sequenceDayCount = 0;
    bool _dailyBonusDlgShowed = false;
    engine::UserDefault& _store;
    std::int32_t _topLevel = 1;
    std::int32_t _boosterCounts[kBoosterTypeCount] = {};
    std::function<void()> _boosterListeners[kBoosterTypeCount];
    std::int32_t _energy = 0;
    std::int32_t _coin = 0;
    std::function<void(int)> _energyListener;
    std::function<void(int)> _coinListener;
    std::int32_t _lastEnergyTime = 0;

private:
    GameData();
    GameData(const GameData&) = delete;
    GameData& operator=(const GameData&) = delete;

    int getDaysSince(const char* key);
    void setTimeNow(const char* key);
    void notifyBooster(int index);
    static int boosterIndex(BoosterType type);

    static GameData* _instance;
};
