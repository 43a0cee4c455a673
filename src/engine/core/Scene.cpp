// Scene and Layer.
#include "engine/core/Scene.h"

#include "engine/core/Director.h"

namespace engine {

// Builds screen-sized nodes in two steps: createAutoreleased() allocates, then calls init(), which
// sets size and anchor before handing over to Node::init(), whose result decides whether create()
// returns null.
Scene* Scene::create() {
    return createAutoreleased<Scene>();
}

bool Scene::init() {
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    return Node::init();
}

Layer* Layer::create() {
    return createAutoreleased<Layer>();
}

bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    setAnchorPoint(Vec2::ANCHOR_MIDDLE);
    setIgnoreAnchorPointForPosition(true);
    return Node::init();
}

}  // namespace engine
