// Interval actions: tweens, delays and the composites.
#include "engine/core/ActionInterval.h"

#include <algorithm>
#include <cassert>
#include <cmath>

#include "engine/core/Node.h"

namespace engine {

namespace {

// Times within this many seconds count as reached; float frame times add up unevenly.
constexpr double kTimeEpsilon = 1e-6;

// A t outside 0..1 extrapolates, which lets overshooting eases work. Rounding can make the result
// at t = 1 differ slightly from b, so several tweens set their end value directly.
float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}

// Common start of the create() functions. A negative duration becomes 0, which makes the action
// finish on its first step.
template <class T>
T* makeInterval(float duration) {
    T* action = createAutoreleased<T>();
    action->setDuration(std::max(0.0f, duration));
    return action;
}

// Drops null entries, so the composites can use their lists unchecked. An action listed twice is
// retained twice, matching the one release per entry in the destructors.
std::vector<FiniteTimeAction*> retainAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> kept;
    for (FiniteTimeAction* a : actions) {
        if (!a)
            continue;
        a->retain();
        kept.push_back(a);
    }
    return kept;
}

// Needs no null test because the lists it gets have been through retainAll(). The copies are
// autoreleased and survive because createWithVector() retains them.
std::vector<FiniteTimeAction*> cloneAll(const std::vector<FiniteTimeAction*>& actions) {
    std::vector<FiniteTimeAction*> copies;
    for (FiniteTimeAction* a : actions)
        copies.push_back(a->clone());
    return copies;
}

}  // namespace

// ---- ActionInterval --------------------------------------------------------------------

void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    _elapsed = 0.0;
}

bool ActionInterval::isDone() const {
    // With a duration of 1, an elapsed time of 0.9999995 already counts as done. A zero duration
    // is done even before the first step, so a caller must step first and ask afterwards, or
    // update(1) is missed.
    return _elapsed + kTimeEpsilon >= _duration;
}

void ActionInterval::step(float dt) {
    _elapsed += dt;
    // Tested before the division below, so a zero duration does not become a divisor. With a
    // duration of 2 and 0.5 elapsed, update() gets 0.25.
    if (isDone()) {
        update(1.0f);
    } else {
        update(static_cast<float>(std::clamp(_elapsed / _duration, 0.0, 1.0)));
    }
}

DelayTime* DelayTime::create(float duration) {
    return makeInterval<DelayTime>(duration);
}

// ---- tweens ----------------------------------------------------------------------------

MoveBy* MoveBy::create(float duration, const Vec2& delta) {
    MoveBy* action = makeInterval<MoveBy>(duration);
    action->_delta = delta;
    return action;
}

void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Reads the node, so the target must not be null here, although update() tolerates a missing
    // one.
    _start = _previous = target->getPosition();
}

void MoveBy::update(float t) {
    if (!_target)
        return;
    // Whatever moved the node since our last update (another MoveBy) is kept.
    Vec2 current = _target->getPosition();
    // Shifts the start by what others added. Take two moves on a node at (0,0), by (100,0) and by
    // (0,50), both at t = 0.5. The first sets (50,0). The second finds the node 50 further right
    // than it remembers, moves its start to (50,0) and sets (50,25). At the end the node stands at
    // (100,50), the sum of both.
    _start += current - _previous;
    Vec2 next = _start + _delta * t;
    _target->setPosition(next);
    _previous = next;
}

MoveTo* MoveTo::create(float duration, const Vec2& position) {
    MoveTo* action = makeInterval<MoveTo>(duration);
    action->_end = position;
    return action;
}

void MoveTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start, not in create(), so a move inside a Sequence begins where the previous action
    // left the node.
    _start = target->getPosition();
}

void MoveTo::update(float t) {
    if (!_target)
        return;
    // Uses the stored end point, since the interpolated one could be off by a rounding error.
    if (t == 1.0f) {
        _target->setPosition(_end);
    } else {
        _target->setPosition(Vec2(lerp(_start.x, _end.x, t), lerp(_start.y, _end.y, t)));
    }
}

