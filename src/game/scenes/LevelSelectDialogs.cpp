// The map's dialog routing: a tapped level, starting it, its result, the daily bonus, quit.
#include <memory>

#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/platform/Clock.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DailyBonusDialog.h"
#include "game/dialogs/LevelDialogs.h"
#include "game/dialogs/ShopDialog.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LevelSelectParts.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/services/GameData.h"
#include "game/services/SoundManager.h"

using namespace engine;
using namespace levelselect;

// Reads the level number from the tapped node's tag, so whoever wires a map button to this handler
// must put the number there. A sender that is no Node only makes the sound.
void LevelSelectScene::onSelectLevel(Ref* sender) {
    playButtonSound();
    if (auto* n = dynamic_cast<Node*>(sender))
        onSelectLevelIndex(n->getTag());
}

// Makes level n current, then offers it in the start dialog. The play listener keeps n by value
// and startLevel() selects it again, so the start does not depend on the current level staying the
// same while the dialog is open.
void LevelSelectScene::onSelectLevelIndex(int n) {
    if (!_levelManager->setCurrentLevel(n))
        return;
    if (auto* dlg = LevelStartDialog::createWithLevel(_levelManager->getCurrentLevel())) {
        dlg->setOnPlayListener([this, n] { startLevel(n); });
        dlg->show(this, kDialogZ, nullptr);
    }
}

// Checks run from cheap to costly: the level must exist, then energy must be above zero (otherwise
// the shop opens on its energy tab), then the screen must build.
void LevelSelectScene::startLevel(int n) {
    if (!_levelManager->setCurrentLevel(n))
        return;
    if (_gameData->_energy <= 0) {
        showShop(ShopDialog::TAB_ENERGY);
        return;
    }
    // The level's screen is built before the point is spent: a level that cannot be shown
    // costs nothing.
    Scene* game = GamePlayScene::createScene();
    if (!game)
        return;
    // Read before the point is taken, because only the step down from full starts a new countdown.
    // Below full, one is already running and must keep its progress.
    const bool wasFull = _gameData->_energy == GameData::kMaxEnergy;
    _gameData->plusEnergy(-1);
    if (wasFull) {
        // One second extra, because onTick() takes one off straight away.
        _energySeconds = float(GameData::kEnergySeconds + 1);
        onTick();  // shows 15:00 at once
        _tickTime = 0.0f;
        scheduleUpdate();
        // The start of the regeneration period; refreshEnergyTime() measures the elapsed time from
        // here.
        _gameData->setLastEnergyTime(Clock::now());
    }
    Director::getInstance()->pushScene(TransitionFade::create(1.0f, game));
}

// Enters level n directly: no energy check, no point spent and no fade. False means nothing was
// pushed.
bool LevelSelectScene::playLevel(int n) {
    if (!_levelManager->setCurrentLevel(n))
        return false;
    Scene* game = GamePlayScene::createScene();
    if (!game)
        return false;
    Director::getInstance()->pushScene(game);
    return true;
}

// Runs while the level's screen is still on top: the dialog is attached to the map first, then the
// screen is popped to uncover it, and refresh() comes last.
void LevelSelectScene::showResultDlg() {
    Level* level = _levelManager->getCurrentLevel();
    Director* director = Director::getInstance();
    if (!level) {
        director->popScene();
        refresh(true);
        return;
    }
    const int number = level->number;
    pro::Popup* dialog = nullptr;
    if (level->isSuccess()) {
        _gameData->plusEnergy(1);  // a won level gives its energy point back
        if (auto* dlg = LevelSuccessDialog::createWithLevel(level)) {
            // Retry and continue close the dialog too; only the close button offers sharing.
            auto chosen = std::make_shared<bool>(false);
            // The flag is shared through a pointer because each listener holds its own copy of its
            // captures; a plain bool would still read false in the close callback.
            dlg->setOnRetryListener([this, number, chosen] {
                *chosen = true;
                onSelectLevelIndex(number);
            });
            dlg->setOnContinueListener([this, chosen] {
                *chosen = true;
                if (_levelManager->gotoNextLevel())
                    onSelectLevelIndex(_levelManager->getCurrentLevel()->number);
            });
            dlg->onCloseCallback = [this, chosen] {
                if (*chosen)
                    return;
                // Both conditions must hold, and the wait is inclusive: 6 days is too early, 7 is
                // enough. The wait restarts only if the dialog was really created.
                if (_gameData->_topLevel >= kRateMinTopLevel &&
                    _gameData->getLastShareAppDays() >= 7) {
                    if (auto* share = ShareAppDialog::create()) {
                        share->show(this, kPromptZ, nullptr);
                        _gameData->setShareAppDays();
                    }
                }
            };
            dialog = dlg;
        }
        pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Mission_Board_in);
    } else {
        if (auto* dlg = LevelRetryDialog::createWithLevel(level)) {
            dlg->setOnRetryListener([this, number] { onSelectLevelIndex(number); });
            dialog = dlg;
        }
        pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::GameFailed);
    }
    if (dialog)
        dialog->show(this, kDialogZ, nullptr);
    // Keeps the map itself from being popped when no level screen lies above it.
    if (director->getSceneCount() > 1)
        director->popScene();
    refresh(true);
}

void LevelSelectScene::showDailyBonus() {
    if (auto* dlg = DailyBonusDialog::create()) {
        // The claim time feeds the countdown that update() writes on the daily button.
        dlg->onClaimCallback = [this](long time) { _lastRewardTime = int(time); };
        dlg->onRefreshCallback = [this] {
            initChild();
            refresh(false);
        };
        dlg->show(this, kDialogZ, nullptr);
    }
}

void LevelSelectScene::showExitDlg() {
    GGBridge::exitCP();
}
