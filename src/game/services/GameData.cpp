/*
 * Keeps the player's progress, energy, coins, boosters, daily bonus state and shown-once flags in
 * the key-value store. The constructor loads the values used most into fields and brings bad ones
 * into range, while stars, scores and the tutorial flags are read from the store on every call. A
 * change to a field is written through to the store, and energy, coin and booster changes then
 * call their listener. Most setters flush at once, but setLevelStar, setLevelMaxScore,
 * setShowedDailyBonusDlg and setTimeNow leave that to their caller. The shared instance is built
 * on the first getInstance call.
 */
#include "game/services/GameData.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/platform/UserDefault.h"

namespace {

constexpr const char* kTag = "GameData";

// These texts are the names under which saved values are found. Renaming one orphans what players
// have stored, and the value then reads as its default.
constexpr const char* kTopLevel = "toplevel";
constexpr const char* kEnergy = "energy";
constexpr const char* kCoin = "coin";
constexpr const char* kLastTime = "lasttime";
constexpr const char* kSequenceDay = "sequenceDayCount";
constexpr const char* kDailyShowed = "dailyBonusDlgShowed";
constexpr const char* kDailyShowedDay = "dailyBonusDlgDay";
constexpr const char* kTutorial = "tutorial";
constexpr const char* kTutorial1 = "tutorial1";
constexpr const char* kTutorialSwap = "tutorial_swap";
constexpr const char* kLessonPrefix = "lesson_";
constexpr const char* kIdleHint = "idle_hint";
constexpr const char* kLastDailyReward = "LastDailyRewardTime";
constexpr const char* kTimeRate = "time_rate";
constexpr const char* kTimeShare = "time_share";
constexpr const char* kRateOk = "rateok";

// "star" and 12 give "star12". The longest word used here, "booster", with an int of up to 11
// characters takes 18, so the 32-byte buffer never cuts a key.
std::string numberedKey(const char* word, int n) {
    char key[32];
    std::snprintf(key, sizeof key, "%s%d", word, n);
    return key;
}

// "lasttime" holds decimal text. A value with trailing junk keeps its leading digits (as
// a C conversion would); text that is no number at all, or does not fit, reads as 0.
std::int32_t parseTimeText(const std::string& text) {
    // strtoll sets errno only when it fails, so an ERANGE left by an earlier call would otherwise
    // reject a good value.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text.c_str(), &end, 10);
    // "12abc" passes and gives 12. "abc" leaves end at the start, and "3000000000" fits a long
    // long but not 32 bits, so both give 0.
    if (end == text.c_str() || errno == ERANGE || value < INT32_MIN || value > INT32_MAX) {
        engine::logf(engine::LogLevel::Warn, kTag,
                     "settings: \"%s\" holds \"%s\", not a time; treated as never set", kLastTime,
                     text.c_str());
        return 0;
    }
    return static_cast<std::int32_t>(value);
}

// A stored value outside what the game can show (edited or damaged store) is brought
// into range with one log line, so no screen ever indexes past its tables.
int checkedRange(const char* key, int value, int low, int high, int fallback) {
    // Both limits are allowed values. The fallback is returned unchecked, so the caller must pass
    // one that lies in range, and the store keeps the bad value until the next save of that key.
    if (value >= low && value <= high)
        return value;
    engine::logf(engine::LogLevel::Warn, kTag,
                 "settings: \"%s\" holds %d, outside %d..%d; using %d", key, value, low, high,
                 fallback);
    return fallback;
}

}  // namespace

GameData* GameData::_instance = nullptr;

GameData* GameData::getInstance() {
    if (!_instance)
        _instance = new GameData();
    return _instance;
}

// The energy clock is read after the energy because a clock of 0 overrides the energy just loaded.
GameData::GameData() : _store(*engine::UserDefault::getInstance()) {
    _topLevel = checkedRange(kTopLevel, _store.getIntegerForKey(kTopLevel, 1), 1, INT32_MAX, 1);
    for (int i = 0; i < kBoosterTypeCount; ++i) {
        int count = _store.getIntegerForKey(getBoosterCountKey(BoosterType(i)).c_str(),
                                            kDefaultBoosterCount);
        // -1 marks a booster that is not enabled yet and must survive loading. Anything lower,
        // such as -5, becomes 0: enabled with none left.
        _boosterCounts[i] = count < -1 ? 0 : count;
    }
    _energy = _store.getIntegerForKey(kEnergy, 0);
    // The infinite marker is exempt from the range check. For other values the fallback is the
    // nearest limit, so -3 becomes 0 and too much energy becomes kMaxEnergy.
    if (_energy != kInfiniteEnergy)
        _energy = checkedRange(kEnergy, _energy, 0, kMaxEnergy, std::clamp(_energy, 0, kMaxEnergy));
    _coin = checkedRange(kCoin, _store.getIntegerForKey(kCoin, 0), 0, INT32_MAX, 0);
    _lastEnergyTime = parseTimeText(_store.getStringForKey(kLastTime, "0"));
    // A new player (the energy clock never started) begins with full energy; it is stored
    // with the next energy change.
    if (_lastEnergyTime == 0)
        _energy = kMaxEnergy;
    _sequenceDayCount = checkedRange(kSequenceDay, _store.getIntegerForKey(kSequenceDay, 0), 0,
                                     kDailyCycleDays - 1, 0);
    _dailyBonusDlgShowed = _store.getBoolForKey(kDailyShowed, false);
}