ScaleTo* ScaleTo::create(float duration, float scaleX, float scaleY) {
    ScaleTo* action = makeInterval<ScaleTo>(duration);
    action->_endX = scaleX;
    action->_endY = scaleY;
    return action;
}

void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _startX = target->getScaleX();
    _startY = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!_target)
        return;
    if (t == 1.0f) {
        _target->setScaleX(_endX);
        _target->setScaleY(_endY);
    } else {
        _target->setScaleX(lerp(_startX, _endX, t));
        _target->setScaleY(lerp(_startY, _endY, t));
    }
}

ScaleBy* ScaleBy::create(float duration, float byX, float byY) {
    ScaleBy* action = makeInterval<ScaleBy>(duration);
    action->_byX = byX;
    action->_byY = byY;
    return action;
}

void ScaleBy::startWithTarget(Node* target) {
    // Must run first: it reads the start scale from which the end is derived. A start of 2 with a
    // factor of 1.5 ends at 3, and a second round under Repeat goes from 3 to 4.5.
    ScaleTo::startWithTarget(target);
    _endX = _startX * _byX;
    _endY = _startY * _byY;
}

RotateBy* RotateBy::create(float duration, float degrees) {
    RotateBy* action = makeInterval<RotateBy>(duration);
    action->_delta = degrees;
    return action;
}

void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
}

void RotateBy::update(float t) {
    // Computed from the start angle each time, so rounding errors do not pile up. Unlike MoveBy,
    // it overwrites a rotation that something else set in the meantime.
    if (_target)
        _target->setRotation(_start + _delta * t);
}

RotateTo* RotateTo::create(float duration, float degrees) {
    RotateTo* action = makeInterval<RotateTo>(duration);
    action->_to = degrees;
    return action;
}

void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _start = target->getRotation();
    // Finds the shorter way round. From 350 to 10 the raw difference is -340, which becomes +20,
    // so the node turns forward and ends at 370, the same direction as 10. fmod() keeps the sign
    // of its input and stays within one turn, so one correction either way is enough to reach
    // -180..180.
    float diff = std::fmod(_to - _start, 360.0f);
    if (diff > 180.0f)
        diff -= 360.0f;
    if (diff < -180.0f)
        diff += 360.0f;
    _diff = diff;
}

void RotateTo::update(float t) {
    if (_target)
        _target->setRotation(_start + _diff * t);
}

FadeTo* FadeTo::create(float duration, uint8_t opacity) {
    FadeTo* action = makeInterval<FadeTo>(duration);
    action->_to = opacity;
    return action;
}

void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getOpacity();
}

void FadeTo::update(float t) {
    if (!_target)
        return;
    // An overshooting ease can leave the range of a byte: from 0 to 250 at t = 1.1 gives 275,
    // which would wrap to 19 without the clamp. The undershoot below 0 is caught in the same way.
    float value = std::clamp(lerp(_from, _to, t), 0.0f, 255.0f);
    _target->setOpacity(t == 1.0f ? _to : static_cast<uint8_t>(std::lround(value)));
}

FadeIn* FadeIn::create(float duration) {
    FadeIn* action = makeInterval<FadeIn>(duration);
    // Only the end value is chosen; no starting opacity is set at creation.
    action->_to = 255;
    return action;
}

FadeOut* FadeOut::create(float duration) {
    FadeOut* action = makeInterval<FadeOut>(duration);
    action->_to = 0;
    return action;
}

TintTo* TintTo::create(float duration, const Color3B& color) {
    TintTo* action = makeInterval<TintTo>(duration);
    action->_to = color;
    return action;
}

void TintTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _from = target->getColor();
}

void TintTo::update(float t) {
    if (!_target)
        return;
    // Sets the exact colour and skips the per-channel arithmetic.
    if (t == 1.0f) {
        _target->setColor(_to);
        return;
    }
    // Clamps before rounding, for the same overshoot as in FadeTo. A channel going from 100 to 200
    // stands at 125 when t is 0.25.
    auto channel = [t](uint8_t a, uint8_t b) {
        return static_cast<uint8_t>(std::lround(std::clamp(lerp(a, b, t), 0.0f, 255.0f)));
    };
    _target->setColor(
        Color3B(channel(_from.r, _to.r), channel(_from.g, _to.g), channel(_from.b, _to.b)));
}

