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
#include "game/dialogs/LessonDialog.h"
#include "game/foundation/Math.h"
#include "game/level/Level.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/GamePlayScene.h"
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

ScenePlayoutDriver::ScenePlayoutDriver(bool drawFrames) {
    std::error_code ec;
    std::string pattern =
        (std::filesystem::temp_directory_path(ec) / "gemlore-bot-XXXXXX").string();
    if (::mkdtemp(pattern.data()))
        _writable = pattern + "/";
    else
        engine::log(engine::LogLevel::Warn, "Autoplay",
                    "no private folder for the bot's player data; using the default one");
    engine::FileUtils* files = engine::FileUtils::getInstance();
    if (!_writable.empty())
        files->setWritablePath(_writable);
    engine::Clock::setNow(kFixedNow);
    engine::AudioEngine::getInstance()->useNullAudio();
    // Today's daily bonus is taken, so the map opens without its dialog.
    GameData::getInstance()->setLastDailyRewardTime(static_cast<long>(kFixedNow));

    GameOptions options;
    options.seed = 1;
    options.scoreLabels = drawFrames;  // undrawn, nobody sees them
    _app = std::make_unique<GameApplication>(options);
    _app->applicationDidFinishLaunching();
    engine::Director* director = engine::Director::getInstance();
    _renderer = new engine::NullRenderer();
    if (drawFrames)
        director->setRenderer(_renderer);
    // The map is the root under every level, as in the game.
    director->replaceScene(LevelSelectScene::createScene());
    stepDirector(2);
}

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
    _app.reset();
    engine::Director::destroyInstance();
    engine::SpriteFrameCache::destroyInstance();
    RewardRouting::reset();
    HostMethods::destroyInstance();
    engine::UserDefault::destroyInstance();
    engine::AudioEngine::destroyInstance();
    engine::Clock::clearOverride();
    delete _renderer;
    if (!_writable.empty()) {
        std::error_code ec;
        std::filesystem::remove_all(_writable, ec);
    }
}

GamePlayScene* ScenePlayoutDriver::scene() const {
    return _scene && GamePlayScene::_instance == _scene ? _scene : nullptr;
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
    _scene = nullptr;
    _level = nullptr;
    _frames = 0;
    _movesAtWin = -1;
    _quit = false;
    _play = {};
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
    // The bot plays as a player who has seen the tutorials and lessons (level 1's swap, the
    // cloud and blackhole levels, the first level of every other idea): they explain, they
    // do not change the board, and they wait for taps or the first swap.
    if (GameData* data = GameData::getInstance())
        markEveryLessonShown(*data);
    pro::Math::setSeed(static_cast<long>(seed));
    if (!LevelSelectScene::_instance->playLevel(level)) {
        *error = bot::levelRefusal(level);
        return false;
    }
    stepFrame();  // the pushed screen becomes the running scene
    _scene = GamePlayScene::_instance;
    if (!_scene || !_scene->getBoard()) {
        *error = "level " + std::to_string(level) + " does not make an in-level screen";
        _scene = nullptr;
        return false;
    }
    _level = _scene->getLevel();
    return true;
}

void ScenePlayoutDriver::stepFrame() {
    engine::Director::getInstance()->step(kFrameTime);
    ++_frames;
    if (Board* b = board())
        _play = b->playState();
    // Bonus time spends the moves left after a win; the level is judged by those at the win.
    if (_level && _movesAtWin < 0 && _play.ended && _level->isSuccess())
        _movesAtWin = std::max(0, _level->remainMove);
}

bool ScenePlayoutDriver::isReadyForInput() const {
    Board* b = board();
    return b && bot::boardTakesInput(*b);
}

bool ScenePlayoutDriver::isSettled() const {
    Board* b = board();
    if (!b || b->hasEnded() || !b->isAtRest())
        return false;
    // Waiting for the player, held by the failure sequence, or two passes changed nothing.
    return b->isAwaitingSwap() || b->isHeld() || b->idlePasses() >= 2;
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
    if (_quit || !scene() || !_level)
        return true;
    if (_play.ended)
        return !_play.bonusTime;
    Board* b = board();
    return _level->isFailed && _play.paused && b && b->isAtRest();
}

bool ScenePlayoutDriver::isWon() const {
    return _level && _play.ended && _level->isSuccess();
}

int ScenePlayoutDriver::movesLeft() const {
    if (_movesAtWin >= 0)
        return _movesAtWin;
    return _level ? std::max(0, _level->remainMove) : 0;
}

int ScenePlayoutDriver::score() const {
    return _level ? _level->score : 0;
}

int ScenePlayoutDriver::stars() const {
    return isWon() ? _level->getStar() : 0;
}

std::vector<std::string> ScenePlayoutDriver::levelWarnings() const {
    return bot::levelLoadWarnings();
}
