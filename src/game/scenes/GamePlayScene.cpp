/*
 * Runs one level from the building of its screen to the hand-over of its result. init() builds the
 * bars and the board around the level manager's current level, and startGame() lets play begin
 * once the transition and any lesson are over. The board's hold serves as the paused state, which
 * pauseGame(), resumeGame() and the dialogs all go by. update() waits for the board to finish and
 * calls endGame(), which acts once and passes on to the map or to the owner's callback. Boosters
 * go through a small state machine in _selectedItem and _itemPhase, which closeItemPopup() resets
 * after use or cancelling.
 */
#include "game/scenes/GamePlayScene.h"

#include <cstdio>
#include <memory>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/event/EventListener.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/layout/Timeline.h"
#include "engine/platform/Log.h"
#include "engine/render/ParticleSystem.h"
#include "engine/render/Sprite.h"
#include "engine/render/TextureCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/DesktopControls.h"
#include "game/board/Board.h"
#include "game/board/CandySprite.h"
#include "game/board/SpawnManager.h"
#include "game/bridge/AdsControl.h"
#include "game/bridge/GGBridge.h"
#include "game/dialogs/DialogUi.h"
#include "game/dialogs/LessonDialog.h"
#include "game/dialogs/OutofMovesDialog.h"
#include "game/dialogs/ShopDialog.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"
#include "game/scenes/BoardPointerGrid.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/SwapTutorial.h"
#include "game/scenes/Util.h"
#include "game/services/GameData.h"
#include "game/services/Localization.h"
#include "game/services/SoundManager.h"

using namespace engine;

GamePlayScene* GamePlayScene::_instance = nullptr;

namespace {

constexpr const char* kTag = "GamePlay";
constexpr const char* kLayout = "scene/GameScene.csb";
constexpr const char* kEffectsLayout = "effects/GameScene_effects.csb";
constexpr const char* kBackground = "images/game_bg.png";
constexpr const char* kFireworkFlying = "effects/fireworks_flying.plist";
constexpr const char* kFireworkExplode = "effects/fireworks_explode.plist";
constexpr const char* kFireworksKey = "GamePlay.fireworks";

// Passing a null root gives null, so lookups can be nested, as in child(child(item, "num"),
// "label"), without a test at each step.
Node* child(Node* root, const char* name) {
    return root ? LayoutLoader::findChildRecursive(root, name) : nullptr;
}

// Pauses (or resumes) the actions and timers of a node and everything under it, so a paused
// board freezes its pieces' animations too.
void setTreePaused(Node* node, bool paused) {
    if (!node)
        return;
    if (paused)
        node->pause();
    else
        node->resume();
    for (Node* c : node->getChildren())
        setTreePaused(c, paused);
}

void playSound(pro::SoundManager::SoundEffect e) {
    pro::SoundManager::playEffectSound(e);
}

}  // namespace

GamePlayScene* GamePlayScene::create() {
    return createAutoreleased<GamePlayScene>();
}

Scene* GamePlayScene::createScene() {
    // Callers must be ready for a null scene: it is returned when no level is chosen and when the
    // layer cannot be built.
    if (!pro::LevelManager::getInstance()->getCurrentLevel()) {
        logf(LogLevel::Error, kTag, "no current level to play");
        return nullptr;
    }
    GamePlayScene* layer = create();
    if (!layer)
        return nullptr;
    Scene* scene = Scene::create();
    scene->addChild(layer);
    return scene;
}

