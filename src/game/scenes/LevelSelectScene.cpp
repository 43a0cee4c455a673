/*
 * Builds the map screen and brings it in line with the player's progress. init() creates the
 * header, the scroll view with its segments and the indicator, and ends with refresh(), which
 * needs all of them: it sizes the scrolled area to the revealed levels, goes to the player's level
 * and updates the segments and the energy countdown. The two entry callbacks do what must happen
 * when the map comes on screen: the coin label, the back key, the header's move and the rating
 * prompt. The map and GameData are tied by listeners, which the destructor takes off.
 */
#include "game/scenes/LevelSelectScene.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/render/Sprite.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DialogUi.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/LevelSelectParts.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"
#include "game/services/SoundManager.h"

using namespace engine;
using namespace levelselect;

LevelSelectScene* LevelSelectScene::_instance = nullptr;

Scene* LevelSelectScene::createScene() {
    Scene* scene = Scene::create();
    // When the map cannot be created the caller still gets a scene, only an empty one.
    if (LevelSelectScene* map = LevelSelectScene::create())
        scene->addChild(map);
    return scene;
}

LevelSelectScene::LevelSelectScene() {
    _instance = this;
    _levelManager = pro::LevelManager::getInstance();
    _gameData = GameData::getInstance();
}

LevelSelectScene::~LevelSelectScene() {
    // A newer map may already have put itself in _instance; its pointer must stay.
    if (_instance == this)
        _instance = nullptr;
    // The list holds plain pointers and this class owns the segments, so they are deleted by hand.
    for (BgSegment* s : _segments)
        delete s;
    if (GameData* data = _gameData) {
        // GameData is shared and outlives the map; a listener left behind would be called for a
        // destroyed scene.
        data->_energyListener = nullptr;
        data->_coinListener = nullptr;
    }
}

bool LevelSelectScene::init() {
    if (!Layer::init())
        return false;
    _energySeconds = float(GameData::kEnergySeconds);
    _tickTime = 0.0f;
    pro::SoundManager::playBgMusic(pro::SoundManager::MusicKind::Map);

    buildHeader();
    buildPromotionSlot();

    _scrollView = ScrollView::create(Size(720.0f, kViewHeight));
    _scrollView->setDirection(ScrollView::Direction::Vertical);
    _scrollView->setBounceEnabled(true);
    _scrollView->setDelegate(this);
    addChild(_scrollView, 1);

    // Failure here is only logged: init() goes on and the screen opens with its header.
    if (!buildSegments())
        logf(LogLevel::Error, kTag, "%s: the map has no usable segments", kSegmentsLayout);

    _indicator = Sprite::create(kIndicatorImage);
    if (!_indicator) {
        // The image is missing (logged by the loader): an empty sprite keeps its place.
        _indicator = Sprite::create();
    }
    // Anchored at the middle of its bottom edge, so its position is the point it stands on.
    _indicator->setAnchorPoint(Vec2(0.5f, 0.0f));
    _indicator->setScale(0.5f);
    _scrollView->addChild(_indicator, kIndicatorZ);

    _gameData->plusEnergy(0);
    _gameData->plusCoin(0);
    onLanguageChanged();
    scheduleUpdate();
    schedule([this](float) { updateDailyButton(); }, 0.5f, "daily_button");
    refresh(false);
    return true;
}

// ---- refresh -------------------------------------------------------------------------------

void LevelSelectScene::refresh(bool force) {
    // Read first, because updateDailyButton() below counts from this copy.
    _lastRewardTime = int(_gameData->getLastDailyRewardTime());
    // Once a day on which a bonus can be claimed, the dialog opens by itself.
    if (Clock::now() - _lastRewardTime - GameData::kDaySeconds >= 0 &&
        !_gameData->isShowedDailyBonusDlgToday()) {
        _gameData->setShowedDailyBonusDlgToday();
        showDailyBonus();
    }
    setCoinListener();
    updateDailyButton();

    const int count = _levelManager->getLevelCount();
    const int top = _gameData->_topLevel;
    // Rounds the top level up to the end of its block of 15: 15 gives (14 / 15 + 1) * 15 = 15,
    // while 16 gives 30.
    int t = ((top - 1) / kRevealBlock + 1) * kRevealBlock;
    if (t > count)
        t = count;
    // In the last block no further levels wait behind the cloud: with 60 levels, t = 60 is above
    // 45 and swaps the image, t = 45 does not.
    if (_mapLock && t > count - kRevealBlock)
        _mapLock->initWithFile(kComingSoonImage);

    const float c = float(int(getOffsetForLevel(t, nullptr)) + _baseHeight) + kTopMargin;
    _scrollView->setInnerContainerSize(Size(720.0f, c));
    // Placed after the image swap, since the height may have changed. Half the height is taken off
    // because the position is the centre: a lock 200 high stands at c - 235.
    if (_mapLock)
        _mapLock->setPosition(360.0f, c - kLockTopGap - _mapLock->getContentSize().height / 2);

    Level* current = _levelManager->getCurrentLevel();
    // Comes after the new container size, which bounds how far the view can scroll.
    gotoLevel(current ? current->number : top);
    for (BgSegment* s : _segments)
        s->refresh(force);
    refreshEnergyTime();
}

void LevelSelectScene::onEnter() {
    Layer::onEnter();
    // Coins may have changed while another scene covered the map.
    pro::ui::setText(_coinLabel, pro::Util::getString(_gameData->_coin));
}

void LevelSelectScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    // This callback runs at each return to the map; a second listener would handle one key press
    // twice.
    if (!_keysRegistered) {
        _keysRegistered = true;
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode key, Event* event) {
            if ((key == KeyCode::Back || key == KeyCode::Backspace) &&
                GameApplication::options().quitOffered) {
                event->stopPropagation();
                showExitDlg();
            }
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    }
    moveHeaderTo(_gameData->_topLevel, _levelManager->getCurrentLevel() != nullptr);

    const int top = _gameData->_topLevel;
    const int days = _gameData->getLastRateAbsDays();
    // After 10 days only a player who has not accepted the rating is asked; from 14 days on,
    // everyone past the level limit is.
    if (top >= kRateMinTopLevel && days >= 7 && (!_gameData->isRateClickOk() || days >= 14)) {
        if (auto* dlg = RateDialog::create()) {
            dlg->show(this, kPromptZ, nullptr);
            // Stored only once the dialog exists, so a failed creation leaves the prompt due at
            // the next entry.
            _gameData->setRateAbsDays();
        }
    }
    GGBridge::showPopWindow();
}
