/*
 * Turns touches into highlight changes, touch callbacks and clicks. Entering a scene registers a
 * listener whose handlers share _pressing and _highlighted: a touch that begins inside starts a
 * press, moves switch the highlight, and the end clicks if the highlight is still on. An enclosing
 * scroll view is told of every touch the widget has claimed, and on later events it is told before
 * the widget acts, so each handler checks _pressing again after that call.
 */
#include "engine/ui/Widget.h"

#include "engine/core/Director.h"
#include "engine/event/EventDispatcher.h"
#include "engine/ui/ScrollView.h"

namespace engine {

Widget* Widget::create() {
    auto* w = new Widget();
    w->autorelease();
    return w;
}

Widget::~Widget() {
    if (_listener)
        _listener->release();
}

void Widget::setEnabled(bool enabled) {
    if (_enabled == enabled)
        return;
    _enabled = enabled;
    // Disabling in mid-press drops the press without a Canceled callback; the later move and end
    // events then stop at their _pressing checks.
    if (!enabled) {
        _pressing = false;
        _highlighted = false;
    }
    onPressStateChanged();
}

void Widget::setBright(bool bright) {
    if (_bright == bright)
        return;
    _bright = bright;
    onPressStateChanged();
}

void Widget::setHighlighted(bool highlighted) {
    if (_highlighted == highlighted)
        return;
    _highlighted = highlighted;
    onPressStateChanged();
}

void Widget::setSwallowTouches(bool swallow) {
    _swallow = swallow;
    // Without a listener the flag is just kept, and onEnter() applies it when it registers one.
    if (_listener)
        _listener->setSwallowTouches(swallow);
}

void Widget::setTouchEnabled(bool enabled) {
    if (_touchEnabled == enabled)
        return;
    _touchEnabled = enabled;
    Director* d = Director::peekInstance();
    if (!enabled) {
        if (_listener && _listener->isRegistered() && d)
            d->getEventDispatcher()->removeEventListener(_listener);
        return;
    }
    // A widget that is not running needs only the flag, since onEnter() registers the listener
    // later.
    if (isRunning())
        onEnter();
}

void Widget::onEnter() {
    Node::onEnter();
    if (!_touchEnabled)
        return;
    // Guards against registering the same listener twice.
    if (_listener && _listener->isRegistered())
        return;
    // The listener is created once and reused after touches are switched off and on. Its lambdas
    // call the virtual handlers, so a subclass such as ScrollView receives the touches in its own
    // overrides.
    if (!_listener) {
        _listener = new EventListenerTouchOneByOne();
        _listener->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
        _listener->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
        _listener->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
        _listener->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    }
    _listener->setSwallowTouches(_swallow);
    Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(_listener,
                                                                                          this);
}

bool Widget::hitTest(const Vec2& worldPoint) const {
    Vec2 p;
    // With a positive _touchScale the box is tested at that scale instead of the node's current
    // one, so a widget that zooms while pressed keeps a steady touch area.
    if (_touchScale > 0.0f) {
        AffineTransform toWorld = nodeToParentTransformAtScale(_touchScale, _touchScale);
        if (getParent())
            toWorld = toWorld.concat(getParent()->getNodeToWorldTransform());
        p = toWorld.invert().apply(worldPoint);
    } else {
        p = convertToNodeSpace(worldPoint);
    }
    if (!Rect(0, 0, _contentSize.width, _contentSize.height).containsPoint(p))
        return false;
    // A point must also lie inside each clipping ancestor, so the part of a button scrolled out of
    // its view cannot be hit.
    for (Node* n = getParent(); n; n = n->getParent()) {
        auto* w = dynamic_cast<Widget*>(n);
        if (!w || !w->isClippingChildren())
            continue;
        Vec2 q = w->convertToNodeSpace(worldPoint);
        const Size& s = w->getContentSize();
        if (!Rect(0, 0, s.width, s.height).containsPoint(q))
            return false;
    }
    return true;
}

// Tells whether a touch could reach the widget at all, without testing a point. It is false until
// onEnter() has registered the listener, and for a widget with an empty content size.
bool Widget::acceptsTouchesNow() const {
    if (!_touchEnabled || !_enabled || !_listener || !_listener->isRegistered() ||
        _listener->isPaused() || !_listener->isEnabled())
        return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    if (Director* d = Director::peekInstance())
        if (d->getEventDispatcher()->isBlockedByModal(this))
            return false;
    return _contentSize.width > 0 && _contentSize.height > 0;
}

// The search starts at the parent, so a scroll view finds the one around it and never itself.
ScrollView* Widget::enclosingScrollView() const {
    for (Node* n = getParent(); n; n = n->getParent()) {
        if (auto* s = dynamic_cast<ScrollView*>(n))
            return s;
    }
    return nullptr;
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
    if (!_enabled || !_touchEnabled || !hitTest(touch->getLocation()))
        return false;
    // A hidden ancestor hides the widget too, though its own flag still says visible. Returning
    // false leaves the touch unclaimed.
    for (const Node* n = this; n; n = n->getParent()) {
        if (!n->isVisible())
            return false;
    }
    _pressing = true;
    setHighlighted(true);
    if (ScrollView* s = enclosingScrollView())
        s->interceptTouch(TouchEventType::Began, this, touch);
    if (_touchCallback)
        _touchCallback(this, TouchEventType::Began);
    return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
    if (ScrollView* s = enclosingScrollView())
        s->interceptTouch(TouchEventType::Moved, this, touch);
    if (!_pressing)
        return;
    // Sliding off the widget turns the highlight off and sliding back turns it on again, so the
    // press survives leaving the box.
    setHighlighted(hitTest(touch->getLocation()));
    if (_touchCallback)
        _touchCallback(this, TouchEventType::Moved);
}

void Widget::onTouchEnded(Touch* touch, Event*) {
    if (ScrollView* s = enclosingScrollView())
        s->interceptTouch(TouchEventType::Ended, this, touch);
    if (!_pressing)
        return;
    _pressing = false;
    // Read before the highlight is cleared. It reflects the last move, or the beginning if there
    // was none; the end position is not tested.
    bool inside = _highlighted;
    setHighlighted(false);
    // Keep this widget alive through listeners that may remove it.
    RefPtr<Widget> keep(this);
    if (inside) {
        if (_touchCallback)
            _touchCallback(this, TouchEventType::Ended);
        // Checked after the Ended callback, which may have disabled the widget; no click follows
        // then.
        if (_clickCallback && _enabled)
            _clickCallback(this);
    } else if (_touchCallback) {
        _touchCallback(this, TouchEventType::Canceled);
    }
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
    if (ScrollView* s = enclosingScrollView())
        s->interceptTouch(TouchEventType::Canceled, this, touch);
    if (!_pressing)
        return;
    cancelPress();
}

// Ends a press without a click. A repeated call does nothing, so listeners get a single Canceled
// for a press.
void Widget::cancelPress() {
    if (!_pressing)
        return;
    _pressing = false;
    setHighlighted(false);
    // Holds the widget until the callback returns, even if the callback drops the last other
    // reference.
    RefPtr<Widget> keep(this);
    if (_touchCallback)
        _touchCallback(this, TouchEventType::Canceled);
}

}  // namespace engine
