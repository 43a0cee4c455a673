/*
 * Launching sets up the Director and the online services, has initialize() create the singletons,
 * then picks the first scene from the options: the editor, a level over the map, the map or the
 * title. Loading put off at start is finished in slices by loadDeferred(), which the caller
 * repeats until it returns true. The options are held in one static copy, which the static methods
 * and other scenes read and which launching may change. The destructor takes everything down
 * again, scenes before singletons.
 */
#include "game/scenes/GameApplication.h"

#include <chrono>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"
#include "game/board/SpawnManager.h"
#include "game/bridge/GDPRDialog.h"
#include "game/bridge/GDPRManager.h"
#include "game/bridge/GGBridge.h"
#include "game/bridge/OnlineSettings.h"
#include "game/dialogs/SmallDialogs.h"
#include "game/editor/LevelEditorScene.h"
#include "game/foundation/Math.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/scenes/StartScene.h"
#include "game/services/GameData.h"
#include "game/services/Localization.h"
#include "game/services/SoundManager.h"

GameOptions GameApplication::_options;

namespace {

// The destructor tests three of these pointers, so an application object that was never launched
// does not destroy singletons it did not create.
GameData* s_GameData = nullptr;
pro::LevelManager* s_LevelManager = nullptr;
SpawnManager* s_SpawnManager = nullptr;
pro::Localization* s_Localization = nullptr;

}  // namespace

GameApplication::GameApplication(const GameOptions& options) {
    _options = options;
}

GameApplication::~GameApplication() {
    // The scenes go first: they hold listeners into the singletons.
    engine::Director::destroyInstance();
    pro::LevelManager::destroyInstance();  // made at start, or later on first use
    if (s_SpawnManager)
        SpawnManager::destroyInstance();
    if (s_GameData)
        GameData::destroyInstance();
    if (s_Localization)
        delete pro::Localization::peekInstance();
    s_LevelManager = nullptr;
    s_SpawnManager = nullptr;
    s_GameData = nullptr;
    s_Localization = nullptr;
    GDPRManager::destroyInstance();
}

bool GameApplication::applicationDidFinishLaunching() {
    engine::Director* director = engine::Director::getInstance();
    // The window (480 × 800 at zoom 0.8 on the desktop) is opened by the run loop before
    // launching; the design area is stretched over it with exact fit.
    director->setDesignResolutionSize(720.0f, 1280.0f);
    director->setAnimationInterval(1.0f / 60.0f);

    GGBridge::initADsForZy();
    // DEBUG_GEO is static, so it can be set before the first getInstance() here and is in place
    // when the manager is made.
    GDPRManager::DEBUG_GEO = OnlineSettings::getInstance()->consentDebugGeo() ? 1 : -1;
    GDPRManager::getInstance();
    // Withdrawing consent in the settings asks again at once.
    SettingsDialog::showConsentDialog = [](engine::Node* parent, int) {
        GDPRDialog::withdrawConsent(parent);
    };

    // This has to come before the choice of scene: the level check below reads s_GameData, and the
    // scenes fetch the singletons as they are built.
    initialize();

    if (_options.editor) {
        editor::EditorOptions editorOptions;
        editorOptions.file = _options.editorFile;
        editorOptions.levelNumber = _options.editorLevel;
        // Without a seed the editor keeps its own default. The cast keeps the low 32 bits, so
        // where long is wider, 4294967297 becomes 1.
        if (_options.seed)
            editorOptions.seed = static_cast<std::uint32_t>(*_options.seed);
        if (engine::Scene* scene = editor::LevelEditorScene::createScene(editorOptions)) {
            director->runWithScene(scene);
            return true;
        }
        engine::logf(engine::LogLevel::Error, "Game", "the level editor cannot be built");
    }
    // With a top level of 10, level 10 passes and level 12 is refused. The reset to 0 goes into
    // the shared options, so the branch below is skipped and options() reports no start level from
    // then on.
    if (_options.startLevel > 0 && _options.onlyReachedLevel &&
        _options.startLevel > s_GameData->_topLevel) {
        engine::logf(engine::LogLevel::Warn, "Game",
                     "level %d is not reached yet (the top level is %d); opening the title screen",
                     _options.startLevel, int(s_GameData->_topLevel));
        _options.startLevel = 0;
    }
    if (_options.startLevel > 0) {
        // Trying a level: the map is the root as usual and the level starts over it.
        engine::Scene* map = LevelSelectScene::createScene();
        director->runWithScene(map);
        // A level that cannot start leaves the player on the map that is already running, so
        // launching still succeeds.
        if (LevelSelectScene::_instance &&
            !LevelSelectScene::_instance->playLevel(_options.startLevel))
            engine::logf(engine::LogLevel::Warn, "Game", "level %d cannot be started",
                         _options.startLevel);
        return true;
    }
    director->runWithScene(_options.openMap ? LevelSelectScene::createScene()
                                            : StartScene::createScene());
    return true;
}

