// Director: the frame step and the scene stack.
#include "engine/core/Director.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/ActionManager.h"
#include "engine/core/Ref.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/core/Transition.h"
#include "engine/event/EventDispatcher.h"
#include "engine/platform/Log.h"
#include "engine/render/Renderer.h"

namespace engine {

Director* Director::_instance = nullptr;

Director* Director::getInstance() {
    if (!_instance)
        _instance = new Director();
    return _instance;
}

Director* Director::peekInstance() {
    return _instance;
}

void Director::destroyInstance() {
    if (!_instance)
        return;
    delete _instance;
    _instance = nullptr;
}

Director::Director() {
    _scheduler = new Scheduler();
    _actionManager = new ActionManager();
    _eventDispatcher = new EventDispatcher();
    ActionManager* actions = _actionManager;
    _scheduler->scheduleUpdate(actions, kPrioritySystem, false,
                               [actions](float dt) { actions->update(dt); });
}

Director::~Director() {
    // End the scenes while every subsystem still works (their hooks use them), then free
    // the subsystems one by one; each pointer is cleared first so that objects dying on
    // the way find it gone instead of half destroyed.
    if (_runningScene) {
        _runningScene->onExitTransitionDidStart();
        _runningScene->onExit();
        _runningScene->cleanup();
    }
    for (Scene* scene : _scenes) {
        if (scene != _runningScene)
            scene->cleanup();
    }
    std::vector<Scene*> scenes;
    scenes.swap(_scenes);
    Scene* running = _runningScene;
    _runningScene = _nextScene = nullptr;
    for (Scene* scene : scenes)
        scene->release();
    if (running)
        running->release();
    _frameHooks.clear();
    _inputQueue.clear();

    AutoreleasePool& pool = AutoreleasePool::getInstance();
    while (pool.size() > 0)
        pool.clear();

    ActionManager* actions = _actionManager;
    _actionManager = nullptr;
    delete actions;
    EventDispatcher* dispatcher = _eventDispatcher;
    _eventDispatcher = nullptr;
    delete dispatcher;
    while (pool.size() > 0)
        pool.clear();
    Scheduler* scheduler = _scheduler;
    _scheduler = nullptr;
    delete scheduler;
}

// ---- resolution ------------------------------------------------------------------------

void Director::setDesignResolutionSize(float width, float height) {
    assert(width > 0 && height > 0 && "the design size must be positive");
    if (width > 0 && height > 0)
        _designSize = Size(width, height);
    fitFrame();  // a screen of another shape (the level editor) keeps its own aspect too
}

void Director::setFrameSize(float pixelWidth, float pixelHeight) {
    if (pixelWidth > 0 && pixelHeight > 0)
        _surfaceSize = Size(pixelWidth, pixelHeight);
    fitFrame();
}

void Director::setKeepsDesignAspect(bool keep) {
    _keepsDesignAspect = keep;
    fitFrame();
}

void Director::fitFrame() {
    _frameSize = _surfaceSize;
    _frameOrigin = Vec2::ZERO;
    if (!_keepsDesignAspect)
        return;
    const float design = _designSize.width / _designSize.height;
    // Whole pixels, so that the bars do not blur the picture's edge.
    if (_surfaceSize.width > _surfaceSize.height * design)
        _frameSize.width = std::max(1.0f, std::round(_surfaceSize.height * design));
    else
        _frameSize.height = std::max(1.0f, std::round(_surfaceSize.width / design));
    _frameOrigin = Vec2(std::floor((_surfaceSize.width - _frameSize.width) / 2),
                        std::floor((_surfaceSize.height - _frameSize.height) / 2));
}

Vec2 Director::convertWindowPixelsToDesign(const Vec2& pixels) const {
    const Vec2 p(pixels.x - _frameOrigin.x, pixels.y - _frameOrigin.y);
    return {p.x / getScaleX(), (_frameSize.height - p.y) / getScaleY()};
}

// ---- scenes ----------------------------------------------------------------------------

void Director::runWithScene(Scene* scene) {
    assert(scene && "runWithScene(null)");
    if (!scene)
        return;
    if (!_scenes.empty()) {
        // A second first scene (test fixtures that each start one): it replaces the
        // running scene at once rather than leaving the caller's scene off screen.
        log(LogLevel::Warn, "Director", "runWithScene while a scene runs: replacing it now");
        replaceScene(scene);
    } else {
        pushScene(scene);
    }
    setNextScene();
}

void Director::replaceScene(Scene* scene) {
    assert(scene && "replaceScene(null)");
    if (!scene)
        return;
    if (_scenes.empty()) {
        runWithScene(scene);
        return;
    }
    if (scene == _nextScene)
        return;
    scene->retain();
    Scene* replaced = _scenes.back();
    _scenes.back() = scene;
    if (replaced != _runningScene)
        replaced->cleanup();  // pushed this frame, never entered
    replaced->release();
    _sendCleanupToScene = true;
    _nextScene = scene;
}

void Director::pushScene(Scene* scene) {
    assert(scene && "pushScene(null)");
    if (!scene)
        return;
    scene->retain();
    _scenes.push_back(scene);
    _sendCleanupToScene = false;
    _nextScene = scene;
}

void Director::popScene() {
    assert(!_scenes.empty() && "popScene with no scene");
    if (_scenes.empty())
        return;
    Scene* popped = _scenes.back();
    _scenes.pop_back();
    if (popped != _runningScene)
        popped->cleanup();  // a scene that had left already
    popped->release();      // the running scene keeps its own reference until the switch
    if (_scenes.empty()) {
        end();
        return;
    }
    _sendCleanupToScene = true;
    _nextScene = _scenes.back();
}

void Director::popScene(const std::function<Scene*(Scene* below)>& makeTransition) {
    assert(!_scenes.empty() && "popScene with no scene");
    if (_scenes.size() < 2 || !makeTransition) {
        popScene();
        return;
    }
    Scene* popped = _scenes.back();
    _scenes.pop_back();
    if (popped != _runningScene)
        popped->cleanup();
    popped->release();
    Scene* transition = makeTransition(_scenes.back());
    if (!transition) {  // no transition after all: a plain pop
        _sendCleanupToScene = true;
        _nextScene = _scenes.back();
        return;
    }
    // The transition stands in for the scene below until it ends and puts it back.
    transition->retain();
    _scenes.back()->release();
    _scenes.back() = transition;
    _sendCleanupToScene = true;
    _nextScene = transition;
}

void Director::popToRootScene() {
    while (_scenes.size() > 1) {
        Scene* scene = _scenes.back();
        _scenes.pop_back();
        if (scene != _runningScene)
            scene->cleanup();  // never entered or already left
        scene->release();
    }
    if (!_scenes.empty() && _scenes.back() != _runningScene) {
        _sendCleanupToScene = true;
        _nextScene = _scenes.back();
    }
}

void Director::setNextScene() {
    Scene* next = _nextScene;
    _nextScene = nullptr;
    if (!next || next == _runningScene)
        return;
    bool runningIsTransition = dynamic_cast<TransitionScene*>(_runningScene) != nullptr;
    bool nextIsTransition = dynamic_cast<TransitionScene*>(next) != nullptr;

    Scene* previous = _runningScene;
    // A transition handles the outgoing scene's exit itself (TransitionScene::onEnter/onExit).
    if (!nextIsTransition && previous) {
        previous->onExitTransitionDidStart();
        previous->onExit();
        if (_sendCleanupToScene)
            previous->cleanup();
    }
    next->retain();
    _runningScene = next;
    // After a transition the incoming scene has entered already.
    if (!runningIsTransition) {
        next->onEnter();
        next->onEnterTransitionDidFinish();
    }
    if (previous)
        previous->release();
}

// ---- running ---------------------------------------------------------------------------

void Director::pause() {
    _paused = true;
}
void Director::resume() {
    _paused = false;
}

int Director::addFrameHook(std::function<void(float)> hook) {
    int id = _nextHookId++;
    _frameHooks.push_back({id, std::move(hook)});
    return id;
}

void Director::removeFrameHook(int id) {
    for (FrameHook& h : _frameHooks) {
        if (h.id == id)
            h.hook = nullptr;  // dropped after the loop that may be running it
    }
}

void Director::step(float dt) {
    _deltaTime = dt;
    _inputQueue.deliver(*_eventDispatcher);

    const size_t hookCount = _frameHooks.size();
    for (size_t i = 0; i < hookCount; ++i) {
        if (_frameHooks[i].hook) {
            auto hook = _frameHooks[i].hook;  // a copy: the hook may remove itself
            hook(dt);
        }
    }
    _frameHooks.erase(std::remove_if(_frameHooks.begin(), _frameHooks.end(),
                                     [](const FrameHook& h) { return !h.hook; }),
                      _frameHooks.end());

    if (!_paused)
        _scheduler->update(dt);
    if (_nextScene)
        setNextScene();
    drawFrame();
    ++_totalFrames;
    AutoreleasePool::getInstance().clear();
}

void Director::drawFrame() {
    if (!_renderer)
        return;
    int w = static_cast<int>(_frameSize.width), h = static_cast<int>(_frameSize.height);
    // The renderer's origin counts from the bottom left, as GL does.
    _renderer->setFrameOrigin(
        static_cast<int>(_frameOrigin.x),
        static_cast<int>(_surfaceSize.height - _frameSize.height - _frameOrigin.y));
    _renderer->beginFrame(w, h);
    if (_runningScene) {
        _runningScene->visit(_renderer, AffineTransform::scale(getScaleX(), getScaleY()));
    }
    _renderer->endFrame();
}

}  // namespace engine