bool GamePlayScene::init() {
    if (!ScaledLayer::init())
        return false;
    _effectLayer = nullptr;
    _selectedItem = kNoItem;
    _itemPhase = 0;
    _firstCandy = _secondCandy = nullptr;
    _gameData = GameData::getInstance();
    _spawnManager = SpawnManager::getInstance();
    _localization = pro::Localization::getInstance();
    _levelManager = pro::LevelManager::getInstance();
    _level = _levelManager->getCurrentLevel();
    if (!_level)
        return false;
    pro::SoundManager::playBgMusic(pro::SoundManager::MusicKind::Game);
    // The level belongs to the level manager and outlives this scene, so it is reset before the
    // top bar and the board are built on it.
    _level->reset();
    // Set before createChilds(), so that a scene whose building fails half-way still has its
    // listeners and callbacks removed by the destructor.
    _started = true;
    _instance = this;
    if (!createChilds())
        return false;
    // The second argument is 0 at the start; endGame() sends 1 for a success and 2 otherwise,
    // under the same level number.
    if (!_levelManager->isCustomLevel())
        GGBridge::sendUMEvent(_level->number, 0);
    return true;
}

GamePlayScene::~GamePlayScene() {
    // A newer scene may have taken over the pointer before this one is destroyed, and its entry
    // must stay.
    if (_instance == this)
        _instance = nullptr;
    // The desktop controls hold a plain pointer to the grid this scene owns, so it is withdrawn
    // before the grid is deleted.
    setPointerGrid(false);
    if (!_started)
        return;
    if (_board)
        _board->effects = nullptr;  // the presentation goes with this scene
    onDestroy();
    // These callbacks capture this scene while the level lives on; left in place, the next change
    // to the level would call into a deleted object.
    if (_level) {
        _level->onTargetChanged = nullptr;
        _level->onRemainChanged = nullptr;
        _level->onScoreChanged = nullptr;
    }
    TextureCache::getInstance()->removeUnusedTextures();
}

