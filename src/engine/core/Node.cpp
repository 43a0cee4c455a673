// Node: properties, children, life cycle, and the bridges to the scheduler, the action
// manager and the event dispatcher (all reached through the Director).
#include "engine/core/Node.h"

#include <algorithm>
#include <cassert>

#include "engine/core/Action.h"
#include "engine/core/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scene.h"
#include "engine/core/Scheduler.h"
#include "engine/event/EventDispatcher.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/Renderer.h"

namespace engine {

namespace {

// The update schedule of a node is keyed by its pointer; keyed schedules use the key.
Scheduler* scheduler() {
    // getInstance() creates the Director on first use, so these two helpers suit calls made while
    // the engine runs. Code that can run during teardown (the destructor, cleanup(),
    // stopAllActions()) goes through peekInstance() instead.
    return Director::getInstance()->getScheduler();
}
ActionManager* actionManager() {
    return Director::getInstance()->getActionManager();
}

}  // namespace

Node* Node::create() {
    // The autorelease pool holds the first reference. Unless something retains the node, for
    // example addChild(), it is gone once the pool drains at the end of the frame.
    return createAutoreleased<Node>();
}

Node::Node() = default;

Node::~Node() {
    // A node dies when its last owner lets go; whatever still points at it must forget it.
    if (Director* director = Director::peekInstance()) {
        // While ~Director runs, peekInstance() still returns the Director, but it nulls its
        // subsystem pointers one by one before deleting them. These checks let a node that dies in
        // that phase skip what is gone. The action manager needs no call here: it retains nodes
        // that have actions, so a dying node has none.
        if (Scheduler* s = director->getScheduler())
            s->unscheduleAllForTarget(this);
        if (EventDispatcher* d = director->getEventDispatcher()) {
            d->removeEventListenersForTarget(this, false);
        }
    }
    for (Node* child : _children) {
        // A child may have other owners and outlive this node, so its parent pointer is cleared
        // before the reference goes. No exit hooks run from here.
        child->_parent = nullptr;
        child->release();
    }
    if (_userObject)
        _userObject->release();
}

// ---- properties ------------------------------------------------------------------------

void Node::setPosition(const Vec2& position) {
    _position = position;
    _transformDirty = true;
}
void Node::setAnchorPoint(const Vec2& anchor) {
    _anchorPoint = anchor;
    _transformDirty = true;
}
void Node::setContentSize(const Size& size) {
    _contentSize = size;
    _transformDirty = true;
}
void Node::setScale(float scale) {
    _scaleX = _scaleY = scale;
    _transformDirty = true;
}
void Node::setScale(float scaleX, float scaleY) {
    setScaleX(scaleX);
    setScaleY(scaleY);
}
void Node::setScaleX(float scaleX) {
    _scaleX = scaleX;
    _transformDirty = true;
}
void Node::setScaleY(float scaleY) {
    _scaleY = scaleY;
    _transformDirty = true;
}
void Node::setRotation(float degrees) {
    _rotation = degrees;
    _transformDirty = true;
}

void Node::setOpacity(uint8_t opacity) {
    _realOpacity = opacity;
    // 255 is the neutral factor. It applies to a node without a parent and to one whose parent
    // does not cascade; otherwise the parent's displayed opacity, which already includes its own
    // ancestors, is used.
    uint8_t parentOpacity = 255;
    if (_parent && _parent->_cascadeOpacityEnabled)
        parentOpacity = _parent->_displayedOpacity;
    updateDisplayedOpacity(parentOpacity);
}

void Node::updateDisplayedOpacity(uint8_t parentOpacity) {
    // The product is computed as int, so 255 * 255 does not overflow, and the division rounds
    // down: a real opacity of 200 under a parent at 128 gives 25600 / 255 = 100. The real value
    // stays untouched, so it comes back when the parent returns to 255.
    _displayedOpacity = static_cast<uint8_t>(_realOpacity * parentOpacity / 255);
    uint8_t passed = _cascadeOpacityEnabled ? _displayedOpacity : 255;
    for (Node* child : _children)
        child->updateDisplayedOpacity(passed);
}

void Node::setColor(const Color3B& color) {
    _realColor = color;
    Color3B parentColor = Color3B::WHITE;
    if (_parent && _parent->_cascadeColorEnabled)
        parentColor = _parent->_displayedColor;
    updateDisplayedColor(parentColor);
}

void Node::updateDisplayedColor(const Color3B& parentColor) {
    // Each channel is scaled like the opacity: red 200 under a parent red of 100 shows as 20000 /
    // 255 = 78. White leaves a colour unchanged, which is why it stands for "no parent tint".
    _displayedColor = Color3B(static_cast<uint8_t>(_realColor.r * parentColor.r / 255),
                              static_cast<uint8_t>(_realColor.g * parentColor.g / 255),
                              static_cast<uint8_t>(_realColor.b * parentColor.b / 255));
    Color3B passed = _cascadeColorEnabled ? _displayedColor : Color3B::WHITE;
    for (Node* child : _children)
        child->updateDisplayedColor(passed);
}

void Node::setCascadeOpacityEnabled(bool enabled) {
    _cascadeOpacityEnabled = enabled;
    // The node's own displayed opacity does not depend on this flag, so just the children are
    // recomputed. Switching it off hands them 255, which brings them back to their own real
    // opacity.
    uint8_t passed = enabled ? _displayedOpacity : 255;
    for (Node* child : _children)
        child->updateDisplayedOpacity(passed);
}

void Node::setCascadeColorEnabled(bool enabled) {
    _cascadeColorEnabled = enabled;
    Color3B passed = enabled ? _displayedColor : Color3B::WHITE;
    for (Node* child : _children)
        child->updateDisplayedColor(passed);
}

void Node::setLocalZOrder(int z) {
    if (z == _localZOrder)
        return;  // keeps its place among equal siblings
    if (!_parent) {
        // Without a parent there is no list to reorder; the value is kept and used by
        // addChild(child) later.
        _localZOrder = z;
        return;
    }
    // Reordering moves the node behind the siblings that already have this z-order.
    Node* parent = _parent;
    auto it = std::find(parent->_children.begin(), parent->_children.end(), this);
    assert(it != parent->_children.end() && "a node is missing from its parent's children");
    // The parent's reference carries over from the erase to the insert, so there is no retain or
    // release, and no enter or exit hook runs. With siblings A(0), B(0), C(1), setting A to 1
    // gives B, C, A.
    parent->_children.erase(it);
    parent->insertChild(this, z);
}

void Node::setUserObject(Ref* object) {
    // Retaining the new object before releasing the old one keeps it alive when the same object is
    // set again.
    if (object)
        object->retain();
    if (_userObject)
        _userObject->release();
    _userObject = object;
}

// ---- children --------------------------------------------------------------------------

void Node::insertChild(Node* child, int z) {
    // Keeps _children sorted by z-order, which the search below and the drawing loops in visit()
    // depend on. With z-orders -1, 0, 0, 2 a new child at 0 lands at index 3, just before the 2.
    // Retaining the child and setting its parent are left to the caller.
    child->_localZOrder = z;
    child->_orderOfArrival = _nextChildArrival++;
    // Arrival only grows, so the new child goes after every sibling with z-order <= z.
    auto pos = std::upper_bound(_children.begin(), _children.end(), z,
                                [](int value, const Node* n) { return value < n->_localZOrder; });
    _children.insert(pos, child);
    markBatchesChanged();
}

void Node::addChild(Node* child) {
    // A null child is passed on with z-order 0, so that the overload below deals with it in one
    // place.
    addChild(child, child ? child->_localZOrder : 0);
}

void Node::addChild(Node* child, int z) {
    assert(child && "addChild(null)");
    assert(child->_parent == nullptr && "the child already has a parent");
    assert(child != this && "a node cannot be its own child");
    // With asserts compiled out, a null child or one that already has a parent is ignored, and no
    // reference is taken.
    if (!child || child->_parent)
        return;
    child->retain();
    insertChild(child, z);
    child->setParent(this);
    // The inherited opacity and colour are settled before onEnter(), so the child's hook sees its
    // parent and its final displayed values.
    child->updateDisplayedOpacity(_cascadeOpacityEnabled ? _displayedOpacity : 255);
    child->updateDisplayedColor(_cascadeColorEnabled ? _displayedColor : Color3B::WHITE);
    if (_running) {
        child->onEnter();
        // While a scene transition is still going on, the child gets onEnter() alone; the second
        // hook reaches it later, when this node's onEnterTransitionDidFinish() walks its children.
        if (_transitionFinished)
            child->onEnterTransitionDidFinish();
    }
}

void Node::addChild(Node* child, int z, int tag) {
    if (child)
        child->_tag = tag;
    addChild(child, z);
}

void Node::addChild(Node* child, int z, const std::string& name) {
    if (child)
        child->_name = name;
    addChild(child, z);
}

void Node::detachChild(Node* child, bool cleanup) {
    // Hooks first (they may still look at the parent), then unlink and release.
    if (_running && child->_running) {  // not when the child's own onExit removes it
        // The child's onExit() pauses its actions and schedules. When cleanup is false they stay
        // registered in that state, and onEnter() resumes them if the child is added again.
        child->onExitTransitionDidStart();
        child->onExit();
    }
    if (cleanup)
        child->cleanup();
    auto it = std::find(_children.begin(), _children.end(), child);
    if (it == _children.end())
        return;  // a hook already removed it
    _children.erase(it);
    markBatchesChanged();
    child->setParent(nullptr);
    // This gives up the reference taken in addChild(). The caller has to hold one of its own, or
    // the child could be destroyed by its hooks while this method still uses it.
    child->release();
}

void Node::removeChild(Node* child, bool cleanup) {
    if (!child || child->_parent != this)
        return;
    child->retain();  // keep it alive through its own hooks
    detachChild(child, cleanup);
    child->release();
}

void Node::removeChildByTag(int tag, bool cleanup) {
    if (Node* child = getChildByTag(tag))
        removeChild(child, cleanup);
}

void Node::removeChildByName(const std::string& name, bool cleanup) {
    if (Node* child = getChildByName(name))
        removeChild(child, cleanup);
}

void Node::removeAllChildrenWithCleanup(bool cleanup) {
    // Hooks may add or remove children; work on a retained copy.
    std::vector<Node*> children = _children;
    for (Node* child : children)
        child->retain();
    for (Node* child : children) {
        // A hook of an earlier child may have removed this one or moved it to another parent, in
        // which case it is left alone. Children that hooks add meanwhile are not in the copy and
        // stay.
        if (child->_parent == this)
            detachChild(child, cleanup);
    }
    for (Node* child : children)
        child->release();
}

void Node::removeFromParentAndCleanup(bool cleanup) {
    // If the parent held the last reference, this node is destroyed inside the call, so callers
    // must not touch it afterwards unless they retained it.
    if (_parent)
        _parent->removeChild(this, cleanup);
}

Node* Node::getChildByName(const std::string& name) const {
    // Looks at direct children in drawing order, so among equal names the one with the lowest
    // z-order, then the earliest arrival, wins.
    for (Node* child : _children) {
        if (child->_name == name)
            return child;
    }
    return nullptr;
}

Node* Node::getChildByTag(int tag) const {
    for (Node* child : _children) {
        if (child->_tag == tag)
            return child;
    }
    return nullptr;
}

Node* Node::findDescendantByName(const std::string& name) const {
    // Searches depth first: a child is tested, then its whole subtree, before the next sibling. A
    // deep match under the first child therefore wins over a direct second child. The node itself
    // is not tested.
    for (Node* child : _children) {
        if (child->_name == name)
            return child;
        if (Node* found = child->findDescendantByName(name))
            return found;
    }
    return nullptr;
}

Scene* Node::getScene() const {
    // Climbs to the topmost ancestor, which may be this node itself. The result is null when that
    // root is not a Scene, as in a detached subtree.
    const Node* n = this;
    while (n->_parent)
        n = n->_parent;
    return dynamic_cast<Scene*>(const_cast<Node*>(n));
}

// ---- life cycle ------------------------------------------------------------------------

void Node::onEnter() {
    // Cleared until onEnterTransitionDidFinish(), so that addChild() does not send the second hook
    // to new children too early.
    _transitionFinished = false;
    std::vector<Node*> children = _children;  // a child's onEnter may add siblings
    for (Node* child : children) {
        if (child->_parent == this && !child->_running)
            child->onEnter();
    }
    // Actions and schedules started before the node entered were registered as paused, because
    // _running was false; this sets them going. It also undoes a pause() made by hand before
    // entering.
    resume();
    _running = true;
}

void Node::onEnterTransitionDidFinish() {
    // Set before the walk: a child added by one of these hooks is missing from the copy, but
    // addChild() sees the flag and calls its hook at once.
    _transitionFinished = true;
    std::vector<Node*> children = _children;
    for (Node* child : children) {
        if (child->_parent == this)
            child->onEnterTransitionDidFinish();
    }
}

void Node::onExitTransitionDidStart() {
    std::vector<Node*> children = _children;
    for (Node* child : children) {
        if (child->_parent == this)
            child->onExitTransitionDidStart();
    }
}

void Node::onExit() {
    pause();
    // Cleared before the children exit, so a child added by one of their hooks is not entered, and
    // actions started on this node from now on begin paused.
    _running = false;
    std::vector<Node*> children = _children;
    for (Node* child : children) {
        if (child->_parent == this && child->_running)
            child->onExit();
    }
}

void Node::cleanup() {
    // Drops actions, schedules and event listeners for this node and its whole subtree, whether or
    // not the nodes are running. The tree itself stays linked.
    stopAllActions();
    unscheduleAllCallbacks();
    if (Director* director = Director::peekInstance()) {
        if (EventDispatcher* d = director->getEventDispatcher()) {
            d->removeEventListenersForTarget(this, false);
        }
    }
    std::vector<Node*> children = _children;
    for (Node* child : children)
        child->cleanup();
}

// ---- actions ---------------------------------------------------------------------------

Action* Node::runAction(Action* action) {
    assert(action && "runAction(null)");
    if (!action)
        return nullptr;
    // An action started on a node that is not running waits until onEnter() resumes the node. The
    // paused argument counts only for a target's first action; later ones follow the target's
    // current state.
    actionManager()->addAction(action, this, !_running);
    return action;
}

void Node::stopAction(Action* action) {
    actionManager()->removeAction(action);
}
void Node::stopAllActions() {
    if (Director* director = Director::peekInstance()) {
        if (ActionManager* a = director->getActionManager())
            a->removeAllActionsFromTarget(this);
    }
}
void Node::stopActionByTag(int tag) {
    actionManager()->removeActionByTag(tag, this);
}
void Node::stopAllActionsByTag(int tag) {
    actionManager()->removeAllActionsByTag(tag, this);
}
Action* Node::getActionByTag(int tag) const {
    return actionManager()->getActionByTag(tag, this);
}
size_t Node::getNumberOfRunningActions() const {
    return actionManager()->getNumberOfRunningActionsInTarget(this);
}

ActionManager* Node::getActionManager() const {
    return actionManager();
}
Scheduler* Node::getScheduler() const {
    return scheduler();
}
EventDispatcher* Node::getEventDispatcher() const {
    return Director::getInstance()->getEventDispatcher();
}

// ---- schedules -------------------------------------------------------------------------

void Node::scheduleUpdateWithPriority(int priority) {
    // The callback captures a plain pointer and does not keep the node alive, so the destructor's
    // unscheduleAllForTarget() is what stops it from being called on a dead node.
    scheduler()->scheduleUpdate(this, priority, !_running, [this](float dt) { update(dt); });
}

void Node::unscheduleUpdate() {
    scheduler()->unscheduleUpdate(this);
}

void Node::schedule(const std::function<void(float)>& callback, float interval, unsigned repeat,
                    float delay, const std::string& key) {
    // The other schedule() overloads and scheduleOnce() end up here. Like actions, a timer starts
    // paused when the node is not running.
    scheduler()->schedule(callback, this, interval, repeat, delay, !_running, key);
}

void Node::schedule(const std::function<void(float)>& callback, float interval,
                    const std::string& key) {
    schedule(callback, interval, kRepeatForever, 0.0f, key);
}

void Node::schedule(const std::function<void(float)>& callback, const std::string& key) {
    schedule(callback, 0.0f, kRepeatForever, 0.0f, key);
}

void Node::scheduleOnce(const std::function<void(float)>& callback, float delay,
                        const std::string& key) {
    schedule(callback, 0.0f, 0, delay, key);
}

void Node::unschedule(const std::string& key) {
    scheduler()->unschedule(key, this);
}

bool Node::isScheduled(const std::string& key) const {
    return scheduler()->isScheduled(key, const_cast<Node*>(this));
}

void Node::unscheduleAllCallbacks() {
    if (Director* director = Director::peekInstance()) {
        if (Scheduler* s = director->getScheduler())
            s->unscheduleAllForTarget(this);
    }
}

void Node::pause() {
    // Affects this node alone. onExit() reaches the children by calling their own onExit(), not
    // through this method.
    scheduler()->pauseTarget(this);
    actionManager()->pauseTarget(this);
}

void Node::resume() {
    scheduler()->resumeTarget(this);
    actionManager()->resumeTarget(this);
}

// ---- transforms ------------------------------------------------------------------------

const AffineTransform& Node::getNodeToParentTransform() const {
    // The matrix is cached. A change to position, anchor, size, scale or rotation must set
    // _transformDirty, or callers keep getting the old matrix.
    if (!_transformDirty)
        return _transform;
    _transform = nodeToParentTransformAtScale(_scaleX, _scaleY);
    _transformDirty = false;
    return _transform;
}

AffineTransform Node::nodeToParentTransformAtScale(float scaleX, float scaleY) const {
    // parent ← translate(position) · rotate · scale · translate(−anchor), with the anchor
    // added back to the position when it is ignored for positioning.
    Vec2 anchor = getAnchorPointInPoints();
    float x = _position.x, y = _position.y;
    if (_ignoreAnchorPointForPosition) {
        // The anchor offset is added unscaled, so the node still scales and turns about its
        // anchor. At scale 1 without rotation, the position is then where the content's (0, 0)
        // corner lies.
        x += anchor.x;
        y += anchor.y;
    }
    float ca = 1.0f, sa = 0.0f;
    // An unrotated node skips the trigonometry and keeps exact factors of 1 and 0.
    if (_rotation != 0.0f) {
        float r = _rotation * 3.14159265358979323846f / 180.0f;
        ca = std::cos(r);
        sa = std::sin(r);
    }
    // The signs make positive degrees turn clockwise with y up: at 90 degrees and scale 1, a = 0
    // and b = -1, so the point (1, 0) goes to (0, -1).
    float a = ca * scaleX, b = -sa * scaleX, c = sa * scaleY, d = ca * scaleY;
    // The translation is chosen so that the anchor lands on the position. With position (200,
    // 100), anchor (50, 25) in points, scale 2 and no rotation it is (100, 50), and the anchor
    // maps to 2 * 50 + 100 = 200 and 2 * 25 + 50 = 100.
    return {a, b, c, d, x - (a * anchor.x + c * anchor.y), y - (b * anchor.x + d * anchor.y)};
}

AffineTransform Node::getNodeToWorldTransform() const {
    // Goes from the inside out: this node's transform first, then each ancestor's. The result is
    // in design points, since the design-to-pixel scale enters only through the transform
    // Director::drawFrame() passes to visit().
    AffineTransform t = getNodeToParentTransform();
    for (const Node* p = _parent; p; p = p->_parent) {
        t = t.concat(p->getNodeToParentTransform());
    }
    return t;
}

Vec2 Node::convertToWorldSpace(const Vec2& nodePoint) const {
    return getNodeToWorldTransform().apply(nodePoint);
}

Vec2 Node::convertToNodeSpace(const Vec2& worldPoint) const {
    return getWorldToNodeTransform().apply(worldPoint);
}

Vec2 Node::convertToWorldSpaceAR(const Vec2& nodePoint) const {
    // Takes a point measured from the anchor rather than from the content's corner, so (0, 0)
    // gives the world position of the anchor.
    return convertToWorldSpace(nodePoint + getAnchorPointInPoints());
}

Vec2 Node::convertToNodeSpaceAR(const Vec2& worldPoint) const {
    return convertToNodeSpace(worldPoint) - getAnchorPointInPoints();
}

Rect Node::getBoundingBox() const {
    // The box is in the parent's coordinates and covers this node's content size, not its
    // children.
    return getNodeToParentTransform().applyToRect(Rect(Vec2::ZERO, _contentSize));
}

bool Node::hitTest(const Vec2& worldPoint) const {
    // Testing in the node's own space takes rotation and scale into account. Visibility and
    // children play no part.
    return Rect(Vec2::ZERO, _contentSize).containsPoint(convertToNodeSpace(worldPoint));
}

// ---- drawing ---------------------------------------------------------------------------

void Node::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    // A hidden node hides its whole subtree.
    if (!_visible)
        return;
    if (renderer && !renderer->needsGeometry()) {
        visitCounting(renderer);
        return;
    }
    AffineTransform transform = getNodeToParentTransform().concat(parentTransform);
    // Children stay sorted, so the negative ones come first. Retain the node: a draw
    // override must not be able to delete the subtree we walk.
    retain();
    size_t i = 0;
    // The size is read again on each pass because a draw may change the list. The index carries on
    // after draw(): with z-orders -2, -1, 0, 3 the first two are drawn behind this node and the
    // others over it.
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i) {
        _children[i]->visit(renderer, transform);
    }
    draw(renderer, transform);
    for (; i < _children.size(); ++i)
        _children[i]->visit(renderer, transform);
    // This may destroy the node, so no member may be used after it.
    release();
}

