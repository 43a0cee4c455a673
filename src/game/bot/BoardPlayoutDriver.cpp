// The board driver: setting up the headless Director, starting levels, reading the board.
#include "game/bot/BoardPlayoutDriver.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/AudioEngine.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "game/board/Board.h"
#include "game/board/SpawnManager.h"
#include "game/bot/BoardInput.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"
#include "game/match/BoardPresentation.h"

namespace {

// Plays levels without a display, one fixed time step at a time. The constructor sets up the
// engine once; startLevel() then replaces the board in the running scene, after which stepFrame()
// advances it, the state queries tell when to act, and performSwap() queues the touches for a
// later step. _board and _level are shared by nearly all methods and may be null before or after a
// failed start, so the queries check for that.
constexpr float kFrameTime = 1.0f / 60.0f;

}  // namespace

// The driver keeps the renderer and the presentation as plain pointers and deletes them itself in
// the destructor.
BoardPlayoutDriver::BoardPlayoutDriver() {
    engine::Director* director = engine::Director::getInstance();
    _renderer = new engine::NullRenderer();
    director->setRenderer(_renderer);
    director->runWithScene(engine::Scene::create());
    engine::AudioEngine::getInstance()->useNullAudio();
    SpawnManager::getInstance()->preloadResources();
    _presentation = new BoardPresentation();
}

// The order matters: the board goes first, then the engine's and the game's singletons, then
// whatever still waits in the autorelease pool. The presentation and the renderer are deleted last
// because the board and the Director were given pointers to them.
BoardPlayoutDriver::~BoardPlayoutDriver() {
    removeBoard();
    engine::Director::destroyInstance();
    SpawnManager::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    engine::TextureCache::destroyInstance();
    engine::LayoutLoader::purgeCache();
    engine::AudioEngine::destroyInstance();
    pro::LevelManager::destroyInstance();
    engine::AutoreleasePool::getInstance().clear();
    delete _presentation;
    delete _renderer;
}

void BoardPlayoutDriver::removeBoard() {
    if (_board) {
        _board->removeFromParent();
        _board = nullptr;
    }
    // Releases what is waiting in the pool now, so that objects of one playout do not linger into
    // the next.
    engine::AutoreleasePool::getInstance().clear();
}

// On failure returns false with the reason in *error, so error must not be null. _board is then
// null, which makes isLevelOver() true.
bool BoardPlayoutDriver::startLevel(int level, std::uint32_t seed, std::string* error) {
    removeBoard();
    _frames = 0;
    // -1 means not recorded yet; 0 cannot serve, as a level can end with no moves left.
    _movesAtWin = -1;
    _quit = false;
    _level = nullptr;
    // A fresh record of sounds for every playout, so a long run does not pile them up.
    engine::AudioEngine::getInstance()->useNullAudio();
    // Seeded before the level is reset and the board built, so that random numbers drawn from
    // pro::Math during the setup follow the seed too.
    pro::Math::setSeed(static_cast<long>(seed));

    pro::LevelManager* levels = pro::LevelManager::getInstance();
    if (level < 1 || level > levels->getLevelCount()) {
        *error = "level " + std::to_string(level) + " is not in the level pack (" +
                 std::to_string(levels->getLevelCount()) + " levels)";
        return false;
    }
    if (!levels->setCurrentLevel(level)) {
        *error = bot::levelRefusal(level);
        return false;
    }
    _level = levels->getCurrentLevel();
    _level->reset();
    _board = Board::create();
    if (!_board) {
        *error = "the board cannot be made";
        return false;
    }
    // Set before initWithLevel() so that the presentation is already in place while the board is
    // being built.
    _board->effects = _presentation;
    if (!_board->initWithLevel(_level, nullptr)) {
        *error = "level " + std::to_string(level) + " does not make a board";
        _board = nullptr;
        return false;
    }
    _board->setPosition(360.0f, 640.0f);
    engine::Director::getInstance()->getRunningScene()->addChild(_board);
    return true;
}

void BoardPlayoutDriver::stepFrame() {
    // The step is the same whatever the real time taken, so a playout can run faster than real
    // time.
    engine::Director::getInstance()->step(kFrameTime);
    ++_frames;
    // Bonus time spends the moves left after a win; the level is judged by those at the win.
    if (_board && _board->hasEnded() && _movesAtWin < 0 && _level)
        _movesAtWin = std::max(0, _level->remainMove);
}

bool BoardPlayoutDriver::isReadyForInput() const {
    return _board && bot::boardTakesInput(*_board);
}

bool BoardPlayoutDriver::isSettled() const {
    if (!_board || _board->hasEnded() || !_board->isAtRest())
        return false;
    // Waiting for the player, or an explode pass and a drop pass that both changed nothing.
    return _board->isAwaitingSwap() || _board->idlePasses() >= 2;
}

void BoardPlayoutDriver::candidateSwaps(std::vector<SwapCandidate>& out) {
    out.clear();
    if (_board)
        bot::rankedSwaps(*_board, out);
}

void BoardPlayoutDriver::performSwap(const SwapCandidate& swap) {
    if (_board)
        bot::queueSwapDrag(*_board, swap);
}

// An ended board is over only when its bonus time is too. A failed level also waits until the
// board has settled, so moves already under way play out first. _level needs no check here because
// startLevel() never leaves a board without a level.
bool BoardPlayoutDriver::isLevelOver() const {
    if (_quit || !_board)
        return true;
    if (_board->hasEnded())
        return !_board->inBonusTime();
    return _level->isFailed && isSettled();
}

bool BoardPlayoutDriver::isWon() const {
    return _level && _board && _board->hasEnded() && _level->isSuccess();
}

int BoardPlayoutDriver::movesLeft() const {
    if (_movesAtWin >= 0)
        return _movesAtWin;
    // Until the end is recorded this is the live count, with a negative one raised to 0.
    return _level ? std::max(0, _level->remainMove) : 0;
}

int BoardPlayoutDriver::score() const {
    return _level ? _level->score : 0;
}

int BoardPlayoutDriver::stars() const {
    // Without a win the result is 0, and isWon() also guards the use of _level.
    return isWon() ? _level->getStar() : 0;
}

std::vector<std::string> BoardPlayoutDriver::levelWarnings() const {
    return bot::levelLoadWarnings();
}
