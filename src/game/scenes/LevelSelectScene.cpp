#include "game/scenes/LevelSelectScene.h"

#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Transition.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/platform/Clock.h"
#include "engine/platform/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DailyBonusDialog.h"
#include "game/dialogs/DialogUi.h"
#include "game/dialogs/LevelDialogs.h"
#include "game/dialogs/MapDialog.h"
#include "game/dialogs/ShopDialog.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/foundation/Math.h"
#include "game/level/LevelManager.h"
#include "game/scenes/CsbButton.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"
#include "game/services/SoundManager.h"

using namespace engine;

LevelSelectScene* LevelSelectScene::_instance = nullptr;

namespace {

constexpr const char* kTag = "LevelSelect";
constexpr const char* kHeaderLayout = "scene/LevelSelect.csb";
constexpr const char* kSegmentsLayout = "scene/LevelSelectScene.csb";
constexpr const char* kIndicatorImage = "images/ui/level/level_indicator.png";
constexpr const char* kComingSoonImage = "images/cloud_comingsoon.png";
constexpr int kDialogZ = 3;
constexpr int kPromptZ = 10;
constexpr int kIndicatorZ = 1000;
constexpr int kLockZ = 2001;

Node* findIn(Node* root, const char* name) {
    return root ? LayoutLoader::findChildRecursive(root, name) : nullptr;
}

void show(Node* n, bool visible) {
    if (n)
        n->setVisible(visible);
}

void playButtonSound() {
    pro::SoundManager::playEffectSound(pro::SoundManager::SoundEffect::Button);
}

// "%d:%02d:%02d" from an hour on, "%02d:%02d" below.
std::string countdownText(int seconds) {
    if (seconds < 0)
        seconds = 0;
    char text[40];
    if (seconds >= 3600)
        std::snprintf(text, sizeof text, "%d:%02d:%02d", seconds / 3600, seconds / 60 % 60,
                      seconds % 60);
    else
        std::snprintf(text, sizeof text, "%02d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

// ---- LevelButton ---------------------------------------------------------------------------

LevelButton::LevelButton(Node* node) {
    _button = dynamic_cast<Button*>(findIn(node, "button"));
    _label = findIn(node, "label");
    _silver = findIn(node, "img_silver");
    _blue = findIn(node, "img_blue");
    _gold = findIn(node, "img_gold");
    _bg3star = findIn(node, "bg_3star");
    for (int i = 0; i < 3; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "star%d", i + 1);
        _stars[i] = findIn(node, name);
    }
    _node = _button && _button->getParent() ? _button->getParent() : node;
    if (_button)
        _baseScale = _button->getScaleX();
}

void LevelButton::setScale(float s) {
    Node* parts[] = {_button,  _label,    _silver,   _blue,    _gold,
                     _bg3star, _stars[0], _stars[1], _stars[2]};
    for (Node* n : parts)
        if (n)
            n->setScale(n->getScaleX() * s, n->getScaleY() * s);
    if (_button)
        _baseScale = _button->getScaleX();
}

void LevelButton::setListener(const std::function<void(Ref*)>& listener) {
    if (_button)
        _button->addClickEventListener(listener);
}

void LevelButton::setLevel(int n) {
    if (_button)
        _button->setTag(n);
    if (n < 1 || n > pro::LevelManager::getInstance()->getLevelCount()) {
        _node->setVisible(false);
        return;
    }
    _node->setVisible(true);
    pro::ui::setText(_label, pro::Util::getString(n));
    GameData* data = GameData::getInstance();
    const int top = data->_topLevel;
    const int stars = data->getLevelStar(n);
    if (n < top) {
        pro::ui::setEnabled(_button, true);
        show(_silver, false);
        show(_bg3star, true);
        show(_blue, stars < 3);
        show(_gold, stars >= 3);
        for (int i = 0; i < 3; ++i)
            show(_stars[i], i < stars);
    } else if (n == top) {
        pro::ui::setEnabled(_button, true);
        show(_silver, false);
        show(_blue, true);
        show(_gold, false);
        show(_bg3star, false);
        for (Node* s : _stars)
            show(s, false);
    } else {
        pro::ui::setEnabled(_button, false);
        show(_silver, true);
        show(_blue, false);
        show(_gold, false);
        show(_bg3star, false);
        for (Node* s : _stars)
            show(s, false);
    }
}

// ---- BgSegment -----------------------------------------------------------------------------

BgSegment::BgSegment(int idx, Node* segmentNode, const std::function<void(Ref*)>& listener)
    : index(idx), node(segmentNode) {
    if (Node* level = node->getChildByName("level")) {
        for (Node* child : level->getChildren()) {
            pro::ScaledLayer::adjustNodeScale(child, pro::ScaleMode::Fit);
            auto* b = new LevelButton(child);
            b->setScale(node->getScaleX());
            _buttons.add(b);
        }
    } else {
        for (Node* child : node->getChildren())
            _buttons.add(new LevelButton(child));
    }
    for (LevelButton* b : _buttons)
        b->setListener(listener);
    if (Node* ani = node->getChildByName("ani")) {
        for (Node* a : ani->getChildren()) {
            Animation record;
            record.node = a;
            record.timeline = dynamic_cast<Timeline*>(a->getActionByTag(a->getTag()));
            if (record.timeline)
                record.timeline->retain();
            _animations.add(record);
        }
    }
}

BgSegment::~BgSegment() {
    for (LevelButton* b : _buttons)
        delete b;
    for (Animation& a : _animations)
        if (a.timeline)
            a.timeline->release();
}

void BgSegment::refresh(bool force) {
    if (_firstLevel > 0 && (_firstLevel != _shownFirstLevel || force)) {
        for (int i = 0; i < _buttons.size(); ++i)
            _buttons[i]->setLevel(_firstLevel + i);
        _shownFirstLevel = _firstLevel;
    }
    for (Animation& a : _animations) {
        if (a.timeline && a.node->getNumberOfRunningActions() == 0) {
            a.timeline->gotoFrameAndPlay(0, true);
            a.node->runAction(a.timeline);
        }
    }
}

float BgSegment::getHeight() const {
    return node->getContentSize().height * node->getScaleY();
}

namespace {
// The stone's position in the segment's own space (the stones may sit in a "level" node).
Vec2 stonePosition(const BgSegment& s, int i) {
    Node* n = s._buttons[i]->getNode();
    Vec2 p = n->getPosition();
    for (Node* up = n->getParent(); up && up != s.node; up = up->getParent())
        p = p + up->getPosition();
    return p;
}
}  // namespace

float BgSegment::getButtonPosX(int i) const {
    if (i < 0 || i >= _buttons.size())
        return 0.0f;
    return stonePosition(*this, i).x * node->getScaleX();
}

float BgSegment::getButtonPosY(int i) const {
    if (i < 0 || i >= _buttons.size())
        return 0.0f;
    return stonePosition(*this, i).y * node->getScaleY();
}

// ---- construction --------------------------------------------------------------------------

Scene* LevelSelectScene::createScene() {
    Scene* scene = Scene::create();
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
    if (_instance == this)
        _instance = nullptr;
    for (BgSegment* s : _segments)
        delete s;
    if (GameData* data = _gameData) {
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

    if (!buildSegments())
        logf(LogLevel::Error, kTag, "%s: the map has no usable segments", kSegmentsLayout);

    _indicator = Sprite::create(kIndicatorImage);
    if (!_indicator) {
        // The image is missing (logged by the loader): an empty sprite keeps its place.
        _indicator = Sprite::create();
    }
    _indicator->setAnchorPoint(Vec2(0.5f, 0.0f));
    _indicator->setScale(0.5f);
    _scrollView->addChild(_indicator, kIndicatorZ);

    _gameData->plusEnergy(0);
    _gameData->plusCoin(0);
    onLanguageChanged();
    scheduleUpdate();
    refresh(false);
    return true;
}

void LevelSelectScene::buildHeader() {
    _header = LayoutLoader::createNode(kHeaderLayout);
    if (!_header) {
        logf(LogLevel::Error, kTag, "%s cannot be loaded; the map has no header", kHeaderLayout);
        return;
    }
    addChild(_header, 2);
    Node* heart = findIn(_header, "btn_heart");
    pro::ui::onClick(heart, [this] { onPlusEnergy(); });
    _energyLabel = findIn(heart, "count");
    _infiniteMark = findIn(heart, "infinite");
    _energyTimeLabel = findIn(heart, "time");
    _gameData->_energyListener = [this](int e) { onEnergyChanged(e); };

    Node* coin = findIn(_header, "btn_coin");
    pro::ui::onClick(coin, [this] { onPlusCoin(); });
    _coinLabel = findIn(coin, "count");
    setCoinListener();

    pro::ui::onClick(findIn(_header, "btn_setting"), [this] {
        playButtonSound();
        if (auto* dlg = SettingsDialog::create()) {
            dlg->setOnQuitListener([this] { showExitDlg(); });
            dlg->show(this, kDialogZ, nullptr);
        }
    });
    pro::ui::onClick(findIn(_header, "btn_store"), [this] { showShop(ShopDialog::TAB_BOOSTER); });
    pro::ui::onClick(findIn(_header, "btn_map"), [this] {
        playButtonSound();
        if (auto* dlg = MapDialog::create()) {
            dlg->onJumpCallback = [this](int) { refresh(false); };
            dlg->show(this, kDialogZ, nullptr);
        }
    });
    _dailyButton = findIn(_header, "btn_dailydlg");
    pro::ui::onClick(_dailyButton, [this] {
        playButtonSound();
        showDailyBonus();
    });
}

void LevelSelectScene::buildPromotionSlot() {
    Node* slot = findIn(_header, "image_bp");
    if (!slot)
        return;
    slot->setVisible(false);
    if (_gameData->_topLevel <= 29)
        return;
    std::vector<const BlockLink*> ready;
    for (const BlockLink& link : GGBridge::BlockLinker)
        if (link.ready)
            ready.push_back(&link);
    if (ready.empty())
        return;
    Node* parent = slot->getParent();
    parent->removeChildByName("blocklinker");
    const BlockLink* entry = ready[pro::Math::random(0, int(ready.size()) - 1)];
    Size size = pro::Util::getSize(slot);
    CsbButton* button =
        CsbButton::createWithCsb(entry->imageName.c_str(), Size(size.width - 15, size.height - 15));
    if (!button)
        return;
    slot->setVisible(true);
    button->setPosition(slot->getPosition());
    button->setName("blocklinker");
    parent->addChild(button);
    slot->setLocalZOrder(button->getLocalZOrder() + 1);
    pro::ScaledLayer::adjustNodeScale(button, pro::ScaleMode::Fit);
    const std::string link = entry->link;
    button->_clickListener = [slot, button, link](const std::string&) {
        GGBridge::openGooglePlayApp(link.c_str());
        slot->setVisible(false);
        button->removeFromParent();
    };
}

bool LevelSelectScene::buildSegments() {
    _segmentsRoot = LayoutLoader::createNode(kSegmentsLayout);
    if (!_segmentsRoot)
        return false;
    Node* inner = _scrollView->getInnerContainer();
    if (Node* seg0 = findIn(_segmentsRoot, "seg0")) {
        _baseHeight = seg0->getContentSize().height * seg0->getScaleY();
        pro::Util::changeParent(seg0, inner);
        seg0->setPosition(360.0f, _baseHeight / 2);
    }
    auto listener = [this](Ref* sender) { onSelectLevel(sender); };
    float y = _baseHeight;
    int levels = 0;
    for (int i = 1; i <= 5; ++i) {
        char name[24];
        std::snprintf(name, sizeof name, "seg%d", i);
        Node* n = findIn(_segmentsRoot, name);
        if (!n) {
            logf(LogLevel::Error, kTag, "%s: no %s", kSegmentsLayout, name);
            continue;
        }
        auto* segment = new BgSegment(i - 1, n, listener);
        segment->_firstLevel = levels + 1;
        const float h = segment->getHeight();
        pro::Util::changeParent(n, inner);
        n->setPosition(360.0f, y + h / 2);
        y += h;
        levels += segment->getButtonCount();
        _cycleHeight += h;
        _segments.add(segment);
    }
    _cycleLevels = levels;
    _shift = -_cycleHeight / 3;

    if (Node* lock = findIn(_segmentsRoot, "maplock")) {
        _mapLock = dynamic_cast<Sprite*>(lock);
        pro::Util::changeParent(lock, inner);
        lock->setLocalZOrder(kLockZ);
    }
    // A map needs buttons to count with.
    if (_cycleLevels <= 0 || _cycleHeight <= 0.0f) {
        for (BgSegment* s : _segments)
            delete s;
        _segments.removeAll();
        return false;
    }
    return true;
}

// ---- positions -----------------------------------------------------------------------------

float LevelSelectScene::getOffsetForLevel(int level, int* segment) {
    if (_segments.empty() || _cycleLevels <= 0)
        return 0.0f;
    float y = float(level / _cycleLevels) * _cycleHeight;
    int r = level % _cycleLevels;
    if (r == 0) {
        int pos = _segments.find([](BgSegment* s) { return s->index == 4; });
        if (pos < 0)
            pos = _segments.size() - 1;
        BgSegment* last = _segments[pos];
        if (segment)
            *segment = pos;
        return y - (last->getHeight() - last->getButtonPosY(last->getButtonCount() - 1));
    }
    int pos = std::max(0, _segments.find([](BgSegment* s) { return s->index == 0; }));
    for (int guard = 0; guard < _segments.size(); ++guard) {
        BgSegment* s = _segments[pos];
        if (s->getButtonCount() < r) {
            y += s->getHeight();
            r -= s->getButtonCount();
            pos = (pos + 1) % _segments.size();
        } else {
            y += s->getButtonPosY(r - 1);
            if (segment)
                *segment = pos;
            break;
        }
    }
    return y;
}

Vec2 LevelSelectScene::getPositionForLevel(int level, int* segment) {
    if (_segments.empty() || _cycleLevels <= 0)
        return Vec2::ZERO;
    float y = float(level / _cycleLevels) * _cycleHeight;
    int r = level % _cycleLevels;
    if (r == 0) {
        int pos = _segments.find([](BgSegment* s) { return s->index == 4; });
        if (pos < 0)
            pos = _segments.size() - 1;
        BgSegment* last = _segments[pos];
        if (segment)
            *segment = pos;
        const int n = last->getButtonCount() - 1;
        return Vec2(last->getButtonPosX(n),
                    y - (std::trunc(last->getHeight()) - std::trunc(last->getButtonPosY(n))));
    }
    int pos = std::max(0, _segments.find([](BgSegment* s) { return s->index == 0; }));
    for (int guard = 0; guard < _segments.size(); ++guard) {
        BgSegment* s = _segments[pos];
        if (s->getButtonCount() < r) {
            y += std::trunc(s->getHeight());
            r -= s->getButtonCount();
            pos = (pos + 1) % _segments.size();
        } else {
            if (segment)
                *segment = pos;
            return Vec2(s->getButtonPosX(r - 1), y + std::trunc(s->getButtonPosY(r - 1)));
        }
    }
    return Vec2(0.0f, y);
}

float LevelSelectScene::contentHeight() const {
    return _scrollView->getInnerContainerSize().height;
}

void LevelSelectScene::moveHeaderTo(int level, bool animated) {
    const Vec2 p = getPositionForLevel(level, nullptr) + Vec2(0.0f, _baseHeight + 38.0f);
    _indicator->stopAllActions();
    auto bob = [] {
        return RepeatForever::create(
            Sequence::create(EaseSineInOut::create(MoveBy::create(0.8f, Vec2(0.0f, 5.0f))),
                             EaseSineInOut::create(MoveBy::create(0.8f, Vec2(0.0f, -5.0f)))));
    };
    if (!animated) {
        _indicator->setPosition(p);
        _indicator->runAction(bob());
        return;
    }
    Sprite* indicator = _indicator;
    _indicator->runAction(
        Sequence::create(MoveTo::create(1.0f, p), DelayTime::create(0.1f),
                         CallFunc::create([indicator, bob] { indicator->runAction(bob()); })));
}

void LevelSelectScene::gotoLevel(int level) {
    const float c = contentHeight();
    float y = getOffsetForLevel(level, nullptr) + _baseHeight - kLowerThird;
    if (y < 0.0f)
        y = 0.0f;
    if (y > c - kViewHeight)
        y = c - kViewHeight;
    const float s = y + _shift;
    if (s > _cycleHeight && _cycleHeight > 0.0f) {
        const int k = int(s / _cycleHeight);
        for (BgSegment* seg : _segments) {
            seg->node->setPositionY(seg->node->getPositionY() + float(k) * _cycleHeight);
            seg->_firstLevel += k * _cycleLevels;
        }
        _shift -= float(k) * _cycleHeight;
    }
    _scrollView->setContentOffset(Vec2(0.0f, -y), false);
}

void LevelSelectScene::scrollViewDidScroll(ScrollView* view) {
    if (_segments.empty())
        return;
    const Vec2 offset = view->getContentOffset();
    if (offset.y > 0.0f) {
        view->setContentOffset(Vec2::ZERO, false);  // calls back here with the new offset
        return;
    }
    if (_mapLock) {
        _mapLock->stopAllActions();
        if (-offset.y > contentHeight() - view->getViewSize().height)
            _mapLock->runAction(FadeTo::create(0.3f, 125));
        else
            _mapLock->setOpacity(255);
    }
    float v = _shift - view->getContentOffset().y;
    const float T = _cycleHeight / 3 + _baseHeight;
    if (v > 0.0f) {
        while (v >= T) {
            BgSegment* bottom = _segments[0];
            BgSegment* top = _segments[_segments.size() - 1];
            _segments.removeAt(0);
            _segments.add(bottom);
            bottom->node->setPositionY(top->node->getPositionY() + top->getHeight() / 2 +
                                       bottom->getHeight() / 2);
            bottom->_firstLevel =
                (top->_firstLevel != 0 ? top->_firstLevel + top->getButtonCount() - 1 : 0) + 1;
            bottom->refresh(false);
            v -= bottom->getHeight();
            _shift -= bottom->getHeight();
        }
    } else if (v < 0.0f) {
        while (-v >= T && _segments[0]->_firstLevel != 1) {
            BgSegment* bottom = _segments[0];
            const int n = _segments.size();
            BgSegment* top = _segments[n - 1];
            for (int i = n - 1; i > 0; --i)
                _segments[i] = _segments[i - 1];
            _segments[0] = top;
            top->node->setPositionY(bottom->node->getPositionY() - bottom->getHeight() / 2 -
                                    top->getHeight() / 2);
            top->_firstLevel = bottom->_firstLevel - top->getButtonCount();
            top->refresh(false);
            v += top->getHeight();
            _shift += top->getHeight();
        }
    }
}

LevelButton* LevelSelectScene::findButton(int n) const {
    for (BgSegment* s : _segments)
        for (LevelButton* b : s->_buttons)
            if (b->getButton() && b->getButton()->getTag() == n && b->getNode()->isVisible())
                return b;
    return nullptr;
}

// ---- refresh -------------------------------------------------------------------------------

void LevelSelectScene::refresh(bool force) {
    _lastRewardTime = int(_gameData->getLastDailyRewardTime());
    if (Clock::now() - _lastRewardTime - GameData::kDaySeconds >= 0 &&
        !_gameData->isShowedDailyBonusDlg()) {
        _gameData->setShowedDailyBonusDlg(true);
        showDailyBonus();
    }
    setCoinListener();

    const int count = _levelManager->getLevelCount();
    const int top = _gameData->_topLevel;
    int t = ((top - 1) / kRevealBlock + 1) * kRevealBlock;
    if (t > count)
        t = count;
    if (_mapLock && t > count - kRevealBlock)
        _mapLock->initWithFile(kComingSoonImage);

    const float c = float(int(getOffsetForLevel(t, nullptr)) + _baseHeight) + kTopMargin;
    _scrollView->setInnerContainerSize(Size(720.0f, c));
    if (_mapLock)
        _mapLock->setPosition(360.0f, c - _mapLock->getContentSize().height / 2 + 100.0f);

    Level* current = _levelManager->getCurrentLevel();
    gotoLevel(current ? current->number : top);
    for (BgSegment* s : _segments)
        s->refresh(force);
    refreshEnergyTime();
}

void LevelSelectScene::onEnter() {
    Layer::onEnter();
    pro::ui::setText(_coinLabel, pro::Util::getString(_gameData->_coin));
}

void LevelSelectScene::onEnterTransitionDidFinish() {
    Layer::onEnterTransitionDidFinish();
    if (!_keysRegistered) {
        _keysRegistered = true;
        auto* keys = EventListenerKeyboard::create();
        keys->onKeyReleased = [this](KeyCode key, Event* event) {
            if (key == KeyCode::Back || key == KeyCode::Backspace) {
                event->stopPropagation();
                showExitDlg();
            }
        };
        getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    }
    moveHeaderTo(_gameData->_topLevel, _levelManager->getCurrentLevel() != nullptr);

    const int top = _gameData->_topLevel;
    const int days = _gameData->getLastRateAbsDays();
    if (top >= kRateMinTopLevel && days >= 7 && (!_gameData->isRateClickOk() || days >= 14)) {
        if (auto* dlg = RateDialog::create()) {
            dlg->show(this, kPromptZ, nullptr);
            _gameData->setRateAbsDays();
        }
    }
    GGBridge::showPopWindow();
}

void LevelSelectScene::setCoinListener() {
    _gameData->_coinListener = [this](int coins) {
        pro::ui::setText(_coinLabel, pro::Util::getString(coins));
    };
}

void LevelSelectScene::init_child() {
    pro::ui::setText(_coinLabel, pro::Util::getString(_gameData->_coin));
}

// ---- levels --------------------------------------------------------------------------------

void LevelSelectScene::onSelectLevel(Ref* sender) {
    playButtonSound();
    if (auto* n = dynamic_cast<Node*>(sender))
        onSelectLevelIndex(n->getTag());
}

void LevelSelectScene::onSelectLevelIndex(int n) {
    if (!_levelManager->setCurrentLevel(n))
        return;
    if (auto* dlg = LevelStartDialog::createWithLevel(_levelManager->getCurrentLevel())) {
        dlg->setOnPlayListener([this, n] { startLevel(n); });
        dlg->show(this, kDialogZ, nullptr);
    }
}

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
    const bool wasFull = _gameData->_energy == GameData::kMaxEnergy;
    _gameData->plusEnergy(-1);
    if (wasFull) {
        _energySeconds = float(GameData::kEnergySeconds + 1);
        onTick();  // shows 15:00 at once
        _tickTime = 0.0f;
        scheduleUpdate();
        _gameData->setLastEnergyTime(Clock::now());
    }
    Director::getInstance()->pushScene(TransitionFade::create(1.0f, game));
}

bool LevelSelectScene::playLevel(int n) {
    if (!_levelManager->setCurrentLevel(n))
        return false;
    Scene* game = GamePlayScene::createScene();
    if (!game)
        return false;
    Director::getInstance()->pushScene(game);
    return true;
}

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
    if (director->getSceneCount() > 1)
        director->popScene();
    refresh(true);
}

// ---- energy --------------------------------------------------------------------------------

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
    if (e > GameData::kMaxEnergy - 1) {
        unscheduleUpdate();
        updateEnergyTime();
    }
}

