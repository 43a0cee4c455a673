// Node: the scene graph's element. Everything on screen is a tree of nodes under a Scene.
//
// Ownership: a parent retains its children and releases them when they are removed or when
// the parent is destroyed. Node::create() returns an autoreleased node, so a node that is
// not added anywhere (or retained) goes away at the end of the frame.
//
// Geometry: the node's own space has its origin at the bottom left of its content rectangle
// (0, 0, contentSize). The anchor point (normalised, default (0, 0) for a plain Node; sprites
// use (0.5, 0.5)) is the point of that rectangle placed at `position` in the parent and the
// pivot of scale and rotation. Rotation is in degrees, clockwise. All transforms are computed
// on demand from the properties, so hit tests work without a renderer.
//
// Life cycle: a node inside the running scene "is running". Entering calls onEnter (children
// first enter, then the node resumes its actions and schedules) and, once the scene's
// transition is over, onEnterTransitionDidFinish; leaving calls onExitTransitionDidStart and
// onExit (which pauses the node's actions and schedules). Actions and schedules started on a
// node that is not running wait, paused, until it enters. cleanup() (done by removeChild with
// cleanup = true) stops the node's actions, schedules and event listeners, recursively.
//
// Drawing: visit() skips invisible nodes, then visits children with a negative local z-order,
// draws the node, and visits the rest; ties in z-order keep their insertion order. Subclasses
// that draw override draw(), reading getDisplayedOpacity()/getDisplayedColor() to tint.
// Under a renderer that needs no geometry (Renderer::needsGeometry) the walk passes the
// parent's transform down unchanged and draw() only reports what it would submit.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/BatchRun.h"

namespace engine {

class Action;
class ActionManager;
class EventDispatcher;
class Renderer;
class Scheduler;
class Scene;

class Node : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // A new empty node, autoreleased.
    static Node* create();
    // Public for createAutoreleased<T>(); prefer the create() factories.
    Node();

    // Second construction step; subclasses chain to it. Returns false on failure.
    virtual bool init() { return true; }

    // ---- position, anchor, size, scale, rotation ----------------------------------------
    virtual void setPosition(const Vec2& position);
    void setPosition(float x, float y) { setPosition(Vec2(x, y)); }
    const Vec2& getPosition() const { return _position; }
    void setPositionX(float x) { setPosition(Vec2(x, _position.y)); }
    void setPositionY(float y) { setPosition(Vec2(_position.x, y)); }
    float getPositionX() const { return _position.x; }
    float getPositionY() const { return _position.y; }
    // Normalised anchor point (0..1 of the content size).
    virtual void setAnchorPoint(const Vec2& anchor);
    const Vec2& getAnchorPoint() const { return _anchorPoint; }
    // The anchor point in the node's own points.
    Vec2 getAnchorPointInPoints() const {
        return {_anchorPoint.x * _contentSize.width, _anchorPoint.y * _contentSize.height};
    }
    // When set, `position` places the bottom left corner instead of the anchor point (the
    // anchor stays the pivot of scale and rotation).
    void setIgnoreAnchorPointForPosition(bool ignore) {
        _ignoreAnchorPointForPosition = ignore;
        _transformDirty = true;
    }
    bool isIgnoreAnchorPointForPosition() const { return _ignoreAnchorPointForPosition; }
    virtual void setContentSize(const Size& size);
    const Size& getContentSize() const { return _contentSize; }
    // Sets both scale factors.
    virtual void setScale(float scale);
    void setScale(float scaleX, float scaleY);
    virtual void setScaleX(float scaleX);
    virtual void setScaleY(float scaleY);
    // The x scale; meaningful as "the" scale only when both are equal.
    float getScale() const { return _scaleX; }
    float getScaleX() const { return _scaleX; }
    float getScaleY() const { return _scaleY; }
    // Rotation in degrees, clockwise on screen.
    virtual void setRotation(float degrees);
    float getRotation() const { return _rotation; }

    // ---- opacity and colour (cascading: displayed = own × parent's displayed) -----------
    virtual void setOpacity(uint8_t opacity);
    uint8_t getOpacity() const { return _realOpacity; }
    // Opacity after multiplying in the ancestors' displayed opacities.
    uint8_t getDisplayedOpacity() const { return _displayedOpacity; }
    virtual void setColor(const Color3B& color);
    const Color3B& getColor() const { return _realColor; }
    // Colour after multiplying in the ancestors' displayed colours.
    const Color3B& getDisplayedColor() const { return _displayedColor; }
    // Whether this node passes its displayed opacity/colour on to its children (default on).
    void setCascadeOpacityEnabled(bool enabled);
    bool isCascadeOpacityEnabled() const { return _cascadeOpacityEnabled; }
    void setCascadeColorEnabled(bool enabled);
    bool isCascadeColorEnabled() const { return _cascadeColorEnabled; }
    // Recomputes the displayed opacity from the parent's and passes it down (internal).
    virtual void updateDisplayedOpacity(uint8_t parentOpacity);
    // Recomputes the displayed colour from the parent's and passes it down (internal).
    virtual void updateDisplayedColor(const Color3B& parentColor);

