// Scene transitions: a temporary scene that shows the outgoing scene turning into the
// incoming one, then makes the Director run the incoming scene.
//
//   director->replaceScene(TransitionFade::create(1.0f, LevelSelectScene::createScene()));
//   director->pushScene(TransitionFade::create(1.0f, GamePlayScene::createScene()));
//
// Hook order: outgoing onExitTransitionDidStart, incoming onEnter (the transition starts),
// ... the transition runs ..., outgoing onExit, incoming onEnterTransitionDidFinish (the
// transition ends and the incoming scene becomes the running scene). A replace cleans the
// outgoing scene up at the end; a push keeps it for a later pop. Touches and keys are
// dropped while a transition runs.
#pragma once

#include "engine/core/Scene.h"

namespace engine {

class TransitionScene : public Scene {
public:
    // A transition of `duration` seconds to `scene`, from the running scene.
    static TransitionScene* create(float duration, Scene* scene);
    Scene* getInScene() const { return _inScene; }
    Scene* getOutScene() const { return _outScene; }
    float getDuration() const { return _duration; }

    void onEnter() override;
    void onExit() override;
    void cleanup() override;
    // Draws the outgoing or the incoming scene (whichever shows now), under the children.
    void draw(Renderer* renderer, const AffineTransform& transform) override;

    TransitionScene() = default;

protected:
    ~TransitionScene() override;
    bool initWithDuration(float duration, Scene* scene);
    // Ends the transition: the Director switches to the incoming scene this frame.
    void finish();

    Scene* _inScene = nullptr;   // retained
    Scene* _outScene = nullptr;  // retained
    float _duration = 0.0f;
    bool _showInScene = false;
    bool _cleanupOutScene = false;
};

// Fades the outgoing scene to a colour, then the colour away over the incoming scene.
class TransitionFade : public TransitionScene {
public:
    static TransitionFade* create(float duration, Scene* scene,
                                  const Color3B& color = Color3B::BLACK);
    void onEnter() override;
    // The full-screen colour quad whose opacity the fade animates (a child, drawn on top).
    Node* getOverlay() const { return _overlay; }

protected:
    Color3B _color;
    Node* _overlay = nullptr;  // a child
};

}  // namespace engine