bool GamePlayScene::createChilds() {
    // 1. The background, darkened.
    if (Sprite* bg = Sprite::create(kBackground)) {
        bg->setColor(Color3B(75, 75, 75));
        const Size s = bg->getContentSize();
        // Stretches the picture to the 720 × 1280 design area, each axis on its own: a 360 × 640
        // picture gets a scale of 2 both ways. The test keeps an empty picture from dividing by
        // zero.
        if (s.width > 0 && s.height > 0)
            bg->setScale(720.0f / s.width, 1280.0f / s.height);
        // The layers stack from here: background 0, board 1, the two bars 2, fireworks 3,
        // full-screen effects 4.
        addChildLayout(bg, pro::ScaleMode::None, Vec2(360, 640), pro::VerticalAnchor::None,
                       pro::HorizontalAnchor::None, 0);
    }
    // 2. The top bar.
    Node* root = LayoutLoader::createNode(kLayout);
    if (!root) {
        logf(LogLevel::Error, kTag, "%s cannot be loaded; the level is not started", kLayout);
        return false;
    }
    Node* top = child(root, "top");
    if (top) {
        // Removing the bar from the layout may drop the last reference to it, so this one keeps it
        // alive until its new parent holds it.
        RefPtr<Node> keep(top);
        top->removeFromParentAndCleanup(false);
        addChildLayout(top, pro::ScaleMode::None, top->getPosition(), pro::VerticalAnchor::Top,
                       pro::HorizontalAnchor::None, 2);
        // The layout position is read for addChildLayout() above before it is cleared here, so the
        // two steps cannot change places.
        top->setPosition(Vec2::ZERO);
        _targetBar.initWithLevel(_level, top);
    }
    // 3. The level tells the bar what changed.
    _level->onTargetChanged = [this](int index, int remaining) {
        _targetBar.updateTarget(index, remaining);
    };
    _level->onRemainChanged = [this](int) { _targetBar.updateMoveTime(); };
    _level->onScoreChanged = [this](int score) { _targetBar.updateScore(score); };
    // 4. Pause.
    _pauseButton = child(top, "btn_pause");
    adjustNodeScale(_pauseButton, pro::ScaleMode::Fit);
    pro::ui::onClick(_pauseButton, [this] {
        playSound(pro::SoundManager::SoundEffect::Button);
        pauseGame(true);
    });
    // 5, 6. The booster bar.
    Node* ribbon = child(root, "ribbon_bottom");
    if (ribbon) {
        RefPtr<Node> keep(ribbon);
        ribbon->removeFromParentAndCleanup(false);
        addChildLayout(ribbon, pro::ScaleMode::None, ribbon->getPosition(),
                       pro::VerticalAnchor::Bottom, pro::HorizontalAnchor::None, 2);
        ribbon->setPosition(Vec2::ZERO);
    }
    for (int i = 0; i < kBoosterTypeCount; ++i) {
        char name[24];
        // The layout counts from one: booster 0 is the node "item1". An item missing from the
        // layout is skipped, which is why the code using these arrays tests for null.
        std::snprintf(name, sizeof name, "item%d", i + 1);
        Node* item = child(ribbon, name);
        if (!item)
            continue;
        adjustNodeScale(item, pro::ScaleMode::Fit);
        _itemLabels[i] = child(child(item, "num"), "label");
        // The listeners are stored in GameData, which outlives the scene; onDestroy() removes
        // them. A change to any one booster redraws all the counts.
        _gameData->_boosterListeners[i] = [this] { refreshItemCounts(); };
        _itemBuyMarks[i] = child(item, "buy");
        _itemSelectedMarks[i] = child(item, "selected");
        if (_itemSelectedMarks[i])
            _itemSelectedMarks[i]->setVisible(false);
        _itemButtons[i] = child(item, "button");
        // The index is captured by value, since the loop variable has moved on by the time of a
        // click.
        pro::ui::onClick(_itemButtons[i], [this, i] { onItemClicked(i); });
    }
    // 7.
    refreshItemCounts();
    // 8. The board.
    _board = Board::create();
    if (!_board)
        return false;
    // The board must be initialised before its root node is placed below.
    _board->initWithLevel(_level, this);
    _presentation.setScoreLabelsShown(GameApplication::options().scoreLabels);
    _board->effects = &_presentation;
    _board->setAutomaticHints(_gameData->isIdleHintOn());
    _board->holdPlay();  // until startGame (a tutorial may come first)
    // The board draws its grid around its own origin: centre it between the two bars
    // (the top bar ends at 1060, the booster ribbon at 170; the layout adds 40).
    if (_board->rootNode)
        _board->rootNode->setPosition(360.0f, 575.0f);
    // The middle between the bars is (170 + 1060) / 2 = 615; the offset of 40 given here plus the
    // 575 set above makes that height.
    addChildLayout(_board, pro::ScaleMode::Fit, Vec2(0, 40), pro::VerticalAnchor::None,
                   pro::HorizontalAnchor::None, 1);
    // 9, 10. Fireworks and the full-screen effects.
    _effectLayer = Layer::create();
    addChild(_effectLayer, 3);
    // The level is playable without this layout: showBuiltinEffect() then goes straight to its
    // follow-up.
    _effectsNode = LayoutLoader::createNode(kEffectsLayout);
    if (_effectsNode) {
        addChild(_effectsNode, 4);
        if (Timeline* t = LayoutLoader::createTimeline(kEffectsLayout)) {
            _effectsNode->runAction(t);
            t->play("normal", false);
        }
    }
    return true;
}

// ---- entering and keys ---------------------------------------------------------------------

