// Sprite batching benchmark: 2,000 sprites of one sprite sheet, drawn through the GLES2
// renderer under SDL's offscreen driver. Reports the frame time and the draw calls per
// frame (counter "draw_calls"; the target is at most 5).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/platform/FileUtils.h"
#include "engine/render/OffscreenTarget.h"
#include "engine/render/Sprite.h"
#include "engine/render/SpriteFrameCache.h"

using namespace engine;

static void BM_TwoThousandSpritesOneSheet(benchmark::State& state) {
    FileUtils::getInstance()->setSearchPaths(
        {std::string(GEMLORE_SOURCE_DIR) + "/tests/engine/fixtures/"});
    auto target = OffscreenTarget::create(720, 1280);
    if (!target) {
        state.SkipWithError("no GL ES 2 context under SDL's offscreen driver");
        return;
    }
    if (!SpriteFrameCache::getInstance()->addSpriteFramesWithFile("images/sheet.plist")) {
        state.SkipWithError("fixture sprite sheet missing");
        return;
    }
    Director* d = Director::getInstance();
    Scene* scene = Scene::create();
    const char* names[2] = {"images/test/red.png", "images/test/blue.png"};
    for (int i = 0; i < 2000; ++i) {
        Sprite* s = Sprite::createWithSpriteFrameName(names[i % 2]);
        s->setPosition(float((i * 37) % 720), float((i * 53) % 1280));
        s->setRotation(float(i % 360));
        s->setScale(2.0f + float(i % 5));
        s->setOpacity(uint8_t(128 + i % 128));
        scene->addChild(s);
    }
    d->runWithScene(scene);
    for (auto _ : state) {
        d->step(1.0f / 60.0f);
        target->renderer()->readPixels();  // waits for the GPU, so the time is the frame's
    }
    state.counters["draw_calls"] = d->getRenderer()->drawCallsLastFrame();
    state.counters["sprites"] = 2000;
    target.reset();
    Director::destroyInstance();
    SpriteFrameCache::destroyInstance();
}
BENCHMARK(BM_TwoThousandSpritesOneSheet)->Unit(benchmark::kMillisecond);