    // ---- visibility, ordering, identity -------------------------------------------------
    virtual void setVisible(bool visible) {
        if (visible == _visible)
            return;
        _visible = visible;
        markBatchesChanged();
    }
    bool isVisible() const { return _visible; }
    // Drawing order among siblings; ties keep the order in which they were added or last
    // reordered (setting the z-order it already has changes nothing).
    virtual void setLocalZOrder(int z);
    int getLocalZOrder() const { return _localZOrder; }
    // Order across the whole scene (higher is on top). The event dispatcher always honours
    // it; drawing does only through a renderer that queues draws and sorts them by it.
    void setGlobalZOrder(float z) { _globalZOrder = z; }
    float getGlobalZOrder() const { return _globalZOrder; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }
    void setName(const std::string& name) { _name = name; }
    const std::string& getName() const { return _name; }
    // An untyped pointer the node does not own.
    void setUserData(void* data) { _userData = data; }
    void* getUserData() const { return _userData; }
    // A Ref the node retains until replaced or destroyed.
    void setUserObject(Ref* object);
    Ref* getUserObject() const { return _userObject; }

    // ---- children -----------------------------------------------------------------------
    // Adds (and retains) `child`, keeping its z-order, tag and name.
    virtual void addChild(Node* child);
    // Adds `child` with local z-order `z`.
    virtual void addChild(Node* child, int z);
    // Adds `child` with z-order `z` and tag `tag`.
    virtual void addChild(Node* child, int z, int tag);
    // Adds `child` with z-order `z` and name `name`.
    virtual void addChild(Node* child, int z, const std::string& name);
    // Removes `child`; with `cleanup` its actions, schedules and listeners stop too.
    virtual void removeChild(Node* child, bool cleanup = true);
    // Removes the first child with this tag.
    void removeChildByTag(int tag, bool cleanup = true);
    // Removes the first child with this name.
    void removeChildByName(const std::string& name, bool cleanup = true);
    // Removes every child.
    virtual void removeAllChildren() { removeAllChildrenWithCleanup(true); }
    virtual void removeAllChildrenWithCleanup(bool cleanup);
    // Removes this node from its parent, with cleanup.
    void removeFromParent() { removeFromParentAndCleanup(true); }
    void removeFromParentAndCleanup(bool cleanup);
    // First direct child with this name, or null.
    Node* getChildByName(const std::string& name) const;
    // First direct child with this tag, or null.
    Node* getChildByTag(int tag) const;
    // First node with this name in the subtree (depth first, children in drawing order).
    Node* findDescendantByName(const std::string& name) const;
    // The same as getChildByName, cast to T (null when missing or of another type).
    template <class T>
    T* getChildByName(const std::string& name) const {
        return dynamic_cast<T*>(getChildByName(name));
    }
    // Children in drawing order (sorted by local z-order, stable).
    const std::vector<Node*>& getChildren() const { return _children; }
    size_t getChildrenCount() const { return _children.size(); }
    Node* getParent() const { return _parent; }
    // Sets the parent pointer only; addChild/removeChild call it (internal).
    virtual void setParent(Node* parent) { _parent = parent; }
    // The scene this node is under, or null.
    Scene* getScene() const;
    // True between onEnter and onExit.
    bool isRunning() const { return _running; }

    // ---- life cycle hooks (overrides must call the base) --------------------------------
    virtual void onEnter();
    virtual void onEnterTransitionDidFinish();
    virtual void onExitTransitionDidStart();
    virtual void onExit();
    // Stops actions, schedules and event listeners of this node and its subtree.
    virtual void cleanup();

    // ---- actions ------------------------------------------------------------------------
    // Starts `action` on this node (the action manager retains both); returns the action.
    Action* runAction(Action* action);
    void stopAction(Action* action);
    void stopAllActions();
    // Stops the first running action with this tag.
    void stopActionByTag(int tag);
    // Stops every running action with this tag.
    void stopAllActionsByTag(int tag);
    // The first running action with this tag, or null.
    Action* getActionByTag(int tag) const;
    // Number of actions running (or paused) on this node.
    size_t getNumberOfRunningActions() const;
    // The Director's subsystems this node uses.
    ActionManager* getActionManager() const;
    Scheduler* getScheduler() const;
    EventDispatcher* getEventDispatcher() const;

