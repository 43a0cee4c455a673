// Widget: the base of the UI controls: touch handling, click listeners, enabled and bright.
//
// A touch-enabled widget registers its own swallowing one-by-one touch listener when it
// first enters the scene, so a widget takes the touches that hit it (inside its content
// rectangle, inside every clipping ancestor, visible and enabled) and nothing under it sees
// them. A release inside the widget is a click. A widget inside a ScrollView hands a touch
// over to the scroll view once it drags far enough; it then sees "cancelled", not a click.
// Disabled widgets take no touches; "bright" only picks the look (disabled pictures).
#pragma once

#include <functional>

#include "engine/core/Node.h"
#include "engine/event/EventListener.h"
#include "engine/event/Touch.h"

namespace engine {

class ScrollView;

class Widget : public Node {
public:
    enum class TouchEventType { Began, Moved, Ended, Canceled };
    using ClickCallback = std::function<void(Ref* sender)>;
    using TouchCallback = std::function<void(Ref* sender, TouchEventType type)>;

    static Widget* create();

    void addClickEventListener(const ClickCallback& callback) { _clickCallback = callback; }
    void addTouchEventListener(const TouchCallback& callback) { _touchCallback = callback; }

    virtual void setEnabled(bool enabled);
    bool isEnabled() const { return _enabled; }
    virtual void setBright(bool bright);
    bool isBright() const { return _bright; }
    // Whether the widget takes touches at all (buttons, sliders, check boxes, scroll views do).
    void setTouchEnabled(bool enabled);
    bool isTouchEnabled() const { return _touchEnabled; }
    void setSwallowTouches(bool swallow);
    // Whether touches reach the widget now: it takes touches, is enabled and shown, its
    // touch listener is registered and not paused, and no open dialog stands in front of it
    // (EventDispatcher's modals). Clipping is not looked at.
    bool acceptsTouchesNow() const;
    // The same, for a widget with a click or touch listener: a button a tap would press.
    bool isTappable() const { return acceptsTouchesNow() && (_clickCallback || _touchCallback); }
    // Whether the keyboard focus may rest here: buttons a tap would press, and controls
    // that take touches to change a value (check boxes, sliders).
    virtual bool isFocusable() const { return isTappable(); }
    // A key while the widget has the focus; true when the widget used it (a slider takes
    // left and right). Enter and Space press the widget instead (a tap on its centre).
    virtual bool onFocusKey(KeyCode key) {
        (void)key;
        return false;
    }
    // True while a touch that began on the widget is held inside it.
    bool isHighlighted() const { return _highlighted; }

    // True when the world point lies inside the content rectangle and every clipping
    // ancestor's visible area.
    virtual bool hitTest(const Vec2& worldPoint) const;
    // While `scale` > 0, touches are tested against the widget as drawn at that scale, not at
    // its scale now: a button that grows in from nothing takes a tap where it is about to be.
    // 0 (the default) tests it as it is.
    void setTouchScale(float scale) { _touchScale = scale; }
    // Where the widget stands when the keyboard focus moves between controls: by default
    // its own box; a control in a dialog's column of rows names its row, so that up and down
    // go row by row wherever the control sits in its row (a check box at the left, a button
    // at the right). The focus ring and Enter still use the widget itself. `area` is an
    // ancestor (the row), so it lives as long as the widget.
    void setNavigationArea(Node* area) { _navigationArea = area; }
    Node* navigationArea() const { return _navigationArea; }
    // A dialog's main action (Play, Next, Resume, Claim): the first key pressed while nothing
    // has the focus lands here rather than on the control nearest the top left (which in a
    // dialog is its close button), so Enter, Enter does what the dialog is for.
    void setFirstFocus(bool first) { _firstFocus = first; }
    bool isFirstFocus() const { return _firstFocus; }
    // Whether this widget clips its children (scroll views, clipping panels).
    virtual bool isClippingChildren() const { return false; }

    void onEnter() override;

    // Touch handlers (the widget's own listener calls them; tests may too).
    virtual bool onTouchBegan(Touch* touch, Event* event);
    virtual void onTouchMoved(Touch* touch, Event* event);
    virtual void onTouchEnded(Touch* touch, Event* event);
    virtual void onTouchCancelled(Touch* touch, Event* event);
    // Called by the enclosing ScrollView when it takes the touch over.
    void cancelPress();

protected:
    Widget() = default;
    ~Widget() override;
    // Look of the current state changed (enabled, bright, highlighted).
    virtual void onPressStateChanged() {}
    void setHighlighted(bool highlighted);
    ScrollView* enclosingScrollView() const;

    bool _enabled = true;
    bool _bright = true;
    bool _touchEnabled = false;
    bool _swallow = true;
    bool _highlighted = false;
    bool _pressing = false;  // a touch that began here is still being tracked
    float _touchScale = 0.0f;
    Node* _navigationArea = nullptr;
    bool _firstFocus = false;
    EventListenerTouchOneByOne* _listener = nullptr;
    ClickCallback _clickCallback;
    TouchCallback _touchCallback;
};

}  // namespace engine
