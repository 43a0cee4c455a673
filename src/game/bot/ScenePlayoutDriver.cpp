// The in-level screen's driver: the game started once, a level pushed per playout.
#include "game/bot/ScenePlayoutDriver.h"

#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/layout/LayoutLoader.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/platform/NullAudio.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/BMFont.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "game/board/Board.h"
#include "game/bot/BoardInput.h"
#include "game/bridge/AdsController.h"
#include "game/bridge/HostMethods.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/GameState.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/services/GameData.h"

namespace {

constexpr float kFrameTime = 1.0f / 60.0f;
// 2026-06-15 12:00:00 UTC: a fixed clock, so timers and daily rewards never differ by run.
constexpr std::int64_t kFixedNow = 1781524800;

void stepDirector(int frames) {
    for (int i = 0; i < frames; ++i)
        engine::Director::getInstance()->step(kFrameTime);
}

}  // namespace

ScenePlayoutDriver::ScenePlayoutDriver() {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "gemlore-bot-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        m_writable = pattern + "/";
    else
        engine::log(engine::LogLevel::Warn, "Autoplay",
                    "no private folder for the bot's player data; using the default one");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!m_writable.empty())
        files->setWritablePath(m_writable);
    engine::Clock::setNow(kFixedNow);
    engine::AudioEngine::getInstance()->useNullAudio();
    GameState::_isEnded = GameState::_isPaused = GameState::_isBonusTime = false;
    // Today's daily bonus is taken, so the map opens without its dialog.
    GameData::getInstance()->setLastDailyRewardTime(static_cast<long>(kFixedNow));

    GameOptions options;
    options.seed = 1;
    m_app = std::make_unique<GameApplication>(options);
    m_app->applicationDidFinishLaunching();
    engine::Director* director = engine::Director::getInstance();
    m_renderer = new engine::NullRenderer();
    director->setRenderer(m_renderer);
    // The map is the root under every level, as in the game.
    director->replaceScene(LevelSelectScene::createScene());
    stepDirector(2);
    warmCaches();
}

// Every playout runs in a fresh copy of the worker (AutoplayPool), so whatever the in-level
// screen loads on first use (the pieces' and effects' layout files, the background, the
// bitmap fonts' pages, the particles' textures) would be read and decoded again by every
// copy. Loading it once here, before any copy is made, leaves only the playing to them.
// Only caches are filled: no node is built and nothing the game plays with changes, so the
// outcomes stay the same.
void ScenePlayoutDriver::warmCaches() {
    engine::FileUtils* files = engine::FileUtils::getInstance();
    auto each = [files](const std::string& folder, const char* extension, auto&& use) {
        std::string dir = files->fullPathForFilename(folder);
        std::error_code ec;
        if (dir.empty() || !std::filesystem::is_directory(dir, ec))
            return;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir, ec)) {
            if (entry.path().extension() == extension)
                names.push_back(folder + "/" + entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        for (const std::string& name : names)
            use(name);
    };
    auto layout = [](const std::string& file) { engine::LayoutLoader::preload(file); };
    auto image = [](const std::string& file) {
        engine::TextureCache::getInstance()->addImage(file);
    };
    each("elems", ".csb", layout);
    each("effects", ".csb", layout);
    layout("scene/GameScene.csb");
    each("images", ".png", image);  // the sheets are loaded already; the backgrounds are not
    each("effects", ".png", image);
    each("fonts", ".fnt", [&](const std::string& file) {
        if (const engine::BMFontConfig* font = engine::BMFont::get(file))
            for (const std::string& page : font->pages)
                image(page);
    });
}

ScenePlayoutDriver::~ScenePlayoutDriver() {
    m_app.reset();
    engine::Director::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    RewardRouting::reset();
    HostMethods::destroyInstance();
    engine::UserDefault::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::Clock::clearOverride();
    delete m_renderer;
    if (!m_writable.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(m_writable, ec);
    }
}

GamePlayScene* ScenePlayoutDriver::scene() const {
    return m_scene && GamePlayScene::_instance == m_scene ? m_scene : nullptr;
}

Board* ScenePlayoutDriver::board() const {
    GamePlayScene* s = scene();
    return s ? s->getBoard() : nullptr;
}