void GamePlayScene::onEnterTransitionDidFinish() {
    ScaledLayer::onEnterTransitionDidFinish();
    // A scene can be entered more than once; the flag keeps the keys from being registered, and
    // the play from being started, a second time.
    if (!_started || _keysRegistered)
        return;
    _keysRegistered = true;
    auto* keys = EventListenerKeyboard::create();
    keys->onKeyReleased = [this](KeyCode key, Event* event) { onKeyReleased(key, event); };
    getEventDispatcher()->addEventListenerWithSceneGraphPriority(keys, this);
    setPointerGrid(true);

    const int number = _level->number;
    if (number == 115 && !_gameData->isTutorialShown()) {
        // While a dialog is up the board keeps the hold from createChilds(), and only the close
        // callback starts play. The shown mark is also set on closing, so a player who leaves
        // earlier sees the dialog again next time. If the dialog cannot be made, control drops to
        // startGame() at the end.
        if (auto* dlg = TutorialDialog::createWithType(1)) {
            dlg->onCloseCallback = [this] {
                _gameData->setTutorialShown(true);
                startGame();
            };
            dlg->show(this, kDialogZ, nullptr);
            return;
        }
    } else if (number == 374 && !_gameData->isTutorialShown1()) {
        if (auto* dlg = TutorialDialog::createWithType(2)) {
            dlg->onCloseCallback = [this] {
                _gameData->setTutorialShown1(true);
                startGame();
            };
            dlg->show(this, kDialogZ, nullptr);
            return;
        }
    } else if (number == 1 && !_gameData->isSwapTutorialShown()) {
        // Level 1 teaches the swap while it plays: a hand over the board, no dialog.
        if (auto* tutorial = SwapTutorial::create(_board, _level, _gameData))
            addChild(tutorial, kDialogZ - 1);
    } else if (const Lesson* lesson = lessonForLevel(number);
               lesson && !_gameData->isLessonShown(lesson->id)) {
        // A missing lesson layout leaves the level to start without it, and to try again
        // on the next visit.
        if (auto* dlg = LessonDialog::createFor(*lesson)) {
            // The lesson is captured as a pointer, so it has to stay valid for as long as the
            // dialog is open.
            dlg->onCloseCallback = [this, lesson] {
                _gameData->setLessonShown(lesson->id, true);
                startGame();
            };
            dlg->show(this, kDialogZ, nullptr);
            return;
        }
    }
    // Reached when no dialog is due or none could be made, and on level 1, whose tutorial hand
    // runs over a live board.
    startGame();
}

void GamePlayScene::onKeyReleased(KeyCode key, Event* event) {
    if (_ending) {
        event->stopPropagation();  // the level is over: nothing may resume it
        return;
    }
    if (key == KeyCode::Back || key == KeyCode::Backspace) {
        // Back cancels a booster's selection, else pauses (Esc on a desktop, the controller's
        // B): the pause dialog holds the way out of the level, so back never quits at once.
        // Paused with no dialog (the failure sequence, a tutorial on its way) it does
        // nothing: a key must not restart a board that is being lost.
        event->stopPropagation();
        // A selected booster takes Back for itself, so leaving the level from there needs a second
        // press.
        if (_selectedItem != kNoItem)
            closeItemPopup();
        else if (!_board->isHeld())
            pauseGame(true);
        return;
    }
    if (key == KeyCode::Menu) {  // a game controller's Start
        event->stopPropagation();
        if (_board && !_board->isHeld() && _selectedItem == kNoItem)
            pauseGame(true);
        return;
    }
    if (key == KeyCode::H) {  // a hint at once, instead of after the idle wait
        // A hint needs a board that is running and waiting for a swap, so the key is ignored while
        // pieces are still moving or play is held.
        if (_board && !_board->isHeld() && _board->isAwaitingSwap())
            _board->showHints();
        return;
    }
    // Developer shortcuts, only in a developer run (--dev): on a desktop every player has a
    // keyboard, and a stray key must not win or lose a level.
    if (!GameApplication::options().developerKeys || !_level)
        return;
    if (key == KeyCode::Digit0)
        _board->forceWin();
    else if (key == KeyCode::Digit1)
        _level->isFailed = true;
    else if (key == KeyCode::Digit2)
        _board->takeMoves(_level->remainMove);
}

