// Action base classes and the instant actions.
#include "engine/core/Action.h"

#include "engine/core/Node.h"

namespace engine {

// Sets both pointers, but stop() clears only _target, so getOriginalTarget() still answers
// afterwards. Neither pointer is retained here.
void Action::startWithTarget(Node* target) {
    _target = target;
    _originalTarget = target;
}

void Action::stop() {
    // A null _target is also the signal the composites test after calling a child, to learn that
    // the call stopped them.
    _target = nullptr;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    // Rearms the action for another run. Only step() sets _done; a composite that calls update()
    // directly keeps its own record of finished children.
    _done = false;
}

void ActionInstant::step(float dt) {
    (void)dt;
    _done = true;  // first, so a callback that stops the action finds it finished
    update(1.0f);
}

Show* Show::create() {
    return createAutoreleased<Show>();
}
void Show::update(float) {
    if (_target)
        _target->setVisible(true);
}

Hide* Hide::create() {
    return createAutoreleased<Hide>();
}
void Hide::update(float) {
    if (_target)
        _target->setVisible(false);
}

ToggleVisibility* ToggleVisibility::create() {
    return createAutoreleased<ToggleVisibility>();
}
// Works from the current state instead of a fixed one, so two calls within one run cancel each
// other out.
void ToggleVisibility::update(float) {
    if (_target)
        _target->setVisible(!_target->isVisible());
}

Place* Place::create(const Vec2& position) {
    Place* action = createAutoreleased<Place>();
    action->_position = position;
    return action;
}
void Place::update(float) {
    if (_target)
        _target->setPosition(_position);
}

CallFunc* CallFunc::create(const std::function<void()>& function) {
    CallFunc* action = createAutoreleased<CallFunc>();
    action->_function = function;
    return action;
}

void CallFunc::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    // Cleared on each start, so a Repeat of three rounds calls the function three times.
    _called = false;
}

void CallFunc::update(float) {
    // Once per start, whatever calls update(): a sequence may reach us at t = 1 only once,
    // but an easing around it could call again.
    if (_called)
        return;
    // Set before the call, so a function that leads back into update() does not run a second time.
    _called = true;
    if (_function)
        _function();
}

CallFuncN* CallFuncN::create(const std::function<void(Node*)>& function) {
    CallFuncN* action = createAutoreleased<CallFuncN>();
    action->_function = function;
    return action;
}

void CallFuncN::startWithTarget(Node* target) {
    ActionInstant::startWithTarget(target);
    _called = false;
}

void CallFuncN::update(float) {
    if (_called)
        return;
    _called = true;
    // The function receives the current target, which is null if update() is called after stop().
    if (_function)
        _function(_target);
}

RemoveSelf* RemoveSelf::create(bool cleanup) {
    RemoveSelf* action = createAutoreleased<RemoveSelf>();
    action->_cleanup = cleanup;
    return action;
}

void RemoveSelf::update(float) {
    // Removal can stop this action and whatever composite holds it, which clears their _target in
    // the middle of update(). Sequence, Spawn and Repeat therefore test _target again after
    // update(1).
    if (_target)
        _target->removeFromParentAndCleanup(_cleanup);
}

}  // namespace engine