    // ---- schedules ----------------------------------------------------------------------
    // Called every frame after scheduleUpdate().
    virtual void update(float dt) { (void)dt; }
    // Calls update(dt) every frame at priority 0.
    void scheduleUpdate() { scheduleUpdateWithPriority(0); }
    // Calls update(dt) every frame; lower priorities run first.
    void scheduleUpdateWithPriority(int priority);
    void unscheduleUpdate();
    // Calls `callback` every `interval` seconds (0: every frame), repeat + 1 times (or
    // forever with kRepeatForever) after an initial `delay`; `key` names the schedule.
    void schedule(const std::function<void(float)>& callback, float interval, unsigned repeat,
                  float delay, const std::string& key);
    // Calls `callback` every `interval` seconds, forever.
    void schedule(const std::function<void(float)>& callback, float interval,
                  const std::string& key);
    // Calls `callback` every frame.
    void schedule(const std::function<void(float)>& callback, const std::string& key);
    // Calls `callback` once, `delay` seconds from now.
    void scheduleOnce(const std::function<void(float)>& callback, float delay,
                      const std::string& key);
    void unschedule(const std::string& key);
    // True while the schedule `key` of this node exists.
    bool isScheduled(const std::string& key) const;
    // Drops update() and every keyed schedule of this node.
    void unscheduleAllCallbacks();
    // Pauses this node's actions and schedules (not its children's).
    virtual void pause();
    // Resumes this node's actions and schedules.
    virtual void resume();

    // ---- transforms and space conversion ------------------------------------------------
    // Node space → parent space; kept until a property it depends on changes.
    const AffineTransform& getNodeToParentTransform() const;
    // The same as if the node's scale were `scaleX` × `scaleY` (its other properties as they are).
    AffineTransform nodeToParentTransformAtScale(float scaleX, float scaleY) const;
    AffineTransform getParentToNodeTransform() const { return getNodeToParentTransform().invert(); }
    // Node space → world (scene, i.e. design) space.
    AffineTransform getNodeToWorldTransform() const;
    AffineTransform getWorldToNodeTransform() const { return getNodeToWorldTransform().invert(); }
    Vec2 convertToWorldSpace(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpace(const Vec2& worldPoint) const;
    // As above, with node points measured from the anchor point.
    Vec2 convertToWorldSpaceAR(const Vec2& nodePoint) const;
    Vec2 convertToNodeSpaceAR(const Vec2& worldPoint) const;
    // The content rectangle in the parent's space (axis-aligned around any rotation).
    Rect getBoundingBox() const;
    // True when `worldPoint` falls inside the content rectangle (exact under rotation).
    bool hitTest(const Vec2& worldPoint) const;

    // ---- drawing ------------------------------------------------------------------------
    // Draws the subtree; `parentTransform` maps the parent's space to the target pixels.
    virtual void visit(Renderer* renderer, const AffineTransform& parentTransform);
    // Draws the node itself with `transform` (node space → pixels). Node draws nothing.
    virtual void draw(Renderer* renderer, const AffineTransform& transform);
    // What the subtree submits changed (a child, the visibility, a sprite's frame or blend,
    // a label's text): the counting renderer's kept run of it and of its ancestors goes.
    void markBatchesChanged();

protected:
    // Nodes die by release(), never by delete.
    ~Node() override;

    // Puts `child` at its place in _children by (z-order, arrival).
    void insertChild(Node* child, int z);
    // visit() for a renderer that only counts: from the kept run when nothing changed.
    void visitCounting(Renderer* renderer);
    // Shared removal path of removeChild/removeAllChildren.
    void detachChild(Node* child, bool cleanup);

    Vec2 _position;
    Vec2 _anchorPoint;
    Size _contentSize;
    float _scaleX = 1.0f;
    float _scaleY = 1.0f;
    float _rotation = 0.0f;
    bool _ignoreAnchorPointForPosition = false;
    // getNodeToParentTransform()'s last result; every geometry setter marks it stale.
    mutable bool _transformDirty = true;
    mutable AffineTransform _transform;

    uint8_t _realOpacity = 255;
    uint8_t _displayedOpacity = 255;
    Color3B _realColor;
    Color3B _displayedColor;
    bool _cascadeOpacityEnabled = true;
    bool _cascadeColorEnabled = true;

    bool _visible = true;
    int _localZOrder = 0;
    uint64_t _orderOfArrival = 0;
    float _globalZOrder = 0.0f;
    int _tag = kInvalidTag;
    std::string _name;
    void* _userData = nullptr;
    Ref* _userObject = nullptr;

    std::vector<Node*> _children;
    uint64_t _nextChildArrival = 0;
    // The counting renderer's kept run of this subtree (see NullRenderer): Stale until
    // recorded, Kept while valid, Walked when it cannot be kept.
    enum class RunState : uint8_t { Stale, Kept, Walked };
    RunState _runState = RunState::Stale;
    BatchRun _keptRun;
    Node* _parent = nullptr;
    bool _running = false;
    bool _transitionFinished = false;
};

}  // namespace engine
