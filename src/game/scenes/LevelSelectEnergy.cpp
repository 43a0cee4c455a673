// The map's energy countdown: regeneration, the infinite period and the header's clock.
#include <cstdio>
#include <string>

#include "engine/platform/Clock.h"
#include "game/dialogs/DailyBonusDialog.h"
#include "game/dialogs/DialogUi.h"
#include "game/scenes/LevelSelectParts.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"
#include "game/services/Localization.h"

using namespace engine;
using levelselect::show;

namespace {

// "%d:%02d:%02d" from an hour on, "%02d:%02d" below.
std::string countdownText(int seconds) {
    // A countdown that has run past zero, as after a late tick, reads 00:00 and not a negative
    // time.
    if (seconds < 0)
        seconds = 0;
    char text[40];
    // 3725 seconds give 3725 / 3600 = 1, 62 % 60 = 2 and 3725 % 60 = 5, so "1:02:05"; 754 seconds
    // give "12:34".
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

void LevelSelectScene::onEnergyChanged(int e) {
    if (e == GameData::kInfiniteEnergy) {
        show(_energyLabel, false);
        show(_infiniteMark, true);
        refreshEnergyTime();
        scheduleUpdate();
        return;
    }
    show(_energyLabel, true);
    pro::ui::setText(_energyLabel, pro::Util::getString(e));
    show(_infiniteMark, false);
    // At full energy there is nothing to count, so the clock stops and the label turns to the
    // "full" text. Below the maximum the schedule is left as it is; refreshEnergyTime() is what
    // starts it again.
    if (e > GameData::kMaxEnergy - 1) {
        unscheduleUpdate();
        updateEnergyTime();
    }
}

void LevelSelectScene::update(float dt) {
    _tickTime += dt;
    if (_tickTime >= 1.0f) {
        // Taking off one second instead of zeroing keeps the fraction: 1.02 leaves 0.02, so the
        // countdown does not drift behind.
        _tickTime -= 1.0f;
        onTick();
    }
}

void LevelSelectScene::updateDailyButton() {
    if (!_dailyButton)
        return;
    // While a bonus waits the button says so, instead of a countdown stuck at zero.
    const long d = Clock::now() - _lastRewardTime - GameData::kDaySeconds;
    Node* time = pro::ui::find(_dailyButton, "time");
    // d is negative while the day still runs, so -d is the number of seconds left.
    pro::ui::setText(time, d > 0 ? pro::Localization::getInstance()->getString("map_daily_ready")
                                 : DailyBonusDialog::getCountdownText(-d));
}

void LevelSelectScene::onTick() {
    _energySeconds -= 1.0f;
    // The exact comparison relies on _energySeconds being set to whole seconds and falling by one
    // a tick. A fractional start value would step over zero and the point would not be given.
    if (_energySeconds == 0.0f) {
        if (_gameData->isEnergyInfinite()) {
            // The infinite period is over: back to full energy at once.
            refreshEnergyTime();
            return;
        }
        _gameData->plusEnergy(1);
        // The new point starts a new period. With the old time kept, refreshEnergyTime() would
        // count the same seconds again and give the point twice.
        _gameData->setLastEnergyTime(Clock::now());
        if (_gameData->_energy > GameData::kMaxEnergy - 1)
            unscheduleUpdate();
        else
            _energySeconds = float(GameData::kEnergySeconds);
    }
    updateEnergyTime();
}

// Works out the countdown afresh from the stored time, so the time spent away from the map counts
// too.
void LevelSelectScene::refreshEnergyTime() {
    const long now = Clock::now();
    if (_gameData->isEnergyInfinite()) {
        // In the infinite period _lastEnergyTime holds the moment it ends, not the moment the last
        // point came.
        _energySeconds = float(_gameData->_lastEnergyTime - now);
        if (_energySeconds <= 0.0f) {
            _gameData->plusEnergy(-GameData::kInfiniteEnergy);
            return;  // the listener shows the full energy
        }
    } else if (_gameData->_energy <= GameData::kMaxEnergy - 1) {
        if (_gameData->_lastEnergyTime != 0) {
            long elapsed = now - _gameData->_lastEnergyTime;
            if (elapsed < 0)
                elapsed = 0;  // a clock set back counts from now
            // With a period of 900 seconds, 2000 elapsed seconds give n = 2 points and rest = 200,
            // which leaves 700 on the countdown.
            const long n = elapsed / GameData::kEnergySeconds;
            const long rest = elapsed % GameData::kEnergySeconds;
            if (n > 0) {
                _gameData->plusEnergy(int(n));
                // The part of a point already earned stays earned across restarts.
                _gameData->setLastEnergyTime(now - rest);
            }
            // Checked again because the points just added may have filled the energy.
            if (_gameData->_energy < GameData::kMaxEnergy)
                _energySeconds = float(GameData::kEnergySeconds - rest);
        }
        if (_gameData->_energy < GameData::kMaxEnergy) {
            _tickTime = 0.0f;
            scheduleUpdate();
        }
    }
    updateEnergyTime();
}

void LevelSelectScene::updateEnergyTime() {
    const int e = _gameData->_energy;
    if (e < GameData::kMaxEnergy || e == GameData::kInfiniteEnergy)
        pro::ui::setText(_energyTimeLabel, countdownText(int(_energySeconds)));
    else
        pro::ui::setText(_energyTimeLabel, pro::Localization::getInstance()->getString("map_full"));
}

// The countdown is digits only, so just the "full" text needs a new translation here; the daily
// button rewrites its own line on its timer.
void LevelSelectScene::onLanguageChanged() {
    const int e = _gameData->_energy;
    if (e > GameData::kMaxEnergy - 1 && e != GameData::kInfiniteEnergy)
        pro::ui::setText(_energyTimeLabel, pro::Localization::getInstance()->getString("map_full"));
}