// The grid is made at the first switch-on and kept until the scene goes. Switching off withdraws
// it from the controls only if they still show this one, so a grid set by another screen stays.
// With no desktop controls active nothing is installed.
void GamePlayScene::setPointerGrid(bool on) {
    engine::DesktopControls* controls = engine::DesktopControls::active();
    if (on && !_pointerGrid && _board)
        _pointerGrid = std::make_unique<BoardPointerGrid>(_board);
    if (controls && _pointerGrid) {
        if (on)
            controls->setGrid(_pointerGrid.get());
        else if (controls->grid().grid() == _pointerGrid.get())
            controls->setGrid(nullptr);
    }
}

void GamePlayScene::onFocusLost() {
    // Pausing is left out before the scene has been entered, after the end, while play is already
    // held, and while a booster is selected.
    if (_started && _keysRegistered && !_ending && _board && !_board->isHeld() &&
        _selectedItem == kNoItem)
        pauseGame(true);
}

// ---- play control --------------------------------------------------------------------------

void GamePlayScene::startGame() {
    // Play is released first and update() scheduled after it, so the end check never runs before
    // the level has begun.
    _board->startPlay();
    scheduleUpdate();
}

void GamePlayScene::pauseGame(bool showDialog) {
    // The hold makes repeated calls harmless, but it also means that a call on a board already
    // held shows no dialog, even when asked to.
    if (_board->isHeld())
        return;
    _board->holdPlay();
    // This stops the layer's own timers and actions, update() among them. Only the board's tree is
    // paused besides, so dialogs and other children go on animating.
    pause();
    setTreePaused(_board, true);
    pro::SoundManager::pauseBgMusic();
    if (showDialog)
        showPauseDlg();
}

void GamePlayScene::resumeGame() {
    // Undoes pauseGame() step by step, and does nothing on a board that is not held.
    if (!_board->isHeld())
        return;
    _board->releasePlay();
    resume();
    setTreePaused(_board, false);
    pro::SoundManager::resumeBgMusic();
}

void GamePlayScene::update(float) {
    // A finished board still plays out its bonus time, and the level must not be closed before
    // that is over.
    if (_board->isHeld() || !_board->hasEnded() || _board->inBonusTime())
        return;
    if (_level->isSuccess())
        pauseGame(false);
    endGame();
}

void GamePlayScene::endGame() {
    if (_ending)
        return;  // the quit dialog and the end check can both end the level: once only
    // Set before anything else, because the dialogs' close callbacks and the key handler read it
    // and must not resume the level from here on.
    _ending = true;
    // pauseGame() does nothing when already paused; the end must stop play all the same.
    _board->releasePlay();
    // When the quit dialog leads here the board is already held, and pauseGame() would return at
    // its first test; after the release above it runs in full.
    pauseGame(false);
    unscheduleUpdate();
    // The destructor calls this again, which is harmless as it only sets the listeners to null.
    onDestroy();
    const int number = _level->number;
    // The delay runs on a node of its own, since pauseGame() has just paused this layer's actions.
    Node* timer = Node::create();
    addChild(timer);
    if (onLevelEnded) {
        // A test play (the level editor's): no host, no advert, no map; the owner takes over.
        timer->runAction(Sequence::create(DelayTime::create(0.8f), CallFunc::create([this] {
                                              // Tested again because the owner may have cleared
                                              // the callback during the 0.8 s wait.
                                              if (onLevelEnded)
                                                  onLevelEnded();
                                          })));
        return;
    }
    GGBridge::sendUMEvent(number, _level->isSuccess() ? 1 : 2);
    // The result dialog comes after 0.3 + 0.5 = 0.8 s, the same wait as in a test play. Levels 1
    // to 4 make the advert call half-way. The number is captured by value, so these steps do not
    // touch the scene.
    timer->runAction(Sequence::create(DelayTime::create(0.3f), CallFunc::create([number] {
                                          if (number <= 4)
                                              AdsControl::delayFullAds(0, 0);
                                      }),
                                      DelayTime::create(0.5f), CallFunc::create([] {
                                          // The map shows the result, so without a map nothing
                                          // follows.
                                          if (LevelSelectScene::_instance)
                                              LevelSelectScene::_instance->showResultDlg();
                                      })));
}

