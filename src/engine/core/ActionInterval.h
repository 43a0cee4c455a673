// Interval actions: actions that take time. Tweens of node properties (move, scale,
// rotate, fade, tint), DelayTime, ActionFloat (a number tweened into a callback), and the
// composites Sequence, Spawn, Repeat and RepeatForever.
//
// Time semantics: step(dt) adds dt to the elapsed time and calls update(elapsed / duration),
// clamped to 0..1; the step that reaches the duration calls update(1) exactly. Composites
// advance through every sub-action whose time has passed within one step, in order, so a
// long frame never skips a CallFunc and never runs one twice. Each composite also stops
// early, without touching the target again, when a sub-action's callback stops it (for
// example a RemoveSelf, or a CallFunc that stops the node's actions).
//
//   node->runAction(Sequence::create(DelayTime::create(0.3f), FadeOut::create(0.5f),
//                                    RemoveSelf::create()));
#pragma once

#include <functional>
#include <initializer_list>
#include <type_traits>
#include <vector>

#include "engine/core/Action.h"

namespace engine {

class ActionInterval : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    void step(float dt) override;
    bool isDone() const override;
    // Seconds since the start.
    double getElapsed() const { return _elapsed; }
    ActionInterval* clone() const override = 0;

protected:
    double _elapsed = 0.0;
};

// Waits.
class DelayTime : public ActionInterval {
public:
    static DelayTime* create(float duration);
    DelayTime* clone() const override { return create(_duration); }
    // The same wait (for symmetry with the other reversible actions).
    DelayTime* reverse() const { return create(_duration); }
};

