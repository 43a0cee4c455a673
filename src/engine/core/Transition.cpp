// Scene transitions.
#include "engine/core/Transition.h"

#include <cassert>

#include "engine/core/Action.h"
#include "engine/core/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// The fade's full-screen colour: one untextured quad in the node's displayed colour and
// opacity, drawn over whichever scene shows.
class FadeOverlay : public Node {
public:
    // Maps the node's local corners through the transform itself, so the quad follows the node's
    // position, scale and rotation. At opacity 0 nothing is submitted, which is the state in which
    // the fade starts.
    void draw(Renderer* renderer, const AffineTransform& transform) override {
        if (!renderer || getDisplayedOpacity() == 0)
            return;
        const Size& size = getContentSize();
        Quad quad;
        // The two arrays pair up by index: bl with (0, 0), br with (width, 0), tl with (0,
        // height), tr with (width, height). Reordering one alone would twist the quad.
        Vertex* corners[4] = {&quad.bl, &quad.br, &quad.tl, &quad.tr};
        const Vec2 points[4] = {
            {0, 0}, {size.width, 0}, {0, size.height}, {size.width, size.height}};
        for (int i = 0; i < 4; ++i) {
            Vec2 p = transform.apply(points[i]);
            corners[i]->x = p.x;
            corners[i]->y = p.y;
            setVertexColor(*corners[i], getDisplayedColor(), getDisplayedOpacity());
        }
        renderer->drawQuads(nullptr, BlendMode::Normal, &quad, 1);
    }
};

}  // namespace

TransitionScene* TransitionScene::create(float duration, Scene* scene) {
    TransitionScene* t = createAutoreleased<TransitionScene>();
    if (t && !t->initWithDuration(duration, scene))
        return nullptr;
    return t;
}

// Balances the two retains in initWithDuration(). When that fails on a null scene neither pointer
// has been set, hence the null checks.
TransitionScene::~TransitionScene() {
    if (_inScene)
        _inScene->release();
    if (_outScene)
        _outScene->release();
}

bool TransitionScene::initWithDuration(float duration, Scene* scene) {
    assert(scene && "a transition needs a scene to go to");
    if (!scene)
        return false;
    Director* director = Director::getInstance();
    // A negative or NaN duration becomes 0, since neither compares greater than 0.
    _duration = duration > 0.0f ? duration : 0.0f;
    _inScene = scene;
    _inScene->retain();
    _outScene = director->getRunningScene();
    if (!_outScene) {
        _outScene = Scene::create();  // the first scene: fade in from nothing
    }
    _outScene->retain();
    assert(_inScene != _outScene && "a transition to the scene that is already running");
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    // If the dispatcher was enabled, this also cancels touches in progress, so their listeners
    // hear of it before the outgoing scene's exit hook runs.
    Director::getInstance()->getEventDispatcher()->setEnabled(false);
    _outScene->onExitTransitionDidStart();
    _inScene->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    Director::getInstance()->getEventDispatcher()->setEnabled(true);
    // onEnter() did not exit the outgoing scene, so that it could keep showing; the check avoids a
    // second onExit() if it has stopped since.
    if (_outScene->isRunning())
        _outScene->onExit();
    _inScene->onEnterTransitionDidFinish();
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    if (_cleanupOutScene)
        _outScene->cleanup();
}

void TransitionScene::draw(Renderer* renderer, const AffineTransform& transform) {
    // Neither scene is added as a child of the transition, so the one to show has to be visited by
    // hand.
    Scene* shown = _showInScene ? _inScene : _outScene;
    shown->visit(renderer, transform);
}

void TransitionScene::finish() {
    _showInScene = true;
    Director* director = Director::getInstance();
    // The operation that started us (replace or push) decides whether the outgoing scene
    // is cleaned up; read it before our own replace changes it.
    _cleanupOutScene = director->isSendCleanupToScene();
    director->replaceScene(_inScene);
}

TransitionFade* TransitionFade::create(float duration, Scene* scene, const Color3B& color) {
    TransitionFade* t = createAutoreleased<TransitionFade>();
    if (t && !t->initWithDuration(duration, scene))
        return nullptr;
    t->_color = color;
    return t;
}

void TransitionFade::onEnter() {
    TransitionScene::onEnter();
    _overlay = createAutoreleased<FadeOverlay>();
    _overlay->setContentSize(getContentSize());
    _overlay->setColor(_color);
    _overlay->setOpacity(0);
    addChild(_overlay, 1);
    float half = _duration / 2.0f;
    // With a duration of 1.0 each half lasts 0.5 s: the scenes swap at 0.5 s, hidden behind the
    // full colour, and finish() runs at 1.0 s. The callbacks capture this without retaining it, so
    // the overlay's actions must not outlive the transition.
    _overlay->runAction(
        Sequence::create(FadeIn::create(half), CallFunc::create([this] { _showInScene = true; }),
                         FadeOut::create(half), CallFunc::create([this] { finish(); })));
}

}  // namespace engine