// The destructor clears _instance, so the next getInstance builds a new object that reads the
// store again. Without an instance this does nothing.
void GameData::destroyInstance() {
    delete _instance;
}

GameData::~GameData() {
    if (_instance == this)
        _instance = nullptr;
}

// ---- Levels ----

std::string GameData::getLevelStarKey(int level) {
    return numberedKey("star", level);
}

std::string GameData::getLevelScoreKey(int level) {
    return numberedKey("score", level);
}

int GameData::getLevelStar(int level) {
    // Clamped on reading as well as on writing, so a stored 7 still shows as 3 stars.
    return std::clamp(_store.getIntegerForKey(getLevelStarKey(level).c_str(), 0), 0, 3);
}

void GameData::setLevelStar(int level, int stars) {
    _store.setIntegerForKey(getLevelStarKey(level).c_str(), std::clamp(stars, 0, 3));
}

int GameData::getLevelMaxScore(int level) {
    return _store.getIntegerForKey(getLevelScoreKey(level).c_str(), 0);
}

void GameData::setLevelMaxScore(int level, int score) {
    _store.setIntegerForKey(getLevelScoreKey(level).c_str(), score);
}

void GameData::onLevelPass(int level, int score, int stars) {
    // Only passing the top level opens the next one: with top level 5, passing 5 gives 6, while
    // replaying 3 leaves it at 5.
    if (level == _topLevel) {
        _topLevel = level + 1;
        _store.setIntegerForKey(kTopLevel, _topLevel);
    }
    // Score and stars are compared separately, so a replay can improve one without lowering the
    // other. The flush at the end covers all the writes above it.
    if (score > getLevelMaxScore(level))
        setLevelMaxScore(level, score);
    if (stars > getLevelStar(level))
        setLevelStar(level, stars);
    _store.flush();
}

int GameData::getTotalStar(int from, int to) {
    // -1 stands for the top level. Both ends are counted, and a range with from above to gives 0.
    if (to == -1)
        to = _topLevel;
    int total = 0;
    for (int level = from; level <= to; ++level)
        total += getLevelStar(level);
    return total;
}

void GameData::clear() {
    // Only the top level is reset; stars, scores, energy, coins and boosters stay as they are.
    _topLevel = 1;
    _store.setIntegerForKey(kTopLevel, 1);
    _store.flush();
}

// ---- Energy and coins ----

void GameData::plusEnergy(int delta) {
    // The two marker deltas are tested before any arithmetic, since the clamp would turn infinite
    // energy into kMaxEnergy. While energy is infinite, an ordinary delta changes nothing, yet the
    // value is still stored and the listener called.
    if (delta == kInfiniteEnergy) {
        _energy = kInfiniteEnergy;
    } else if (delta == -kInfiniteEnergy) {
        _energy = kMaxEnergy;  // infinite hearts end with full energy
    } else if (_energy != kInfiniteEnergy) {
        // Widened so that a huge delta cannot overflow before the clamp.
        _energy = int(std::clamp<long long>((long long)_energy + delta, 0, kMaxEnergy));
    }
    _store.setIntegerForKey(kEnergy, _energy);
    _store.flush();
    if (_energyListener)
        _energyListener(_energy);
}

void GameData::plusCoin(int delta) {
    // The sum is widened before clamping: 2147483647 plus 1 stays at 2147483647, and spending 50
    // of 30 coins leaves 0. The caller gets no sign of a shortfall, so it must compare the price
    // with the coins first.
    long long coins = (long long)_coin + delta;
    _coin = int(std::clamp<long long>(coins, 0, INT32_MAX));
    _store.setIntegerForKey(kCoin, _coin);
    _store.flush();
    if (_coinListener)
        _coinListener(_coin);
}

