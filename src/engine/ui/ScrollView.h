// ScrollView: a clipped view onto a larger inner container that the player drags.
//
// The view's size is the node's content size (setViewSize is the same); children added to
// the scroll view go into the inner container, whose size (setInnerContainerSize) is at
// least the view's. The content offset is the inner container's position: (0, 0) shows its
// bottom-left corner, offsets run from (view − inner) up to (0, 0). Dragging moves the
// container along the allowed direction(s); on release it glides on (inertia) and, with
// bounce, springs back when pulled past an edge. The delegate hears of every movement,
// whether from a drag, inertia, an animation or a call. The view clips its content with a
// scissor rectangle (axis-aligned views; the game's are).
#pragma once

#include "engine/ui/Widget.h"

namespace engine {

class ScrollView;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    // The content moved (any cause).
    virtual void scrollViewDidScroll(ScrollView* view) = 0;
};

class ScrollView : public Widget {
public:
    enum class Direction { None, Vertical, Horizontal, Both };

    static ScrollView* create();
    static ScrollView* create(const Size& viewSize);

    void setDirection(Direction d) { _direction = d; }
    Direction getDirection() const { return _direction; }
    void setViewSize(const Size& size) { setContentSize(size); }
    const Size& getViewSize() const { return getContentSize(); }
    void setContentSize(const Size& size) override;
    void setInnerContainerSize(const Size& size);
    const Size& getInnerContainerSize() const { return _inner->getContentSize(); }
    Node* getInnerContainer() const { return _inner; }

    // Moves the content; animated moves take 0.15 s (setContentOffsetInDuration: any time).
    void setContentOffset(const Vec2& offset, bool animated = false);
    void setContentOffsetInDuration(const Vec2& offset, float seconds);
    Vec2 getContentOffset() const { return _inner->getPosition(); }
    Vec2 minContainerOffset() const;
    Vec2 maxContainerOffset() const { return Vec2::ZERO; }
    // 0 shows the top of the content, 100 its bottom.
    void jumpToPercentVertical(float percent);
    // 0 shows the left edge, 100 the right edge.
    void jumpToPercentHorizontal(float percent);
    void scrollToPercentVertical(float percent, float seconds);
    void jumpToTop() { jumpToPercentVertical(0); }
    void jumpToBottom() { jumpToPercentVertical(100); }

    // Moves the content by `delta` (design points), within its bounds (the mouse wheel).
    void scrollBy(const Vec2& delta);
    // Scrolls as little as needed for a world rectangle (a child's) to be inside the view.
    void scrollToShow(const Rect& worldRect);

    void setBounceEnabled(bool enabled) { _bounce = enabled; }
    bool isBounceEnabled() const { return _bounce; }
    void setInertiaScrollEnabled(bool enabled) { _inertia = enabled; }
    void setClippingEnabled(bool enabled) { _clipping = enabled; }
    bool isClippingEnabled() const { return _clipping; }
    bool isClippingChildren() const override { return _clipping; }
    void setDelegate(ScrollViewDelegate* delegate) { _delegate = delegate; }
    ScrollViewDelegate* getDelegate() const { return _delegate; }
    bool isDragging() const { return _dragging; }
    bool isScrolling() const { return _dragging || _animating || _gliding || _bouncing; }

    // Children go into the inner container.
    void addChild(Node* child) override;
    void addChild(Node* child, int z) override;
    void addChild(Node* child, int z, int tag) override;
    void addChild(Node* child, int z, const std::string& name) override;

    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    // A child widget's touch, offered so a drag that starts on a button still scrolls.
    void interceptTouch(TouchEventType type, Widget* sender, Touch* touch);

    void onEnter() override;
    void update(float dt) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

protected:
    ScrollView() = default;
    bool initWithSize(const Size& viewSize);
    void moveTo(const Vec2& offset);  // sets the offset and tells the delegate
    Vec2 clampOffset(const Vec2& offset) const;
    bool outOfBounds() const;
    void beginDrag(const Vec2& location);
    void dragTo(const Vec2& location);
    void endDrag();

    Node* _inner = nullptr;
    Direction _direction = Direction::Vertical;
    bool _bounce = true;
    bool _inertia = true;
    bool _clipping = true;
    ScrollViewDelegate* _delegate = nullptr;

    bool _tracking = false;  // a touch is down on the view (or on a child)
    bool _dragging = false;  // it has moved far enough to scroll
    Vec2 _touchStart, _touchLast;
    Vec2 _velocity;
    float _clock = 0;
    struct Sample {
        float time;
        Vec2 delta;
    };
    Sample _samples[8] = {};
    int _sampleCount = 0;
    bool _gliding = false;
    bool _bouncing = false;
    bool _animating = false;
    Vec2 _animFrom, _animTo;
    float _animTime = 0, _animDuration = 0;
};

}  // namespace engine