void GamePlayScene::onDestroy() {
    if (GameData* data = GameData::getInstance())
        for (auto& listener : data->_boosterListeners)
            listener = nullptr;
}

// ---- the board's services ------------------------------------------------------------------

void GamePlayScene::onGameFailed() {
    // Play stays held through the effect and the dialog, until the player's answer releases the
    // board or ends play.
    _board->holdPlay();
    // The flag is clear when the moves simply ran out and set when something else lost the level.
    // The answer is noted now and handed on, because the dialog's listeners change the flag later.
    const bool outOfMoves = !_level->isFailed;
    showBuiltinEffect("game_over", false, [this, outOfMoves] { showOutOfMoves(outOfMoves); });
}

void GamePlayScene::showOutOfMoves(bool outOfMoves) {
    auto* dlg = OutofMovesDialog::createWithLevel(_level, outOfMoves);
    if (!dlg) {
        // Without the offer the level is simply lost.
        _board->endPlay();
        return;
    }
    // The moves are added and all three failure flags cleared before play is released; a flag left
    // set would still mark the level as lost when the board runs again.
    dlg->setOnContinueListener([this](int moves) {
        _board->addMoves(moves);
        _level->isFailed = false;
        _level->butterflyEscaped = false;
        _level->countdownRanOut = false;
        _board->releasePlay();
    });
    // After running out of moves the failure flag is still clear, so giving up sets it before play
    // ends. In the other case it is set already.
    dlg->setOnQuitListener([this, outOfMoves] {
        if (outOfMoves)
            _level->isFailed = true;
        _board->endPlay();
    });
    dlg->show(this, kDialogZ, nullptr);
}

// The follow-up is called whether or not there is anything to show: at once if the layout or the
// named animation is missing, otherwise when the animation ends. onGameFailed() relies on this, as
// the board would stay held without it.
void GamePlayScene::showBuiltinEffect(const char* name, bool loop, std::function<void()> done) {
    Timeline* t = _effectsNode ? LayoutLoader::createTimeline(kEffectsLayout) : nullptr;
    if (!t || !t->isAnimationInfoExists(name)) {
        if (done)
            done();  // nothing to show: carry on at once
        return;
    }
    // The callback is attached before the timeline plays, so the end of a very short animation is
    // not missed.
    if (done)
        t->setAnimationEndCallFunc(name, std::move(done));
    _effectsNode->runAction(t);
    t->play(name, loop);
}

// Each call launches one rocket and schedules the next call, so a single call keeps the fireworks
// going.
void GamePlayScene::showFireworksEffect(float) {
    if (!_effectLayer)
        return;
    // Fireworks are only shown: they draw from the presentation's sequence, never the rules'.
    pro::Random& look = pro::Math::presentation();
    // The flight time in seconds, also used below to time the next launch.
    const float d = look.between(0.9f, 1.8f);
    ParticleSystem* flying = ParticleSystem::create(kFireworkFlying);
    if (flying) {
        // The rocket starts 50 below the screen's bottom edge. It rises by 512 to 1088, so it
        // bursts at a height between 462 and 1038, and drifts at most about 43 to either side.
        flying->setPosition(look.between(0.0f, 720.0f), -50.0f);
        _effectLayer->addChild(flying);
        const Vec2 by(720.0f * look.between(-0.06f, 0.06f), 1280.0f * look.between(0.4f, 0.85f));
        Node* layer = _effectLayer;
        // The action runs on the rocket itself, and RemoveSelf comes last, so the pointer is still
        // valid when the burst copies its position. The burst goes into the layer, not under the
        // rocket, and so survives the rocket's removal.
        flying->runAction(Sequence::create(
            MoveBy::create(d, by), CallFunc::create([flying, layer] {
                if (ParticleSystem* burst = ParticleSystem::create(kFireworkExplode)) {
                    pro::Random& look = pro::Math::presentation();
                    burst->setPosition(flying->getPosition());
                    burst->setLife(burst->getLife() * look.between(0.7f, 1.0f));
                    burst->setLifeVar(burst->getLifeVar() * look.between(0.5f, 1.0f));
                    burst->setSpeed(burst->getSpeed() * look.between(0.6f, 1.2f));
                    burst->setSpeedVar(burst->getSpeedVar() * look.between(0.3f, 1.0f));
                    burst->setDuration(burst->getDuration() * look.between(0.7f, 1.0f));
                    // Restarts the system once its values are changed, so that the burst plays
                    // with the new ones from the beginning.
                    burst->resetSystem();
                    layer->addChild(burst);
                    burst->runAction(
                        Sequence::create(DelayTime::create(1.2f), RemoveSelf::create()));
                }
            }),
            RemoveSelf::create()));
    }
    // The next rocket follows between 0.3 s before and 0.1 s after this one bursts: a flight of
    // 0.9 s gives 0.6 to 1.0 s. The wait is therefore always positive, and flights can overlap.
    const float next = d + look.between(-0.3f, 0.1f);
    scheduleOnce([this](float) { showFireworksEffect(0.0f); }, next, kFireworksKey);
}

