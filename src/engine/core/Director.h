// Director: the one object that runs the engine — scenes, the frame step, the design
// resolution, and the scheduler, action manager, event dispatcher and input queue it owns.
//
// The frame step, step(dt), in this order:
//   1. queued input is delivered (InputQueue), so touches before a frame act in that frame;
//   2. frame hooks run (always, also while paused: the HTTP client is polled here);
//   3. unless paused, the scheduler advances (its first update is the action manager, then
//      node updates by priority, then timers);
//   4. a pending scene change (replace, push, pop, a transition's end) takes effect;
//   5. with a renderer set, the frame is drawn: beginFrame, the running scene visited with
//      the design-to-pixel transform, endFrame;
//   6. the autorelease pool is drained.
// A headless run calls step(1/60) in a loop; the windowed run calls it once per display
// frame with the same fixed dt.
//
// Design resolution: 720 × 1280 with the exact-fit policy: the design area is stretched to
// the window's pixels with independent x and y scales (setFrameSize from the window). A
// desktop window may instead keep the design's shape (setKeepsDesignAspect): the game is
// then drawn in the largest centred area of the design's aspect ratio, with bars around it,
// and the frame size is that area.
//
// Tests: Director::destroyInstance() in the fixture's TearDown ends the running scene and
// frees everything, so the next test starts from a fresh Director.
#pragma once

#include <functional>
#include <vector>

#include "engine/core/Types.h"
#include "engine/event/InputQueue.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class Renderer;
class Scene;
class Scheduler;

class Director {
public:
    // The one Director, created on first use.
    static Director* getInstance();
    // The Director if it exists, else null (for destructors, which must not create one).
    static Director* peekInstance();
    // Ends the running scene, frees every scene and subsystem, drains the pool.
    static void destroyInstance();

    // ---- resolution -----------------------------------------------------------------
    // The design size (default 720 × 1280); scenes are this big.
    void setDesignResolutionSize(float width, float height);
    // The window's drawing surface in pixels (default: the design size).
    void setFrameSize(float pixelWidth, float pixelHeight);
    // The pixels the game draws in: the whole surface, or with setKeepsDesignAspect the
    // centred area of the design's shape.
    const Size& getFrameSize() const { return _frameSize; }
    // Whether the game keeps the design's aspect ratio inside a surface of another shape
    // (default false: exact fit). Applies to the current and later frame sizes.
    void setKeepsDesignAspect(bool keep);
    // Where the drawing area starts in the surface, in pixels from its top left corner.
    const Vec2& getFrameOrigin() const { return _frameOrigin; }
    // The design size: what the game lays out against.
    const Size& getWinSize() const { return _designSize; }
    const Size& getVisibleSize() const { return _designSize; }
    // Exact fit shows the whole design area, so the visible origin is (0, 0).
    Vec2 getVisibleOrigin() const { return Vec2::ZERO; }
    // Pixels per design point horizontally and vertically.
    float getScaleX() const { return _frameSize.width / _designSize.width; }
    float getScaleY() const { return _frameSize.height / _designSize.height; }
    // Window pixels (y down, origin top left) → design points (y up).
    Vec2 convertWindowPixelsToDesign(const Vec2& pixels) const;
    // The fixed frame time the main loop should use (default 1/60 s).
    void setAnimationInterval(float seconds) { _animationInterval = seconds; }
    float getAnimationInterval() const { return _animationInterval; }

    // ---- scenes ---------------------------------------------------------------------
    // Starts the first scene at once (it enters before this returns). Called while a scene
    // runs, it logs a warning and replaces that scene at once (with cleanup).
    void runWithScene(Scene* scene);
    // Replaces the running scene at the end of the current step's updates.
    void replaceScene(Scene* scene);
    // Puts `scene` over the running one, which stays alive (without cleanup) underneath.
    void pushScene(Scene* scene);
    // Returns to the scene below; the popped scene is cleaned up.
    void popScene();
    // Returns to the scene below through a transition that `makeTransition(below)` builds,
    // for example [](Scene* s) { return TransitionFade::create(1.0f, s); }.
    void popScene(const std::function<Scene*(Scene* below)>& makeTransition);
    // Pops every scene but the bottom one.
    void popToRootScene();
    Scene* getRunningScene() const { return _runningScene; }
    // Number of scenes on the stack.
    size_t getSceneCount() const { return _scenes.size(); }
    // The stack, bottom first (the running scene is the last once a change is done).
    const std::vector<Scene*>& getScenes() const { return _scenes; }
    // Whether the current scene change cleans up the outgoing scene (replace, pop).
    bool isSendCleanupToScene() const { return _sendCleanupToScene; }

    // ---- running ----------------------------------------------------------------------
    // Stops scheduler and actions from advancing; frames still draw and input still flows.
    void pause();
    void resume();
    bool isPaused() const { return _paused; }
    // Runs one frame; see the file comment.
    void step(float dt);
    // Frames stepped since the Director was created.
    unsigned long getTotalFrames() const { return _totalFrames; }
    // The dt of the current (or last) step.
    float getDeltaTime() const { return _deltaTime; }
    // Asks the main loop to stop (the app exits after the current frame).
    void end() { _endRequested = true; }
    bool isEndRequested() const { return _endRequested; }

    // Adds work run every frame at step 2, even while paused; returns an id for removal.
    int addFrameHook(std::function<void(float)> hook);
    void removeFrameHook(int id);

    // The renderer to draw with (not owned; null draws nothing).
    void setRenderer(Renderer* renderer) { _renderer = renderer; }
    Renderer* getRenderer() const { return _renderer; }
    Scheduler* getScheduler() const { return _scheduler; }
    ActionManager* getActionManager() const { return _actionManager; }
    EventDispatcher* getEventDispatcher() const { return _eventDispatcher; }
    InputQueue* getInputQueue() { return &_inputQueue; }

private:
    Director();
    ~Director();
    Director(const Director&) = delete;
    Director& operator=(const Director&) = delete;

    void setNextScene();
    void drawFrame();

    Scheduler* _scheduler = nullptr;
    ActionManager* _actionManager = nullptr;
    EventDispatcher* _eventDispatcher = nullptr;
    InputQueue _inputQueue;
    Renderer* _renderer = nullptr;

    std::vector<Scene*> _scenes;     // the stack, retained
    Scene* _runningScene = nullptr;  // retained
    Scene* _nextScene = nullptr;     // on the stack (or the popped-to scene)
    bool _sendCleanupToScene = false;

    Size _designSize{720.0f, 1280.0f};
    Size _frameSize{720.0f, 1280.0f};
    Size _surfaceSize{720.0f, 1280.0f};  // the window's whole drawing surface
    Vec2 _frameOrigin;                   // of _frameSize inside it, from the top left
    bool _keepsDesignAspect = false;
    void fitFrame();
    float _animationInterval = 1.0f / 60.0f;
    float _deltaTime = 0.0f;
    unsigned long _totalFrames = 0;
    bool _paused = false;
    bool _endRequested = false;

    struct FrameHook {
        int id;
        std::function<void(float)> hook;
    };
    std::vector<FrameHook> _frameHooks;
    int _nextHookId = 1;

    static Director* _instance;
};

}  // namespace engine
