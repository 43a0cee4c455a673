// Action: something a node does over time (move, fade, wait, call back...), and the
// instant actions that happen in a single step.
//
// A node runs an action with node->runAction(action); the ActionManager retains the action
// and the node while it runs and steps it once a frame. Life of an action:
//   startWithTarget(node) → step(dt) every frame → update(t) with t in 0..1 → isDone()
//   → stop(). A finished interval action always ends with update(1), so it leaves the exact
// end value; zero-duration actions finish on their first step. An action object runs on one
// node at a time; clone() makes a fresh copy for another node.
//
// Instant actions (Show, Hide, ToggleVisibility, Place, CallFunc, CallFuncN, RemoveSelf)
// do their work in update(1) and are done after one step. Interval actions live in
// ActionInterval.h, easing wrappers in ActionEase.h.
#pragma once

#include <functional>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"

namespace engine {

class Node;

class Action : public Ref {
public:
    static constexpr int kInvalidTag = -1;

    // Second construction step for createAutoreleased<T>(); actions have nothing to check.
    bool init() { return true; }
    // A fresh, not running copy (autoreleased).
    virtual Action* clone() const = 0;
    // Binds the action to `target` and resets its progress.
    virtual void startWithTarget(Node* target);
    // Unbinds the action; called when it finishes or is removed.
    virtual void stop();
    // Advances by `dt` seconds.
    virtual void step(float dt) = 0;
    // Applies the state at normalised time `t` (0 = start, 1 = end; easings may overshoot).
    virtual void update(float t) { (void)t; }
    // True when the action has nothing left to do.
    virtual bool isDone() const { return true; }

    // The node the action currently runs on, or null when it is not running.
    Node* getTarget() const { return _target; }
    // The node the action was last started on (kept after stop()).
    Node* getOriginalTarget() const { return _originalTarget; }
    void setTag(int tag) { _tag = tag; }
    int getTag() const { return _tag; }

protected:
    Action() = default;

    Node* _target = nullptr;
    Node* _originalTarget = nullptr;
    int _tag = kInvalidTag;
};

// An action with a known duration; the only kind that can go into Sequence, Spawn, Repeat.
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return _duration; }
    void setDuration(float duration) { _duration = duration; }
    FiniteTimeAction* clone() const override = 0;

protected:
    float _duration = 0.0f;
};

// Base of the instant actions: one step, one update(1), done.
class ActionInstant : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override { return _done; }

protected:
    bool _done = false;
};

// Makes the target visible.
class Show : public ActionInstant {
public:
    static Show* create();
    Show* clone() const override { return create(); }
    void update(float t) override;
};

// Makes the target invisible.
class Hide : public ActionInstant {
public:
    static Hide* create();
    Hide* clone() const override { return create(); }
    void update(float t) override;
};

// Flips the target's visibility.
class ToggleVisibility : public ActionInstant {
public:
    static ToggleVisibility* create();
    ToggleVisibility* clone() const override { return create(); }
    void update(float t) override;
};

// Puts the target at a position.
class Place : public ActionInstant {
public:
    static Place* create(const Vec2& position);
    Place* clone() const override { return create(_position); }
    void update(float t) override;

private:
    Vec2 _position;
};

// Calls a function once.
class CallFunc : public ActionInstant {
public:
    static CallFunc* create(const std::function<void()>& function);
    CallFunc* clone() const override { return create(_function); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    std::function<void()> _function;
    bool _called = false;
};

// Calls a function once with the target node.
class CallFuncN : public ActionInstant {
public:
    static CallFuncN* create(const std::function<void(Node*)>& function);
    CallFuncN* clone() const override { return create(_function); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    std::function<void(Node*)> _function;
    bool _called = false;
};

// Removes the target from its parent (with cleanup by default, which stops this very
// action and every other action of the target).
class RemoveSelf : public ActionInstant {
public:
    static RemoveSelf* create(bool cleanup = true);
    RemoveSelf* clone() const override { return create(_cleanup); }
    void update(float t) override;

private:
    bool _cleanup = true;
};

}  // namespace engine