void Node::draw(Renderer* renderer, const AffineTransform& transform) {
    (void)transform;
    if (renderer && !renderer->needsGeometry())
        renderer->counter()->noteTreeDraw();
}

// A renderer that only counts batches reads no positions, so no transform is computed; and
// a subtree that did not change submits what it submitted last time. A subtree is kept
// only when everything in it drew through Node's, Sprite's or Label's draw (which submit
// what the tree and their properties say) and pushed no clip; anything else (widgets,
// particles, colour layers, a game class's own draw) is walked every frame.
void Node::visitCounting(Renderer* renderer) {
    NullRenderer* counter = renderer->counter();
    assert(counter && "a renderer that needs no geometry has a counter");
    // In the Kept state neither draw() nor the children's visit() is called, so a change that
    // alters what the subtree submits must go through markBatchesChanged() to show up.
    if (_runState == RunState::Kept) {
        counter->submitRun(_keptRun);
        return;
    }
    const bool record = _runState == RunState::Stale;
    NullRenderer::RunStart start{};
    if (record)
        start = counter->beginRun();
    retain();  // a draw override must not be able to delete the subtree we walk
    size_t i = 0;
    for (; i < _children.size() && _children[i]->_localZOrder < 0; ++i)
        _children[i]->visit(renderer, AffineTransform::IDENTITY);
    // The pair brackets this node's draw() alone; children do their own check in their own visit.
    counter->expectTreeDraw();
    draw(renderer, AffineTransform::IDENTITY);
    counter->checkTreeDraw();
    for (; i < _children.size(); ++i)
        _children[i]->visit(renderer, AffineTransform::IDENTITY);
    if (record) {
        BatchRun run = counter->endRun(start);
        _keptRun = run;
        // Both outcomes last until markBatchesChanged() sets the node back to Stale: Kept replays
        // the run, while Walked visits the subtree on each frame without trying to record it
        // again.
        _runState = run.cacheable ? RunState::Kept : RunState::Walked;
    } else {
        counter->markUncacheable();  // walked: whatever records around it cannot keep it
    }
    release();
}

void Node::markBatchesChanged() {
    // All the way up: a stale node that was not drawn (hidden, or under a hidden node) may
    // sit below ancestors whose runs were kept without it.
    for (Node* n = this; n; n = n->_parent)
        n->_runState = RunState::Stale;
}

}  // namespace engine