// ---- boosters ------------------------------------------------------------------------------

void GamePlayScene::refreshItemCounts() {
    for (int i = 0; i < kBoosterTypeCount; ++i) {
        const int n = _gameData->getBoosterCount(BoosterType(i));
        pro::ui::setText(_itemLabels[i], pro::Util::getString(n));
        // The count badge and the buy mark take turns: a count of 0 hides the badge and shows the
        // mark, 1 or more does the opposite.
        if (_itemLabels[i] && _itemLabels[i]->getParent())
            _itemLabels[i]->getParent()->setVisible(n > 0);
        if (_itemBuyMarks[i])
            _itemBuyMarks[i]->setVisible(n < 1);
    }
}

void GamePlayScene::onItemClicked(int i) {
    // A booster that is firing finishes first: cancelling it now would leave the board
    // half-way through it.
    if (_itemPhase == 1)
        return;
    // Clicking another booster drops the current choice and goes on to the new one. A click on the
    // booster already selected keeps its phase and stops at the next test.
    if (i != _selectedItem)
        closeItemPopup();
    if (_itemPhase != 0)
        return;
    if (!_board || !_board->canUseBooster(BoosterType(i)))
        return;
    playSound(pro::SoundManager::SoundEffect::Button);
    if (_gameData->getBoosterCount(BoosterType(i)) > 0) {
        _selectedItem = i;
        openItemPopup();
        return;
    }
    // With none left the click opens the shop at the boosters and selects nothing.
    if (auto* shop = ShopDialog::create()) {
        shop->setTab(ShopDialog::TAB_BOOSTER);
        shop->show(this, kDialogZ, nullptr);
    }
}

void GamePlayScene::openItemPopup() {
    if (_selectedItem == kNoItem)
        return;
    _board->setBoosterMode(true);
    // A booster that fires at once may call closeItemPopup() before useBooster() returns, which
    // resets _selectedItem; the copy keeps the index for the test and the mark below.
    const int selected = _selectedItem;
    // gItemPhases gives the number of pieces a booster needs picked. With 0 it fires here;
    // otherwise _itemPhase becomes 2, waiting for the first piece, and may go on to 3, waiting for
    // the second. Phase 0 is idle and 1 is firing.
    if (gItemPhases[selected] == 0) {
        _itemPhase = 1;
        useBooster();
    } else {
        _itemPhase = 2;
    }
    // A booster that fired at once may have finished already.
    if (_selectedItem == selected && _itemSelectedMarks[selected])
        _itemSelectedMarks[selected]->setVisible(true);
}

