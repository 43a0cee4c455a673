// GamePlayScene: the screen on which one level is played.
//
// It takes the level manager's current level, builds the board and the heads-up display
// around it (the target bar at the top, five booster buttons at the bottom), and drives the
// life of a level: a tutorial on levels 115 and 374, the swap hand on level 1 and a lesson
// on the first level of every other new idea (LessonDialog.h), play, pause (pause button,
// back key, a controller's Start; the pause dialog leads to the quit confirmation), the
// failure sequence with the out-of-moves offer, and the
// end, after which the level map shows the result. It also serves the board as its
// BoardScene: named full-screen effects, the booster selection protocol (gItemPhases: how
// many pieces a booster needs) and endless fireworks after a win. The board owns the level's
// PlayState; the scene holds and resumes play through it.
//
// Pushed over the map by LevelSelectScene and popped by its showResultDlg(). The board is
// a child node; the board keeps a pointer to its scene (not owned). Construction does
// nothing, init() builds the screen.
#pragma once

#include <memory>

#include <functional>

#include "engine/core/Types.h"
#include "engine/event/Event.h"
#include "game/board/BoardScene.h"
#include "game/foundation/Enums.h"
#include "game/match/BoardPresentation.h"
#include "game/scenes/BoardPointerGrid.h"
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

class GamePlayScene : public pro::ScaledLayer, public BoardScene {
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
    // The window lost the focus: a level in play pauses with its dialog, so the player
    // sees why nothing moves on coming back.
    void onFocusLost();

    // ---- services for the board (BoardScene) ----
    void onGameFailed() override;
    // Plays a named animation of the full-screen effects; `done` runs at its last frame.
    void showBuiltinEffect(const char* name, bool loop, std::function<void()> done) override;
    void showFiveLeftEffect() override {}  // no visible effect
    // Either picks the piece for the waiting booster or ignores it.
    void onSelectBoosterCandy(CandySprite* piece) override;
    void showFireworksEffect(float delay) override;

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

    // When set, the end of the level calls it instead of reporting to the host and opening
    // the result on the map: a level played from the level editor goes back there.
    std::function<void()> onLevelEnded;

    static GamePlayScene* _instance;

private:
    bool createChilds();
    void setPointerGrid(bool on);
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
    std::unique_ptr<BoardPointerGrid> _pointerGrid;  // the board for the desktop controls
};
