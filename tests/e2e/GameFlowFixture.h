// GameFlowFixture: the whole game on the real Director, headless, driven like a player.
//
// SetUp points the files at the game's assets and a fresh writable folder, fixes the clock
// and installs silent audio that records what played. launch() starts GameApplication as
// the desktop does (title screen first). step() runs frames at 1/60 s; tap(node) and
// swipe() go through the Director's input queue, so they reach the real listeners. Player
// data can be prepared before launch() through GameData and the store, because the
// application picks up the singletons that exist. TearDown deletes the application, which
// ends the Director and every singleton, so the next test starts clean.
#pragma once

#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/event/InputQueue.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/NullAudio.h"
#include "engine/platform/UserDefault.h"
#include "engine/render/SpriteFrameCache.h"
#include "game/board/Board.h"
#include "game/bridge/AdsController.h"
#include "game/bridge/HostMethods.h"
#include "game/dialogs/DialogUi.h"
#include "game/level/LevelManager.h"
#include "game/scenes/GameApplication.h"
#include "game/scenes/GamePlayScene.h"
#include "game/scenes/GameState.h"
#include "game/scenes/LevelSelectScene.h"
#include "game/services/GameData.h"
#include "support/TempDir.h"

class GameFlowFixture : public ::testing::Test {
protected:
    // 2026-06-15 12:00:00 UTC.
    static constexpr std::int64_t kNoon = 1781524800;

    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(_dir.path() + "write/");
        files->setSearchPaths({std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
        engine::Clock::setNow(kNoon);
        audio = engine::AudioEngine::getInstance()->useNullAudio();
        GameState::_isEnded = GameState::_isPaused = GameState::_isBonusTime = false;
    }
    void TearDown() override {
        app.reset();
        engine::Director::destroyInstance();
        engine::SpriteFrameCache::destroyInstance();
        RewardRouting::reset();
        HostMethods::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::AudioEngine::destroyInstance();
        engine::Clock::clearOverride();
        engine::FileUtils::destroyInstance();
    }

    void launch(GameOptions options = GameOptions()) {
        if (!options.seed)
            options.seed = 7;
        // Today's daily bonus is already collected, so the map opens without its dialog.
        if (!keepDailyBonus)
            data().setLastDailyRewardTime(kNoon);
        app = std::make_unique<GameApplication>(options);
        app->applicationDidFinishLaunching();
        director = engine::Director::getInstance();
    }
    // From the title screen to the map: the loading bar, play, the fade.
    void goToMap() {
        step(120);
        auto* start = engine::Director::getInstance()->getRunningScene();
        ASSERT_TRUE(start);
        tap(find(start, "btn_play"));
        step(90);
        ASSERT_TRUE(LevelSelectScene::_instance) << "play opens the map";
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            engine::Director::getInstance()->step(1.0f / 60.0f);
    }
    engine::InputQueue& input() { return *engine::Director::getInstance()->getInputQueue(); }
    void tapAt(const engine::Vec2& p) {
        input().tap(p);
        step();
    }
    // A tap on the middle of `node` as it shows on screen, then time for the pulse.
    void tap(engine::Node* node) {
        ASSERT_TRUE(node) << "there is a node to tap";
        const engine::Size s = node->getContentSize();
        tapAt(node->convertToWorldSpace(engine::Vec2(s.width * 0.5f, s.height * 0.5f)));
        step(30);
    }
    // A finger drag from `from` to `to` in a few moves (design points).
    void swipe(const engine::Vec2& from, const engine::Vec2& to) {
        input().touchBegan(from);
        step();
        for (int i = 1; i <= 4; ++i) {
            input().touchMoved(from + (to - from) * (float(i) / 4.0f));
            step();
        }
        input().touchEnded(to);
        step();
    }
    static engine::Node* find(engine::Node* root, const std::string& path) {
        return pro::ui::findPath(root, path);
    }
    static std::string textOf(engine::Node* node) { return pro::ui::getText(node); }
    GameData& data() { return *GameData::getInstance(); }
    LevelSelectScene* map() { return LevelSelectScene::_instance; }
    GamePlayScene* game() { return GamePlayScene::_instance; }

    bool keepDailyBonus = false;
    TempDir _dir;
    std::unique_ptr<GameApplication> app;
    engine::Director* director = nullptr;
    engine::NullAudio* audio = nullptr;
};