// Moves by an offset; concurrent moves of the same node add up.
class MoveBy : public ActionInterval {
public:
    static MoveBy* create(float duration, const Vec2& delta);
    MoveBy* clone() const override { return create(_duration, _delta); }
    // The move back: the same time, the opposite offset.
    MoveBy* reverse() const { return create(_duration, -_delta); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    Vec2 _delta;
    Vec2 _start;
    Vec2 _previous;
};

// Moves to a position, ending exactly there.
class MoveTo : public ActionInterval {
public:
    static MoveTo* create(float duration, const Vec2& position);
    MoveTo* clone() const override { return create(_duration, _end); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Vec2 _end;
    Vec2 _start;
};

// Scales to absolute factors.
class ScaleTo : public ActionInterval {
public:
    static ScaleTo* create(float duration, float scale) { return create(duration, scale, scale); }
    static ScaleTo* create(float duration, float scaleX, float scaleY);
    ScaleTo* clone() const override { return create(_duration, _endX, _endY); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    float _endX = 1, _endY = 1;
    float _startX = 1, _startY = 1;
};

// Multiplies the scale by factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float by) { return create(duration, by, by); }
    static ScaleBy* create(float duration, float byX, float byY);
    ScaleBy* clone() const override { return create(_duration, _byX, _byY); }
    // The scale back: the inverse factors.
    ScaleBy* reverse() const { return create(_duration, 1.0f / _byX, 1.0f / _byY); }
    void startWithTarget(Node* target) override;

private:
    float _byX = 1, _byY = 1;
};

// Rotates by an angle (degrees, clockwise).
class RotateBy : public ActionInterval {
public:
    static RotateBy* create(float duration, float degrees);
    RotateBy* clone() const override { return create(_duration, _delta); }
    // The turn back.
    RotateBy* reverse() const { return create(_duration, -_delta); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _delta = 0, _start = 0;
};

// Rotates to an angle the short way round (the end angle is the start plus a turn of at
// most 180 degrees, so 270 from 0 ends at -90).
class RotateTo : public ActionInterval {
public:
    static RotateTo* create(float duration, float degrees);
    RotateTo* clone() const override { return create(_duration, _to); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    float _to = 0, _start = 0, _diff = 0;
};

// Fades the node's own opacity to a value.
class FadeTo : public ActionInterval {
public:
    static FadeTo* create(float duration, uint8_t opacity);
    FadeTo* clone() const override { return create(_duration, _to); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    uint8_t _to = 255, _from = 255;
};

// Fades to full opacity.
class FadeIn : public FadeTo {
public:
    static FadeIn* create(float duration);
    FadeIn* clone() const override { return create(_duration); }
};

// Fades to zero opacity.
class FadeOut : public FadeTo {
public:
    static FadeOut* create(float duration);
    FadeOut* clone() const override { return create(_duration); }
};

// Tints the node's own colour to a value.
class TintTo : public ActionInterval {
public:
    static TintTo* create(float duration, const Color3B& color);
    static TintTo* create(float duration, uint8_t r, uint8_t g, uint8_t b) {
        return create(duration, Color3B(r, g, b));
    }
    TintTo* clone() const override { return create(_duration, _to); }
    void startWithTarget(Node* target) override;
    void update(float t) override;

private:
    Color3B _to, _from;
};

// Calls `callback(value)` with a value tweened from `from` to `to` (exactly `to` at the end).
class ActionFloat : public ActionInterval {
public:
    using Callback = std::function<void(float)>;
    static ActionFloat* create(float duration, float from, float to, const Callback& callback);
    ActionFloat* clone() const override { return create(_duration, _from, _to, _callback); }
    void update(float t) override;

private:
    float _from = 0, _to = 0;
    Callback _callback;
};

// Runs its actions one after the other.
class Sequence : public ActionInterval {
public:
    // Sequence::create(a, b, c); null arguments (and a trailing nullptr) are skipped.
    template <class... Actions>
    requires(std::is_convertible_v<Actions, FiniteTimeAction*>&&...) static Sequence* create(
        Actions... actions) {
        return createWithVector(
            std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Sequence* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Sequence* create(const std::vector<FiniteTimeAction*>& actions) {
        return createWithVector(actions);
    }
    Sequence* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void step(float dt) override;
    ~Sequence() override;

private:
    // Brings the composite to `now` seconds; `finish` completes everything left.
    void advance(double now, bool finish);
    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<double> _starts;              // start time of each action
    size_t _current = 0;
    bool _currentStarted = false;
};

// Runs its actions at the same time; lasts as long as the longest.
class Spawn : public ActionInterval {
public:
    // Spawn::create(a, b, c); null arguments (and a trailing nullptr) are skipped.
    template <class... Actions>
    requires(std::is_convertible_v<Actions, FiniteTimeAction*>&&...) static Spawn* create(
        Actions... actions) {
        return createWithVector(
            std::vector<FiniteTimeAction*>{static_cast<FiniteTimeAction*>(actions)...});
    }
    static Spawn* createWithVector(const std::vector<FiniteTimeAction*>& actions);
    static Spawn* create(const std::vector<FiniteTimeAction*>& actions) {
        return createWithVector(actions);
    }
    Spawn* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void step(float dt) override;
    ~Spawn() override;

private:
    // Brings the composite to `now` seconds; `finish` completes everything left.
    void advance(double now, bool finish);
    std::vector<FiniteTimeAction*> _actions;  // retained
    std::vector<bool> _done;
};

// Runs an action on another node than the one running this action (for example a step of
// a sequence on a parent that animates a child). The other node is retained.
class TargetedAction : public ActionInterval {
public:
    static TargetedAction* create(Node* target, FiniteTimeAction* action);
    TargetedAction* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ~TargetedAction() override;

private:
    Node* _forcedTarget = nullptr;       // retained
    FiniteTimeAction* _inner = nullptr;  // retained
};

// Runs an action `times` times in a row.
class Repeat : public ActionInterval {
public:
    static Repeat* create(FiniteTimeAction* action, unsigned times);
    Repeat* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    void step(float dt) override;
    ~Repeat() override;

private:
    // Brings the composite to `now` seconds; `finish` completes everything left.
    void advance(double now, bool finish);
    FiniteTimeAction* _inner = nullptr;  // retained
    unsigned _times = 1;
    unsigned _completed = 0;
    bool _innerStarted = false;
};

// Runs an interval action again and again until stopped; never done. A long frame runs
// as many rounds as fit in it.
class RepeatForever : public Action {
public:
    static RepeatForever* create(ActionInterval* action);
    RepeatForever* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void step(float dt) override;
    bool isDone() const override { return false; }
    ActionInterval* getInnerAction() const { return _inner; }
    ~RepeatForever() override;

private:
    ActionInterval* _inner = nullptr;  // retained
};

}  // namespace engine
