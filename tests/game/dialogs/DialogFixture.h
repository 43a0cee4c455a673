// DialogFixture: a headless Director with one running scene, a fresh settings store and the
// game's assets, for driving dialogs the way a player would.
//
// step() runs frames at 1/60 s; tap() and key() go through the Director's input queue, so
// they reach listeners exactly as a finger or the back key would. settle() runs enough
// frames for any show or close slide (0.15 s) and the button pulse (0.12 s) to finish.
// The clock is fixed at kNoon (a local noon) and moved with advance().
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/event/InputQueue.h"
#include "engine/platform/Clock.h"
#include "engine/platform/FileUtils.h"
#include "engine/platform/UserDefault.h"
#include "game/bridge/AdsController.h"
#include "game/bridge/HostMethods.h"
#include "game/services/GameData.h"
#include "support/TempDir.h"

class DialogFixture : public ::testing::Test {
protected:
    void SetUp() override {
        engine::FileUtils* files = engine::FileUtils::getInstance();
        files->setWritablePath(_dir.path() + "write/");
        files->setSearchPaths({std::string(GEMLORE_SOURCE_DIR) + "/assets/"});
        engine::Clock::setNow(kNoon);
        director = engine::Director::getInstance();
        scene = engine::Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override {
        engine::Director::destroyInstance();
        RewardRouting::reset();
        HostMethods::destroyInstance();
        GameData::destroyInstance();
        engine::UserDefault::destroyInstance();
        engine::Clock::clearOverride();
        engine::FileUtils::destroyInstance();
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            director->step(1.0f / 60.0f);
    }
    void settle() { step(30); }
    void tap(float x, float y) {
        director->getInputQueue()->tap(engine::Vec2(x, y));
        step();
    }
    void key(engine::KeyCode code) {
        director->getInputQueue()->keyPressed(code);
        director->getInputQueue()->keyReleased(code);
        step();
    }
    GameData& data() { return *GameData::getInstance(); }

    // 2026-06-15 12:00:00 UTC; tests that need local midnights ask the Clock for them.
    static constexpr std::int64_t kNoon = 1781524800;

    TempDir _dir;
    engine::Director* director = nullptr;
    engine::Scene* scene = nullptr;
};