ActionFloat* ActionFloat::create(float duration, float from, float to, const Callback& callback) {
    ActionFloat* action = makeInterval<ActionFloat>(duration);
    action->_from = from;
    action->_to = to;
    action->_callback = callback;
    return action;
}

void ActionFloat::update(float t) {
    // Does not touch the target. An overshooting ease reaches the callback unclamped, so it can
    // see values beyond _to before the exact end value arrives.
    if (_callback)
        _callback(t == 1.0f ? _to : lerp(_from, _to, t));
}

// ---- Sequence --------------------------------------------------------------------------

Sequence* Sequence::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    Sequence* sequence = createAutoreleased<Sequence>();
    // An empty list gives a sequence of zero length that finishes on its first step without doing
    // anything.
    sequence->_actions = retainAll(actions);
    double time = 0.0;
    for (FiniteTimeAction* a : sequence->_actions) {
        // Durations of 1, 2 and 0.5 give starts of 0, 1 and 3 and a total of 3.5. The starts are
        // fixed here while advance() reads each duration again, so a child's duration must not
        // change once it is in a sequence.
        sequence->_starts.push_back(time);
        time += a->getDuration();
    }
    sequence->_duration = static_cast<float>(time);
    return sequence;
}

Sequence* Sequence::clone() const {
    return createWithVector(cloneAll(_actions));
}

Sequence::~Sequence() {
    for (FiniteTimeAction* a : _actions)
        a->release();
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No child is started yet. advance() starts each one when its turn comes, so it reads the node
    // as its predecessor left it.
    _current = 0;
    _currentStarted = false;
}

void Sequence::stop() {
    // Only the current child can be running, as advance() stops each one it finishes. After the
    // last child _current equals the list size, hence the bounds test.
    if (_current < _actions.size() && _currentStarted)
        _actions[_current]->stop();
    _currentStarted = false;
    ActionInterval::stop();
}

void Sequence::update(float t) {
    // Used when an ease or another composite supplies the time. The walk only goes forward: if t
    // falls back, finished children are not replayed, and a t above 1 finishes the rest at once.
    advance(static_cast<double>(t) * _duration, t >= 1.0f);
}

void Sequence::step(float dt) {
    // Driven by its own clock, a composite uses the exact elapsed time, not t × duration.
    _elapsed += dt;
    bool finish = isDone();
    // The finish flag forces the remaining children to their end, so rounding in the summed times
    // cannot leave the last one short of update(1).
    advance(finish ? static_cast<double>(_duration) : _elapsed, finish);
}

void Sequence::advance(double now, bool finish) {
    // Walk forward from the current action, finishing every one whose end has passed. The
    // walk stops as soon as a callback stops this sequence (_target becomes null).
    Node* target = _target;
    while (_target && _current < _actions.size()) {
        FiniteTimeAction* action = _actions[_current];
        if (!_currentStarted) {
            // Set before the call, so that if starting the child stops this sequence, stop() also
            // reaches that child.
            _currentStarted = true;
            action->startWithTarget(target);
            if (!_target)
                return;
        }
        double start = _starts[_current];
        double end = start + action->getDuration();
        // With children of 1 and 2 seconds and now at 1.5, the first gets update(1) and the second
        // starts in the same call with (1.5 - 1) / 2 = 0.25. A zero-length child ends where it
        // starts, so it is finished as soon as the walk reaches it.
        if (finish || now + kTimeEpsilon >= end) {
            action->update(1.0f);
            // If the update stopped this sequence, stop() has already stopped the child and reset
            // the flag, so nothing more may be done with it here.
            if (!_target)
                return;
            action->stop();
            _currentStarted = false;
            ++_current;
            continue;
        }
        double local = (now - start) / action->getDuration();
        action->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
        return;
    }
}

// ---- Spawn -----------------------------------------------------------------------------

