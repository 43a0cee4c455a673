// EngineTest: a fixture that runs a fresh Director with one empty scene, headless.
//
// Every test starts from a new Director (destroyed again in TearDown, which also drains the
// autorelease pool, so the sanitizer build sees every leak). step() runs whole frames at a
// fixed dt the way the game's main loop does; input goes through input() before a step.
#pragma once

#include <gtest/gtest.h>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"

namespace engine::test {

class EngineTest : public ::testing::Test {
protected:
    void SetUp() override {
        director = Director::getInstance();
        scene = Scene::create();
        director->runWithScene(scene);
    }
    void TearDown() override { Director::destroyInstance(); }

    // Runs `frames` frames of `dt` seconds each.
    void step(float dt = 1.0f / 60.0f, int frames = 1) {
        for (int i = 0; i < frames; ++i)
            director->step(dt);
    }
    InputQueue& input() { return *director->getInputQueue(); }

    Director* director = nullptr;
    Scene* scene = nullptr;
};

}  // namespace engine::test