void LevelSelectScene::update(float dt) {
    _tickTime += dt;
    if (_tickTime >= 1.0f) {
        _tickTime -= 1.0f;
        onTick();
    }
    if (_dailyButton) {
        const long d = Clock::now() - _lastRewardTime - GameData::kDaySeconds;
        Node* time = findIn(_dailyButton, "time");
        pro::ui::setText(time,
                         d > 0 ? std::string("00:00:00") : DailyBonusDialog::getCountdownText(-d));
    }
}

void LevelSelectScene::onTick() {
    _energySeconds -= 1.0f;
    if (_energySeconds == 0.0f) {
        if (_gameData->isEnergyInfinite()) {
            // The infinite period is over: back to full energy at once.
            refreshEnergyTime();
            return;
        }
        _gameData->plusEnergy(1);
        _gameData->setLastEnergyTime(Clock::now());
        if (_gameData->_energy > GameData::kMaxEnergy - 1)
            unscheduleUpdate();
        else
            _energySeconds = float(GameData::kEnergySeconds);
    }
    updateEnergyTime();
}

void LevelSelectScene::refreshEnergyTime() {
    const long now = Clock::now();
    if (_gameData->isEnergyInfinite()) {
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
            const long n = elapsed / GameData::kEnergySeconds;
            const long rest = elapsed % GameData::kEnergySeconds;
            if (n > 0) {
                _gameData->plusEnergy(int(n));
                // The part of a point already earned stays earned across restarts.
                _gameData->setLastEnergyTime(now - rest);
            }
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
        pro::ui::setText(_energyTimeLabel, "FULL");
}

void LevelSelectScene::onLanguageChanged() {
    const int e = _gameData->_energy;
    if (e > GameData::kMaxEnergy - 1 && e != GameData::kInfiniteEnergy)
        pro::ui::setText(_energyTimeLabel, "FULL");
}

// ---- header buttons ------------------------------------------------------------------------

void LevelSelectScene::showShop(int tab) {
    if (auto* shop = ShopDialog::create()) {
        shop->setTab(ShopDialog::TAB(tab));
        shop->show(this, kDialogZ, nullptr);
    }
}

void LevelSelectScene::onPlusEnergy() {
    playButtonSound();
    showShop(ShopDialog::TAB_ENERGY);
}

void LevelSelectScene::onPlusCoin() {
    playButtonSound();
    showShop(ShopDialog::TAB_COIN);
}

void LevelSelectScene::showDailyBonus() {
    if (auto* dlg = DailyBonusDialog::create()) {
        dlg->onClaimCallback = [this](long time) { _lastRewardTime = int(time); };
        dlg->onRefreshCallback = [this] {
            init_child();
            refresh(false);
        };
        dlg->show(this, kDialogZ, nullptr);
    }
}

void LevelSelectScene::showExitDlg() {
    GGBridge::exitCP();
}