void GameData::setLastEnergyTime(long time) {
    // The time is kept as 32-bit text because the constructor reads it with parseTimeText. Storing
    // 0 means the clock never started, so the next load fills the energy.
    _lastEnergyTime = static_cast<std::int32_t>(time);
    char text[16];
    std::snprintf(text, sizeof text, "%d", _lastEnergyTime);
    _store.setStringForKey(kLastTime, text);
    _store.flush();
}

// ---- Boosters ----

int GameData::boosterIndex(BoosterType type) {
    // No range check here: callers test the result before they use it as an array index.
    return static_cast<int>(type);
}

std::string GameData::getBoosterCountKey(BoosterType type) {
    return numberedKey("booster", boosterIndex(type));
}

int GameData::getBoosterCount(BoosterType type) const {
    const int i = boosterIndex(type);
    if (i < 0 || i >= kBoosterTypeCount)
        return 0;
    // A booster that is not enabled also counts as 0; only getBoosterEnabled tells the two cases
    // apart.
    return _boosterCounts[i] == -1 ? 0 : _boosterCounts[i];
}

bool GameData::getBoosterEnabled(BoosterType type) const {
    const int i = boosterIndex(type);
    return i >= 0 && i < kBoosterTypeCount && _boosterCounts[i] != -1;
}

void GameData::setBoosterEnabled(BoosterType type) {
    const int i = boosterIndex(type);
    // Only -1 moves to 0. A booster already enabled keeps its count, with no save and no
    // notification.
    if (i < 0 || i >= kBoosterTypeCount || _boosterCounts[i] != -1)
        return;
    _boosterCounts[i] = 0;
    saveBoosterCount(type);
    notifyBooster(i);
}

void GameData::decBoosterCount(BoosterType type) {
    const int i = boosterIndex(type);
    // A count of 0 must stop here, because one step lower is -1 and would disable the booster.
    if (i < 0 || i >= kBoosterTypeCount || _boosterCounts[i] < 1)
        return;
    _boosterCounts[i] -= 1;
    saveBoosterCount(type);
    notifyBooster(i);
}

void GameData::plusBoosterCount(BoosterType type, int n) {
    const int i = boosterIndex(type);
    if (i < 0 || i >= kBoosterTypeCount || n < 1)
        return;
    // Leaving the -1 marker first makes adding 3 give 3, not 2. Adding pieces therefore also
    // enables the booster.
    if (_boosterCounts[i] == -1)
        _boosterCounts[i] = 0;
    _boosterCounts[i] = int(std::clamp<long long>((long long)_boosterCounts[i] + n, 0, INT32_MAX));
    saveBoosterCount(type);
    notifyBooster(i);
}

void GameData::saveBoosterCount(BoosterType type) {
    const int i = boosterIndex(type);
    if (i < 0 || i >= kBoosterTypeCount)
        return;
    _store.setIntegerForKey(getBoosterCountKey(type).c_str(), _boosterCounts[i]);
    _store.flush();
}

// The index is used unchecked; the booster methods above test it before they call.
void GameData::notifyBooster(int index) {
    if (_boosterListeners[index])
        _boosterListeners[index]();
}

// ---- Daily bonus ----

void GameData::clearSequenceDay() {
    _sequenceDayCount = 0;
    _store.setIntegerForKey(kSequenceDay, 0);
    _store.flush();
}

void GameData::increaseSequenceDay() {
    _sequenceDayCount += 1;
    // The step after kDailyCycleDays - 1 returns to 0, which keeps the count in the range the
    // constructor accepts.
    if (_sequenceDayCount > kDailyCycleDays - 1 || _sequenceDayCount < 0)
        _sequenceDayCount = 0;
    _store.setIntegerForKey(kSequenceDay, _sequenceDayCount);
    _store.flush();
}

void GameData::setShowedDailyBonusDlg(bool showed) {
    _dailyBonusDlgShowed = showed;
    _store.setBoolForKey(kDailyShowed, showed);
}

bool GameData::isShowedDailyBonusDlgToday() {
    // A day is identified by its local midnight, so all moments of one day compare equal. A
    // missing record reads as 0, which matches no present-day midnight.
    const long today = static_cast<long>(engine::Clock::localMidnight(engine::Clock::now()));
    return _store.getIntegerForKey(kDailyShowedDay, 0) == static_cast<int>(today);
}

void GameData::setShowedDailyBonusDlgToday() {
    const long today = static_cast<long>(engine::Clock::localMidnight(engine::Clock::now()));
    _store.setIntegerForKey(kDailyShowedDay, static_cast<int>(today));
    setShowedDailyBonusDlg(true);
    // Flushed at once: a run that ends without a flush (killed, crashed, a screenshot) must
    // not open the dialog again the same day.
    _store.flush();
}

