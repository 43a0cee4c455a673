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
#include "game/scenes/GameState.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;

}  // namespace

BoardPlayoutDriver::BoardPlayoutDriver() {
    engine::Director* director = engine::Director::getInstance();
    m_renderer = new engine::NullRenderer();
    director->setRenderer(m_renderer);
    director->runWithScene(engine::Scene::create());
    engine::AudioEngine::getInstance()->useNullAudio();
    SpawnManager::getInstance()->preloadResources();
    m_presentation = new BoardPresentation();
}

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
    delete m_presentation;
    delete m_renderer;
}

void BoardPlayoutDriver::removeBoard() {
    if (m_board) {
        m_board->removeFromParent();
        m_board = nullptr;
    }
    engine::AutoreleasePool::getInstance().clear();
}

bool BoardPlayoutDriver::startLevel(int level, std::uint32_t seed, std::string* error) {
    removeBoard();
    m_frames = 0;
    m_movesAtWin = -1;
    m_quit = false;
    m_level = nullptr;
    GameState::_isEnded = GameState::_isPaused = GameState::_isBonusTime = false;
    // A fresh record of sounds for every playout, so a long run does not pile them up.
    engine::AudioEngine::getInstance()->useNullAudio();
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
    m_level = levels->getCurrentLevel();
    m_level->reset();
    m_board = Board::create();
    if (!m_board) {
        *error = "the board cannot be made";
        return false;
    }
    m_board->effects = m_presentation;
    if (!m_board->initWithLevel(m_level, nullptr)) {
        *error = "level " + std::to_string(level) + " does not make a board";
        m_board = nullptr;
        return false;
    }
    m_board->setPosition(360.0f, 640.0f);
    engine::Director::getInstance()->getRunningScene()->addChild(m_board);
    return true;
}

void BoardPlayoutDriver::stepFrame() {
    engine::Director::getInstance()->step(kFrameTime);
    ++m_frames;
    // Bonus time spends the moves left after a win; the level is judged by those at the win.
    if (GameState::_isEnded && m_movesAtWin < 0 && m_level)
        m_movesAtWin = std::max(0, m_level->remainMove);
}

bool BoardPlayoutDriver::isReadyForInput() const {
    return m_board && bot::boardTakesInput(*m_board);
}

bool BoardPlayoutDriver::isSettled() const {
    if (!m_board || GameState::_isEnded || !bot::boardAtRest(*m_board))
        return false;
    // Waiting for the player, or an explode pass and a drop pass that both changed nothing.
    return (m_board->state == 4 && m_board->idle) || m_board->idlePasses >= 2;
}

void BoardPlayoutDriver::candidateSwaps(std::vector<SwapCandidate>& out) {
    out.clear();
    if (m_board)
        bot::rankedSwaps(*m_board, out);
}

void BoardPlayoutDriver::performSwap(const SwapCandidate& swap) {
    if (m_board)
        bot::queueSwapDrag(*m_board, swap);
}

bool BoardPlayoutDriver::isLevelOver() const {
    if (m_quit || !m_board)
        return true;
    if (GameState::_isEnded)
        return !GameState::_isBonusTime;
    return m_level->isFailed && isSettled();
}

bool BoardPlayoutDriver::isWon() const {
    return m_level && GameState::_isEnded && m_level->isSuccess();
}

int BoardPlayoutDriver::movesLeft() const {
    if (m_movesAtWin >= 0)
        return m_movesAtWin;
    return m_level ? std::max(0, m_level->remainMove) : 0;
}

int BoardPlayoutDriver::score() const {
    return m_level ? m_level->score : 0;
}

int BoardPlayoutDriver::stars() const {
    return isWon() ? m_level->getStar() : 0;
}

std::vector<std::string> BoardPlayoutDriver::levelWarnings() const {
    return bot::levelLoadWarnings();
}