Spawn* Spawn::createWithVector(const std::vector<FiniteTimeAction*>& actions) {
    Spawn* spawn = createAutoreleased<Spawn>();
    spawn->_actions = retainAll(actions);
    float duration = 0.0f;
    // The longest child sets the length; shorter ones finish earlier, each at its own duration.
    for (FiniteTimeAction* a : spawn->_actions)
        duration = std::max(duration, a->getDuration());
    spawn->_duration = duration;
    spawn->_done.assign(spawn->_actions.size(), false);
    return spawn;
}

Spawn* Spawn::clone() const {
    return createWithVector(cloneAll(_actions));
}

Spawn::~Spawn() {
    for (FiniteTimeAction* a : _actions)
        a->release();
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Must come before the children start: a child that stops the spawn while starting leads into
    // stop(), which reads these flags.
    _done.assign(_actions.size(), false);
    for (FiniteTimeAction* a : _actions) {
        a->startWithTarget(target);
        // Once the spawn has been stopped, starting the remaining children would leave them
        // running with nobody to stop them.
        if (!_target)
            return;
    }
}

void Spawn::stop() {
    for (size_t i = 0; i < _actions.size(); ++i) {
        // Leaves out children that advance() has finished and those that were never started, which
        // have no target.
        if (!_done[i] && _actions[i]->getTarget())
            _actions[i]->stop();
    }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    advance(static_cast<double>(t) * _duration, t >= 1.0f);
}

void Spawn::step(float dt) {
    // Driven by its own clock, a composite uses the exact elapsed time, not t × duration.
    _elapsed += dt;
    bool finish = isDone();
    advance(finish ? static_cast<double>(_duration) : _elapsed, finish);
}

void Spawn::advance(double now, bool finish) {
    // Children run in list order within a frame, and the loop ends as soon as one of them stops
    // the spawn.
    for (size_t i = 0; i < _actions.size() && _target; ++i) {
        if (_done[i])
            continue;
        FiniteTimeAction* action = _actions[i];
        double d = action->getDuration();
        // With children of 1 and 3 seconds and now at 1.5, the first gets update(1) and is
        // stopped, while the second gets 1.5 / 3 = 0.5.
        if (finish || now + kTimeEpsilon >= d) {
            _done[i] = true;
            action->update(1.0f);
            if (!_target)
                return;
            action->stop();
        } else {
            action->update(static_cast<float>(std::clamp(now / d, 0.0, 1.0)));
        }
    }
}

// ---- TargetedAction --------------------------------------------------------------------

TargetedAction* TargetedAction::create(Node* target, FiniteTimeAction* action) {
    assert(target && action && "TargetedAction needs a node and an action");
    if (!target || !action)
        return nullptr;
    TargetedAction* t = createAutoreleased<TargetedAction>();
    // Retained here because the ActionManager retains only the node that the action is run on,
    // which may be a different one.
    target->retain();
    action->retain();
    t->_forcedTarget = target;
    t->_inner = action;
    t->_duration = action->getDuration();
    return t;
}

TargetedAction* TargetedAction::clone() const {
    // The copy acts on the same forced node but needs its own inner action, since that holds the
    // progress.
    return create(_forcedTarget, _inner->clone());
}

TargetedAction::~TargetedAction() {
    if (_inner)
        _inner->release();
    if (_forcedTarget)
        _forcedTarget->release();
}

void TargetedAction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The base class keeps the node the action was run on and the inner action gets the forced
    // one, so getTarget() on this object does not return the node being changed.
    _inner->startWithTarget(_forcedTarget);
}

void TargetedAction::stop() {
    if (_inner->getTarget())
        _inner->stop();
    ActionInterval::stop();
}

void TargetedAction::update(float t) {
    if (!_inner->getTarget())
        return;  // finished (or stopped) already
    _inner->update(t);
    // Stops the inner action as soon as it ends, so later updates return early above. The target
    // is tested again because the update itself may have stopped it.
    if (t >= 1.0f && _inner->getTarget())
        _inner->stop();
}

// ---- Repeat ----------------------------------------------------------------------------