long GameData::getLastDailyRewardTime() {
    const long now = static_cast<long>(engine::Clock::now());
    // A player without a stored reward counts as last rewarded at yesterday's midnight.
    const long yesterday = static_cast<long>(engine::Clock::localMidnight(now)) - kDaySeconds;
    return _store.getIntegerForKey(kLastDailyReward, static_cast<int>(yesterday));
}

void GameData::setLastDailyRewardTime(long time) {
    _store.setIntegerForKey(kLastDailyReward, static_cast<int>(time));
    _store.flush();
}

// ---- Tutorials ----

bool GameData::isTutorialShown() {
    return _store.getBoolForKey(kTutorial, false);
}

void GameData::setTutorialShown(bool shown) {
    _store.setBoolForKey(kTutorial, shown);
    _store.flush();
}

bool GameData::isTutorialShown1() {
    return _store.getBoolForKey(kTutorial1, false);
}

void GameData::setTutorialShown1(bool shown) {
    _store.setBoolForKey(kTutorial1, shown);
    _store.flush();
}

bool GameData::isSwapTutorialShown() {
    return _store.getBoolForKey(kTutorialSwap, false);
}

void GameData::setSwapTutorialShown(bool shown) {
    _store.setBoolForKey(kTutorialSwap, shown);
    _store.flush();
}

bool GameData::isLessonShown(const std::string& id) {
    // Each id has its own record, so an id must stay the same once used or its lesson counts as
    // not shown.
    return _store.getBoolForKey(std::string(kLessonPrefix) + id, false);
}

void GameData::setLessonShown(const std::string& id, bool shown) {
    _store.setBoolForKey(std::string(kLessonPrefix) + id, shown);
    _store.flush();
}

bool GameData::isIdleHintOn() {
    // On until the player turns it off, unlike the tutorial flags, which start as false.
    return _store.getBoolForKey(kIdleHint, true);
}

void GameData::setIdleHintOn(bool on) {
    _store.setBoolForKey(kIdleHint, on);
    _store.flush();
}

// ---- Rate and share ----

// The moment is stored as exactly four bytes, a little-endian signed 32-bit count of
// seconds. Anything else under the key is treated as never stored.
int GameData::getDaysSince(const char* key) {
    const std::vector<std::uint8_t> data = _store.getDataForKey(key);
    // A record never made reads the same as one that is seven days old.
    if (data.empty())
        return 7;
    if (data.size() != 4) {
        engine::logf(engine::LogLevel::Warn, kTag,
                     "settings: \"%s\" holds %zu bytes, not a 4-byte time; treated as never set",
                     key, data.size());
        return 7;
    }
    // Each byte is widened to unsigned before its shift, so a high byte of 128 or more cannot run
    // into an int's sign bit. The result does not depend on the machine's byte order: 16, 14, 0, 0
    // gives 14 × 256 + 16 = 3600.
    const std::uint32_t raw = std::uint32_t(data[0]) | (std::uint32_t(data[1]) << 8) |
                              (std::uint32_t(data[2]) << 16) | (std::uint32_t(data[3]) << 24);
    // Made signed before it is widened, so four bytes of 255 mean -1 and not 4294967295.
    const long long stored = static_cast<std::int32_t>(raw);
    const long long elapsed = (long long)engine::Clock::now() - stored;
    // One second short of two days gives 1. A clock set back by less than a day gives 0, and by
    // more a negative count.
    return static_cast<int>(elapsed / kDaySeconds);  // C++ division truncates toward zero
}

void GameData::setTimeNow(const char* key) {
    // Writes the lowest byte first, the order getDaysSince expects. Both must change together.
    const auto now = static_cast<std::uint32_t>(static_cast<std::int32_t>(engine::Clock::now()));
    const std::vector<std::uint8_t> data = {
        std::uint8_t(now & 0xFF), std::uint8_t((now >> 8) & 0xFF), std::uint8_t((now >> 16) & 0xFF),
        std::uint8_t((now >> 24) & 0xFF)};
    _store.setDataForKey(key, data);
}

int GameData::getLastRateAbsDays() {
    return getDaysSince(kTimeRate);
}

int GameData::getLastShareAppDays() {
    return getDaysSince(kTimeShare);
}

// The prompts' records are flushed at once, like the daily bonus day: a prompt must not come
// back after a run that ended without a flush.
void GameData::setRateAbsDays() {
    setTimeNow(kTimeRate);
    _store.flush();
}

void GameData::setShareAppDays() {
    setTimeNow(kTimeShare);
    _store.flush();
}

bool GameData::isRateClickOk() {
    return _store.getBoolForKey(kRateOk, false);
}

void GameData::clickRateOk() {
    // Nothing here sets this back to false, so the answer holds for as long as the store does.
    _store.setBoolForKey(kRateOk, true);
    _store.flush();
}
