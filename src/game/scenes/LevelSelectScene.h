// LevelSelectScene: the level map, the game's home screen and the root of the scene stack.
//
// A vertical scroll view over background segments: "seg0" at the bottom and five segments
// ("seg1".."seg5") that repeat as a cycle. Segments that scroll out on one side move to the
// other side and take new level numbers, so six segments show any level. Level buttons
// show their state (locked, current, passed with stars); levels are revealed in blocks of
// 15 under a lock cloud; an indicator bobs over the player's level. The header shows
// energy with its regeneration countdown, coins, and opens the settings, the shop, the map
// overview and the daily bonus. A tapped level opens LevelStartDialog; play spends one
// energy point and pushes GamePlayScene; when the level ends, showResultDlg() pops it and
// opens the result dialog here.
//
// LevelButton and BgSegment wrap nodes of "scene/LevelSelectScene.csb" and are owned by
// the map (plain objects); nodes belong to the scene graph. _instance is the live map.
#pragma once

#include <functional>

#include "engine/core/Scene.h"
#include "engine/ui/ScrollView.h"
#include "game/foundation/List.h"
#include "game/services/Localization.h"

namespace engine {
class Button;
class Node;
class Sprite;
class Timeline;
}  // namespace engine

class GameData;
namespace pro {
class LevelManager;
}

class LevelButton {
public:
    // Looks up the button's parts in `node` (one level's stone).
    explicit LevelButton(engine::Node* node);
    // Shows level n (hidden outside the pack) in its state for the player.
    void setLevel(int n);
    // Multiplies the scale of every part by s.
    void setScale(float s);
    void setListener(const std::function<void(engine::Ref*)>& listener);
    engine::Node* getNode() const { return _node; }
    engine::Button* getButton() const { return _button; }

    float _baseScale = 1.0f;
    engine::Button* _button = nullptr;
    engine::Node* _label = nullptr;
    engine::Node* _silver = nullptr;
    engine::Node* _gold = nullptr;
    engine::Node* _blue = nullptr;
    engine::Node* _bg3star = nullptr;
    engine::Node* _stars[3] = {};

private:
    engine::Node* _node = nullptr;  // the stone: the parent of the button widget
};

class BgSegment {
public:
    struct Animation {
        engine::Node* node = nullptr;
        engine::Timeline* timeline = nullptr;  // retained; null when the node has none
    };

    BgSegment(int index, engine::Node* node, const std::function<void(engine::Ref*)>& listener);
    ~BgSegment();
    BgSegment(const BgSegment&) = delete;
    BgSegment& operator=(const BgSegment&) = delete;

    // Applies _firstLevel to the buttons when it changed (or always with force) and restarts
    // ambient animations that stopped.
    void refresh(bool force);
    // Map units: content height × vertical scale; a button's stone position × scale.
    float getHeight() const;
    float getButtonPosX(int i) const;
    float getButtonPosY(int i) const;
    int getButtonCount() const { return _buttons.size(); }

    int index = 0;
    int _shownFirstLevel = 0;
    int _firstLevel = 0;
    engine::Node* node = nullptr;
    pro::List<LevelButton*> _buttons{8};
    pro::List<Animation> _animations{8};
};

class LevelSelectScene : public engine::Layer,
                         public engine::ScrollViewDelegate,
                         public pro::ILocalized {
public:
    static constexpr int kRevealBlock = 15;
    static constexpr float kViewHeight = 1280.0f;
    static constexpr float kTopMargin = 853.3333f;
    static constexpr float kLowerThird = 426.6667f;
    static constexpr int kRateMinTopLevel = 21;

    static LevelSelectScene* create() { return engine::createAutoreleased<LevelSelectScene>(); }
    // A new scene holding a new map.
    static engine::Scene* createScene();

    LevelSelectScene();
    ~LevelSelectScene() override;
    bool init() override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;

    void refresh(bool force);
    void gotoLevel(int level);
    float getOffsetForLevel(int level, int* segment);
    engine::Vec2 getPositionForLevel(int level, int* segment);
    void moveHeaderTo(int level, bool animated);
    void scrollViewDidScroll(engine::ScrollView* view) override;

    void onSelectLevel(engine::Ref* sender);
    void onSelectLevelIndex(int n);
    void startLevel(int n);
    // Starts level n at once without the start dialog or energy (trying a level from the
    // command line). False when the level cannot be built.
    bool playLevel(int n);
    void showResultDlg();

    void refreshEnergyTime();
    void updateEnergyTime();
    void onTick();
    void onPlusEnergy();
    void onPlusCoin();
    void showExitDlg();
    void onLanguageChanged() override;
    void init_child();

    // For tests and the dialogs: what the header and the map show.
    engine::ScrollView* getScrollView() const { return _scrollView; }
    const pro::List<BgSegment*>& getSegments() const { return _segments; }
    engine::Node* getEnergyLabel() const { return _energyLabel; }
    engine::Node* getEnergyTimeLabel() const { return _energyTimeLabel; }
    engine::Node* getCoinLabel() const { return _coinLabel; }
    engine::Node* getInfiniteMark() const { return _infiniteMark; }
    engine::Sprite* getIndicator() const { return _indicator; }
    engine::Node* getHeader() const { return _header; }
    float getEnergySeconds() const { return _energySeconds; }
    float getCycleHeight() const { return _cycleHeight; }
    int getCycleLevels() const { return _cycleLevels; }
    float getBaseHeight() const { return _baseHeight; }
    // The button showing level n at the moment, or null.
    LevelButton* findButton(int n) const;

    static LevelSelectScene* _instance;

private:
    void buildHeader();
    void buildPromotionSlot();
    bool buildSegments();
    void onEnergyChanged(int energy);
    void setCoinListener();
    void showDailyBonus();
    void showShop(int tab);
    float contentHeight() const;

    engine::Sprite* _indicator = nullptr;
    pro::LevelManager* _levelManager = nullptr;
    GameData* _gameData = nullptr;
    engine::ScrollView* _scrollView = nullptr;
    pro::List<BgSegment*> _segments{8};
    float _shift = 0.0f;
    float _cycleHeight = 0.0f;
    int _cycleLevels = 0;
    float _baseHeight = 0.0f;
    float _tickTime = 0.0f;
    float _energySeconds = 900.0f;
    engine::Sprite* _mapLock = nullptr;
    engine::Node* _energyLabel = nullptr;
    engine::Node* _infiniteMark = nullptr;
    engine::Node* _energyTimeLabel = nullptr;
    engine::Node* _coinLabel = nullptr;
    int _lastRewardTime = 0;
    engine::Node* _dailyButton = nullptr;

    engine::Node* _header = nullptr;
    engine::Node* _segmentsRoot = nullptr;  // the loaded segment layout, kept for its lock
    bool _keysRegistered = false;
};