bool ScenePlayoutDriver::startLevel(int level, std::uint32_t seed, std::string* error) {
    engine::Director* director = engine::Director::getInstance();
    if (director->getSceneCount() > 1) {
        director->popToRootScene();  // the last playout's screen
        stepDirector(1);
    }
    m_scene = nullptr;
    m_level = nullptr;
    m_frames = 0;
    m_movesAtWin = -1;
    m_quit = false;
    GameState::_isEnded = GameState::_isPaused = GameState::_isBonusTime = false;
    if (engine::NullAudio* audio = engine::AudioEngine::getInstance()->getNullAudio())
        audio->clearCalls();  // a long run does not pile up the record of sounds

    pro::LevelManager* levels = pro::LevelManager::getInstance();
    if (level < 1 || level > levels->getLevelCount()) {
        *error = "level " + std::to_string(level) + " is not in the level pack (" +
                 std::to_string(levels->getLevelCount()) + " levels)";
        return false;
    }
    if (!LevelSelectScene::_instance) {
        *error = "the level map is not running";
        return false;
    }
    // The bot plays as a player who has seen the two tutorials (of the cloud and blackhole
    // levels): they explain, they do not change the board, and they wait for taps.
    if (GameData* data = GameData::getInstance()) {
        if (!data->isTutorialShown())
            data->setTutorialShown(true);
        if (!data->isTutorialShown1())
            data->setTutorialShown1(true);
    }
    pro::Math::setSeed(static_cast<long>(seed));
    if (!LevelSelectScene::_instance->playLevel(level)) {
        *error = bot::levelRefusal(level);
        return false;
    }
    stepFrame();  // the pushed screen becomes the running scene
    m_scene = GamePlayScene::_instance;
    if (!m_scene || !m_scene->getBoard()) {
        *error = "level " + std::to_string(level) + " does not make an in-level screen";
        m_scene = nullptr;
        return false;
    }
    m_level = m_scene->getLevel();
    return true;
}

void ScenePlayoutDriver::stepFrame() {
    engine::Director::getInstance()->step(kFrameTime);
    ++m_frames;
    // Bonus time spends the moves left after a win; the level is judged by those at the win.
    if (m_level && m_movesAtWin < 0 && GameState::_isEnded && m_level->isSuccess())
        m_movesAtWin = std::max(0, m_level->remainMove);
}

bool ScenePlayoutDriver::isReadyForInput() const {
    Board* b = board();
    return b && bot::boardTakesInput(*b);
}

bool ScenePlayoutDriver::isSettled() const {
    Board* b = board();
    if (!b || GameState::_isEnded || !bot::boardAtRest(*b))
        return false;
    // Waiting for the player, held by the failure sequence, or two passes changed nothing.
    return (b->state == 4 && b->idle) || GameState::_isPaused || b->idlePasses >= 2;
}

void ScenePlayoutDriver::candidateSwaps(std::vector<SwapCandidate>& out) {
    out.clear();
    if (Board* b = board())
        bot::rankedSwaps(*b, out);
}

void ScenePlayoutDriver::performSwap(const SwapCandidate& swap) {
    if (Board* b = board())
        bot::queueSwapDrag(*b, swap);
}

bool ScenePlayoutDriver::isLevelOver() const {
    if (m_quit || !scene() || !m_level)
        return true;
    if (GameState::_isEnded)
        return !GameState::_isBonusTime;
    Board* b = board();
    return m_level->isFailed && GameState::_isPaused && b && bot::boardAtRest(*b);
}

bool ScenePlayoutDriver::isWon() const {
    return m_level && GameState::_isEnded && m_level->isSuccess();
}

int ScenePlayoutDriver::movesLeft() const {
    if (m_movesAtWin >= 0)
        return m_movesAtWin;
    return m_level ? std::max(0, m_level->remainMove) : 0;
}

int ScenePlayoutDriver::score() const {
    return m_level ? m_level->score : 0;
}

int ScenePlayoutDriver::stars() const {
    return isWon() ? m_level->getStar() : 0;
}

std::vector<std::string> ScenePlayoutDriver::levelWarnings() const {
    return bot::levelLoadWarnings();
}
