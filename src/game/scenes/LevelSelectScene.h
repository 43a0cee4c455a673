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
// opens the result dialog here. _instance is the live map.
//
// LevelSelectScene is one class whose methods are split over files by concern:
//   LevelSelectScene.cpp     construction, refresh, entering the scene
//   LevelSelectMap.cpp       the segments: building, level positions, scrolling, recycling
//   LevelSelectHeader.cpp    the header bar and its buttons, the promotion slot
//   LevelSelectEnergy.cpp    the energy countdown
//   LevelSelectDialogs.cpp   dialog routing: level start and result, daily bonus, quit
//   LevelSelectKeys.cpp      the arrows and the d-pad: the path, the header, the sides
//   LevelSelectSegments.*    LevelButton and BgSegment
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Scene.h"
#include "engine/ui/FocusRoute.h"
#include "engine/ui/ScrollView.h"
#include "game/foundation/List.h"
#include "game/scenes/LevelSelectSegments.h"
#include "game/services/Localization.h"

namespace engine {
class Button;
class Node;
class Sprite;
class Widget;
}  // namespace engine

class GameData;
namespace pro {
class LevelManager;
}

class LevelSelectScene : public engine::Layer,
                         public engine::ScrollViewDelegate,
                         public engine::FocusRoute,
                         public pro::ILocalized {
public:
    static constexpr int kRevealBlock = 15;
    static constexpr float kViewHeight = 1280.0f;
    static constexpr float kTopMargin = 853.3333f;
    static constexpr float kLowerThird = 426.6667f;
    static constexpr int kRateMinTopLevel = 21;
    // The lock cloud's top edge below the top of the map: clear of the 120-point header bar.
    static constexpr float kLockTopGap = 135.0f;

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
    // The arrows on the map (LevelSelectKeys.cpp): along the path of reached levels in
    // order, up past the top level to the header bar, sideways off the path to the side
    // buttons, and back to the level the path was left from.
    engine::Widget* routeFocus(engine::Widget* from, engine::KeyCode arrow,
                               const std::vector<engine::Widget*>& candidates) override;
    // The first key lands on the player's level when it shows, else on the reached level
    // nearest the middle of the screen.
    engine::Widget* firstFocus(const std::vector<engine::Widget*>& candidates) override;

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
    // The daily bonus button's line: the time to the next bonus, or that one waits. On a
    // clock of its own (twice a second), not the energy's, which stops at full energy.
    void updateDailyButton();
    void onPlusEnergy();
    void onPlusCoin();
    void showExitDlg();
    void onLanguageChanged() override;
    void initChild();

    // For tests and the dialogs: what the header and the map show.
    engine::ScrollView* getScrollView() const { return _scrollView; }
    const pro::List<BgSegment*>& getSegments() const { return _segments; }
    engine::Node* getEnergyLabel() const { return _energyLabel; }
    engine::Node* getEnergyTimeLabel() const { return _energyTimeLabel; }
    engine::Node* getCoinLabel() const { return _coinLabel; }
    engine::Node* getInfiniteMark() const { return _infiniteMark; }
    engine::Sprite* getIndicator() const { return _indicator; }
    engine::Sprite* getMapLock() const { return _mapLock; }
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
    // The bottom edge of the lowest segment; segments moved to keep the view [y, y + h]
    // covered (LevelSelectMap.cpp).
    float stackBottom() const;
    void recycleSegments(float y, float h);
    // LevelSelectKeys.cpp: the reached level whose stone `w` is (0: none), the stone of
    // level n if it can take the focus, and the scroll that shows a focused stone.
    int levelOf(const engine::Widget* w) const;
    engine::Widget* stoneOf(int n, const std::vector<engine::Widget*>& candidates) const;
    bool stoneShown(const engine::Widget* stone) const;
    void showStone(engine::Widget* stone);
    engine::Widget* backToPath(engine::Widget* from, engine::KeyCode arrow,
                               const std::vector<engine::Widget*>& candidates);

    engine::Sprite* _indicator = nullptr;
    pro::LevelManager* _levelManager = nullptr;
    GameData* _gameData = nullptr;
    engine::ScrollView* _scrollView = nullptr;
    pro::List<BgSegment*> _segments{8};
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
    int _leftPathAt = 0;  // the level the arrows last left the path from for a button
};
