// Action step cost: 10,000 nodes, each running three eased tweens at once (move, scale,
// fade, in one Spawn repeated forever, so every frame steps 30,000 tweens), stepped at 60
// frames a second. Target: the action manager's step for all of them within 2 ms a frame.
#include <benchmark/benchmark.h>

#include "engine/core/ActionEase.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Node.h"
#include "engine/core/Scene.h"

namespace {

using namespace engine;

constexpr float kFrame = 1.0f / 60.0f;

// Builds the scene with `count` animated nodes; the Director owns everything.
Scene* buildScene(int count) {
    Director* director = Director::getInstance();
    Scene* scene = Scene::create();
    director->runWithScene(scene);
    for (int i = 0; i < count; ++i) {
        Node* n = Node::create();
        n->setPosition(static_cast<float>(i % 720), static_cast<float>(i % 1280));
        scene->addChild(n);
        // Staggered durations so the nodes are at different points of their tweens.
        float d = 0.3f + 0.001f * static_cast<float>(i % 500);
        n->runAction(RepeatForever::create(
            Spawn::create(EaseSineInOut::create(MoveBy::create(d, Vec2(40, 20))),
                          EaseBackOut::create(ScaleTo::create(d, 1.2f)),
                          EaseSineOut::create(FadeTo::create(d, 128)))));
    }
    director->step(kFrame);  // drains the pool; the scene now owns the nodes
    return scene;
}

void BM_ActionManagerStep(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    buildScene(count);
    ActionManager* actions = Director::getInstance()->getActionManager();
    for (auto _ : state) {
        actions->update(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * count);
    Director::destroyInstance();
}
BENCHMARK(BM_ActionManagerStep)->Arg(10000)->Unit(benchmark::kMillisecond);

// The whole headless frame: input, scheduler (actions first), pool drain; no renderer.
void BM_DirectorStepHeadless(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    buildScene(count);
    Director* director = Director::getInstance();
    for (auto _ : state) {
        director->step(kFrame);
    }
    state.SetItemsProcessed(state.iterations() * count);
    Director::destroyInstance();
}
BENCHMARK(BM_DirectorStepHeadless)->Arg(10000)->Unit(benchmark::kMillisecond);

}  // namespace