void GameApplication::initialize() {
    pro::Math::randomize();
    // The fixed seed is set second so that it replaces the one randomize() chose.
    if (_options.seed)
        pro::Math::setSeed(*_options.seed);
    pro::SoundManager::readSettings();
    pro::SoundManager::preloadSounds();
    s_GameData = GameData::getInstance();
    // A start level needs the pack at once, so it overrides the deferral.
    if (!_options.deferLevelPack || _options.startLevel > 0)
        s_LevelManager = pro::LevelManager::getInstance();
    s_SpawnManager = SpawnManager::getInstance();
    s_SpawnManager->preloadResources();
    s_Localization = pro::Localization::getInstance();
}

bool GameApplication::loadDeferred(double budgetSeconds, bool upload) {
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    engine::AudioEngine::getInstance()->update();  // a track whose file has just arrived
    // Reading the pack takes a whole call and ignores the budget; the textures get their turn from
    // the next call on.
    if (!pro::LevelManager::hasInstance()) {
        s_LevelManager = pro::LevelManager::getInstance();  // reads and parses the pack
        return false;
    }
    engine::TextureCache* textures = engine::TextureCache::getInstance();
    if (textures->getDeferredCount() > 0 && textures->decodeDeferred(budgetSeconds, upload) > 0)
        return false;
    // Sound effects get only what the textures left: of 0.004 s with 0.003 s spent, 0.001 s
    // remains. A budget of zero never gets past the test below, so callers must pass a positive
    // one.
    const double left = budgetSeconds - std::chrono::duration<double>(Clock::now() - start).count();
    if (left <= 0 || engine::AudioEngine::getInstance()->loadDeferredEffects(left) > 0)
        return false;
    return !engine::LateAssets::getInstance()->hasPending();  // files still to come
}

void GameApplication::prefetchFirstScreen(const GameOptions& options) {
    for (const char* sheet : SpawnManager::kSpriteSheets)
        engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    if (options.startLevel <= 0 && !options.editor)
        StartScene::prefetchPictures();
}

void GameApplication::loadEverything() {
    engine::TextureCache::getInstance()->decodeAllDeferred();
    // The budget is in seconds, so 1e9 is over thirty years: in effect no limit.
    engine::AudioEngine::getInstance()->loadDeferredEffects(1e9);
}

void GameApplication::applicationDidEnterBackground() {
    // The level is paused first, with its own dialog, so that resuming the Director later does not
    // set the board moving before the player is ready.
    if (GamePlayScene* level = GamePlayScene::_instance)
        level->onFocusLost();
    engine::Director::getInstance()->pause();
    pro::SoundManager::pauseBgMusic();
}

void GameApplication::applicationWillEnterForeground() {
    engine::Director::getInstance()->resume();
    pro::SoundManager::resumeBgMusic();
}
