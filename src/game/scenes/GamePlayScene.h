// GamePlayScene: the screen on which one level is played.
//
// It takes the level manager's current level, builds the board and the heads-up display
// around it (the target bar at the top, five booster buttons at the bottom), and drives the
// life of a level: a tutorial on levels 115 and 374 and the swap hand on level 1, play,
// pause (pause button, back key), the failure sequence with the out-of-moves offer, and the
// end, after which the level map shows the result. It also serves the board: named full-screen effects, the booster
// selection protocol (gItemPhases: how many pieces a booster needs) and endless fireworks
// after a win.
//
// Pushed over the map by LevelSelectScene and popped by its showResultDlg(). The board is
// a child node; the scene keeps a pointer to its scene (not owned). A board test may stand
// a plain subclass in for the scene: construction does nothing, init() builds the screen.
#pragma once

#include <functional>

#include "engine/core/Types.h"
#include "engine/event/Event.h"
#include "game/foundation/Enums.h"
#include "game/match/BoardPresentation.h"
#include "game/scenes/ScaledLayer.h"
#include "game/scenes/TargetBar.h"

namespace engine {
class Button;
class Node;
class Scene;
}  // namespace engine

class Board;
class CandySprite;
class GameData;
class Level;
class SpawnManager;
namespace pro {
class LevelManager;
class Localization;
}  // namespace pro

// Pieces the player picks before a booster fires, by BoosterType (0: fires at once; 2: two
// pieces, the second one movable).
inline constexpr int gItemPhases[kBoosterTypeCount] = {1, 0, 1, 1, 2};

class GamePlayScene : public pro::ScaledLayer {
public:
    static constexpr int kNoItem = 5;
    static constexpr int kDialogZ = 5;

    static GamePlayScene* create();
    // A new scene whose only child is a new in-level screen for the current level; null
    // when there is no current level.
    static engine::Scene* createScene();

    GamePlayScene() = default;
    ~GamePlayScene() override;
    bool init() override;
    void onEnterTransitionDidFinish() override;
    void update(float dt) override;
    virtual void onKeyReleased(engine::KeyCode key, engine::Event* event);

    // ---- play control ----
    void startGame();
    void pauseGame(bool showDialog);
    void resumeGame();
    void endGame();
    void onDestroy();

    // ---- services for the board ----
    // The level is lost (out of moves, a butterfly escaped, nothing left to reshuffle).
    virtual void onGameFailed();
    // Plays a named animation of the full-screen effects; `done` runs at its last frame.
    virtual void showBuiltinEffect(const char* name, bool loop, std::function<void()> done);
    // Five moves are left (no visible effect).
    virtual void showFiveLeftEffect() {}
    // The player touched a piece while a booster waits for pieces.
    virtual void onSelectBoosterCandy(CandySprite* piece);
    // One firework now, the next one after a random pause, until the scene goes.
    virtual void showFireworksEffect(float delay);

    // ---- booster bar ----
    void refreshItemCounts();
    void onItemClicked(int i);
    void openItemPopup();
    void closeItemPopup();
    void useBooster();

    // ---- dialogs ----
    void showPauseDlg();
    void showExitDlg();

    // What the screen holds, for tests.
    Board* getBoard() const { return _board; }
    Level* getLevel() const { return _level; }
    TargetBar& getTargetBar() { return _targetBar; }
    int getSelectedItem() const { return _selectedItem; }
    int getItemPhase() const { return _itemPhase; }
    CandySprite* getFirstCandy() const { return _firstCandy; }
    CandySprite* getSecondCandy() const { return _secondCandy; }
    engine::Node* getItemButton(int i) const { return _itemButtons[i]; }
    engine::Node* getItemLabel(int i) const { return _itemLabels[i]; }
    engine::Node* getItemBuyMark(int i) const { return _itemBuyMarks[i]; }
    engine::Node* getItemSelectedMark(int i) const { return _itemSelectedMarks[i]; }
    engine::Node* getPauseButton() const { return _pauseButton; }
    engine::Node* getEffectLayer() const { return _effectLayer; }

    static GamePlayScene* _instance;

private:
    bool createChilds();
    void showOutOfMoves(bool outOfMoves);

    Level* _level = nullptr;
    pro::LevelManager* _levelManager = nullptr;
    SpawnManager* _spawnManager = nullptr;
    GameData* _gameData = nullptr;
    pro::Localization* _localization = nullptr;
    Board* _board = nullptr;
    TargetBar _targetBar;
    BoardPresentation _presentation;  // the board's effects, labels and sounds
    engine::Node* _effectLayer = nullptr;
    engine::Node* _effectsNode = nullptr;
    engine::Node* _itemLabels[kBoosterTypeCount] = {};
    engine::Node* _itemBuyMarks[kBoosterTypeCount] = {};
    engine::Node* _itemSelectedMarks[kBoosterTypeCount] = {};
    engine::Node* _itemButtons[kBoosterTypeCount] = {};
    int _selectedItem = kNoItem;
    int _itemPhase = 0;
    CandySprite* _firstCandy = nullptr;
    CandySprite* _secondCandy = nullptr;

    engine::Node* _pauseButton = nullptr;
    bool _started = false;  // init() ran: the screen and the listeners exist
    bool _keysRegistered = false;
    bool _ending = false;
};