Repeat* Repeat::create(FiniteTimeAction* action, unsigned times) {
    assert(action && "Repeat of nothing");
    if (!action)
        return nullptr;
    Repeat* repeat = createAutoreleased<Repeat>();
    action->retain();
    repeat->_inner = action;
    repeat->_times = times;
    // Three rounds of 0.5 seconds last 1.5. With times at 0 the duration is 0 and the inner action
    // is never started.
    repeat->_duration = action->getDuration() * static_cast<float>(times);
    return repeat;
}

Repeat* Repeat::clone() const {
    return create(_inner->clone(), _times);
}

Repeat::~Repeat() {
    if (_inner)
        _inner->release();
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _completed = 0;
    _innerStarted = false;
}

void Repeat::stop() {
    // The flag is false between rounds and after the last one, when advance() has already stopped
    // the inner action.
    if (_innerStarted)
        _inner->stop();
    _innerStarted = false;
    ActionInterval::stop();
}

void Repeat::update(float t) {
    advance(static_cast<double>(t) * _duration, t >= 1.0f);
}

void Repeat::step(float dt) {
    // Driven by its own clock, a composite uses the exact elapsed time, not t × duration.
    _elapsed += dt;
    bool finish = isDone();
    advance(finish ? static_cast<double>(_duration) : _elapsed, finish);
}

void Repeat::advance(double now, bool finish) {
    const double innerDuration = _inner->getDuration();
    Node* target = _target;
    while (_target && _completed < _times) {
        if (!_innerStarted) {
            // Set before the call for the same reason as in Sequence: a stop() during the start
            // must reach the inner action.
            _innerStarted = true;
            _inner->startWithTarget(target);
            if (!_target)
                return;
        }
        // With rounds of 0.5 and now at 1.2, the rounds ending at 0.5 and 1.0 are finished in this
        // one call, and the third gets (1.2 - 1.0) / 0.5 = 0.4. If the inner duration is 0, all
        // rounds run in a single call.
        double end = (_completed + 1) * innerDuration;
        if (finish || now + kTimeEpsilon >= end) {
            _inner->update(1.0f);
            // Here stop() has already stopped the inner action, and the round must not be counted.
            if (!_target)
                return;
            _inner->stop();
            // Makes the next pass start the inner action again, so a repeated MoveBy takes its new
            // start from where the last round ended.
            _innerStarted = false;
            ++_completed;
            continue;
        }
        double local = (now - _completed * innerDuration) / innerDuration;
        _inner->update(static_cast<float>(std::clamp(local, 0.0, 1.0)));
        return;
    }
}

// ---- RepeatForever ---------------------------------------------------------------------

RepeatForever* RepeatForever::create(ActionInterval* action) {
    assert(action && "RepeatForever of nothing");
    if (!action)
        return nullptr;
    RepeatForever* repeat = createAutoreleased<RepeatForever>();
    action->retain();
    repeat->_inner = action;
    return repeat;
}

RepeatForever* RepeatForever::clone() const {
    return create(_inner->clone());
}

RepeatForever::~RepeatForever() {
    if (_inner)
        _inner->release();
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    _inner->startWithTarget(target);
}

void RepeatForever::stop() {
    if (_inner->getTarget())
        _inner->stop();
    Action::stop();
}

void RepeatForever::step(float dt) {
    Node* target = _target;
    // Steps the inner action instead of updating it, so the inner action keeps its own clock for
    // the round.
    _inner->step(dt);
    // Each finished round hands its overshoot to the next, so a long frame runs every
    // round that fits. A zero-length round runs once per frame.
    while (_target && _inner->isDone()) {
        // Must be read before the restart, which sets the elapsed time back to 0. With a round of
        // 0.5 and a dt of 1.2 the overshoot is 0.7, then 0.2, and the third round stands at t =
        // 0.4 when the loop ends.
        double over = _inner->getElapsed() - _inner->getDuration();
        _inner->stop();
        _inner->startWithTarget(target);
        // A zero-length round would pass on the same overshoot without end, so it leaves the loop
        // here. The overshoot can also be slightly negative, as isDone() accepts times just short
        // of the end; the new round then waits for the next frame.
        if (!_target || _inner->getDuration() <= 0.0f || over <= kTimeEpsilon)
            return;
        _inner->step(static_cast<float>(over));
    }
}

}  // namespace engine