void GamePlayScene::onSelectBoosterCandy(CandySprite* piece) {
    // Picks count only for a selected booster that needs them; during firing, phase 1, neither
    // branch below applies.
    if (_selectedItem == kNoItem || gItemPhases[_selectedItem] == 0 || !piece)
        return;
    if (_itemPhase == 2) {
        _firstCandy = piece;
        if (gItemPhases[_selectedItem] == 1) {
            useBooster();
            return;
        }
        _itemPhase = 3;
        if (_selectedItem == int(BoosterType::Glove))
            _board->showGloveSelectedEffect(piece);
    } else if (_itemPhase == 3) {
        // The second piece must be movable and differ from the first. A refused pick leaves the
        // phase at 3, so the player can simply choose again.
        if (!piece->isMovable() || piece == _firstCandy)
            return;
        _secondCandy = piece;
        if (gItemPhases[_selectedItem] == 2)
            useBooster();
    }
}

void GamePlayScene::useBooster() {
    if (_selectedItem == kNoItem)
        return;
    const BoosterType type = BoosterType(_selectedItem);
    // From here the booster is firing (phase 1) until the board calls back: further picks
    // and clicks are ignored, so one booster is never paid for or fired twice.
    _itemPhase = 1;
    // The booster is paid for before the board acts, and the phase set above blocks a second
    // payment.
    _gameData->decBoosterCount(type);
    const int phases = gItemPhases[_selectedItem];
    // Pieces the booster does not take are passed as null: one that needs a single pick gets its
    // first piece and a null second.
    CandySprite* first = phases >= 1 ? _firstCandy : nullptr;
    CandySprite* second = phases >= 2 ? _secondCandy : nullptr;
    _board->useBooster(type, first, second, [this] { closeItemPopup(); });
}

void GamePlayScene::closeItemPopup() {
    // The mark is hidden first, while _selectedItem still holds its index. With nothing selected
    // this is skipped and the rest only resets, so the method can be called at any time.
    if (_selectedItem != kNoItem && _itemSelectedMarks[_selectedItem])
        _itemSelectedMarks[_selectedItem]->setVisible(false);
    _selectedItem = kNoItem;
    _itemPhase = 0;
    _firstCandy = _secondCandy = nullptr;
    if (_board) {
        _board->setBoosterMode(false);
        _board->hideGloveSelectedEffect();
    }
}

// ---- dialogs -------------------------------------------------------------------------------

void GamePlayScene::showPauseDlg() {
    auto* dlg = GamePauseDialog::createWithLevel(_level);
    // Without a dialog there would be nothing to end the pause, so play goes on at once.
    if (!dlg) {
        resumeGame();
        return;
    }
    // Quitting from the pause dialog leads to the quit dialog: the level stays paused.
    auto quitting = std::make_shared<bool>(false);
    // Both callbacks outlive this function and share the flag through the pointer. Closing the
    // dialog resumes play unless the player chose to quit or the level has ended.
    dlg->onCloseCallback = [this, quitting] {
        if (!*quitting && !_ending)
            resumeGame();
    };
    dlg->setOnQuitListener([this, quitting] {
        *quitting = true;
        // Does nothing while the board is still held; if closing has already resumed play, it is
        // stopped again before the quit dialog appears.
        pauseGame(false);
        showExitDlg();
    });
    dlg->show(this, kDialogZ, nullptr);
}

void GamePlayScene::showExitDlg() {
    auto* dlg = LevelQuitDialog::create();
    if (!dlg) {
        resumeGame();
        return;
    }
    auto quitting = std::make_shared<bool>(false);
    // Declining to quit resumes the level directly, without going back to the pause dialog.
    dlg->onCloseCallback = [this, quitting] {
        if (!*quitting && !_ending)
            resumeGame();
    };
    dlg->setOnQuitListener([this, quitting] {
        *quitting = true;
        endGame();
    });
    dlg->show(this, kDialogZ, nullptr);
    playSound(pro::SoundManager::SoundEffect::Mission_Board_in);
}
