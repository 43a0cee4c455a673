// Test helpers for the render, ui and layout tests: the fixture folder as the one search
// path, and fresh caches for every test.
#pragma once

#include <string>

#include "engine/platform/FileUtils.h"
#include "engine/render/BMFont.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

inline std::string fixtureDir() {
    return std::string(GEMLORE_TEST_DIR) + "/engine/fixtures/";
}

// Points FileUtils at the fixtures; drops every cached texture, frame and font on exit.
struct FixtureScope {
    FixtureScope() { engine::FileUtils::getInstance()->setSearchPaths({fixtureDir()}); }
    ~FixtureScope() {
        engine::SpriteFrameCache::destroyInstance();
        engine::TextureCache::destroyInstance();
        engine::BMFont::purgeCache();
        engine::FileUtils::destroyInstance();
    }
};
