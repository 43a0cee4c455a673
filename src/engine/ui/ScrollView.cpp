/*
 * Turns touches and calls into positions of one inner node, whose position is the scroll offset. A
 * touch on the view, or on a child widget that forwards it, runs beginDrag(), dragTo() and
 * endDrag(); the last picks a glide or a spring back from the recent movement. update() then
 * advances one motion per frame: an animation first, then nothing while a finger is down, then
 * glide, then bounce. A new drag or a set offset first clears the flags of motions under way, or
 * update() would go on pulling the content elsewhere.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/render/Renderer.h"

namespace engine {
namespace {

constexpr float kDragThreshold = 12.0f;  // design points before a child's touch scrolls
constexpr float kGlideDecay = 3.0f;      // 1/s, how fast inertia fades
constexpr float kOutsideDecay = 18.0f;   // 1/s, inertia past an edge
constexpr float kBounceRate = 12.0f;     // 1/s, spring back towards the edge
constexpr float kStopSpeed = 8.0f;       // points/s
constexpr float kAnimatedOffsetTime = 0.15f;

}  // namespace

ScrollView* ScrollView::create() {
    return create(Size(0, 0));
}

ScrollView* ScrollView::create(const Size& viewSize) {
    auto* s = new ScrollView();
    s->initWithSize(viewSize);
    s->autorelease();
    return s;
}

bool ScrollView::initWithSize(const Size& viewSize) {
    _inner = Node::create();
    Node::addChild(_inner, 0);  // the two-argument form: the others forward to ours
    _touchEnabled = true;
    _swallow = true;
    // Comes after _inner exists, so that the container is grown to the view's size as well.
    setContentSize(viewSize);
    return true;
}

void ScrollView::setContentSize(const Size& size) {
    Node::setContentSize(size);
    if (_inner)
        setInnerContainerSize(_inner->getContentSize());
}

// The container is never smaller than the view, which keeps the lower offset bound at or below
// zero.
void ScrollView::setInnerContainerSize(const Size& size) {
    Size view = getContentSize();
    Size s(std::max(size.width, view.width), std::max(size.height, view.height));
    // Keep the top edge where it was when the container grows (vertical lists read downwards).
    float oldTop = _inner->getPositionY() + _inner->getContentSize().height;
    bool hadSize = _inner->getContentSize().height > 0;
    _inner->setContentSize(s);
    if (hadSize) {
        // With y = -200 and height 600 the top is at 400; growing to 800 gives y = 400 - 800 =
        // -400, and the top stays put.
        _inner->setPositionY(oldTop - s.height);
    } else {
        // First real size: the top of the content is lined up with the top of the view.
        _inner->setPositionY(view.height - s.height);
    }
    _inner->setPosition(clampOffset(_inner->getPosition()));
}

// A view 300 high over a container 800 high gives -500, the offset that shows the top of the
// content.
Vec2 ScrollView::minContainerOffset() const {
    const Size& view = getContentSize();
    const Size& in = _inner->getContentSize();
    return Vec2(std::min(0.0f, view.width - in.width), std::min(0.0f, view.height - in.height));
}

Vec2 ScrollView::clampOffset(const Vec2& o) const {
    Vec2 lo = minContainerOffset();
    return Vec2(std::clamp(o.x, lo.x, 0.0f), std::clamp(o.y, lo.y, 0.0f));
}

bool ScrollView::outOfBounds() const {
    Vec2 o = getContentOffset();
    return !clampOffset(o).fuzzyEquals(o, 0.01f);
}

// An unchanged offset returns early, so the delegate is not called for a move of nothing.
void ScrollView::moveTo(const Vec2& offset) {
    if (offset == _inner->getPosition())
        return;
    _inner->setPosition(offset);
    if (_delegate)
        _delegate->scrollViewDidScroll(this);
}

// The offset is taken as given, without clamping; callers that need the bounds clamp first, as
// scrollBy() does.
void ScrollView::setContentOffset(const Vec2& offset, bool animated) {
    if (animated) {
        setContentOffsetInDuration(offset, kAnimatedOffsetTime);
        return;
    }
    _animating = _gliding = _bouncing = false;
    moveTo(offset);
}

void ScrollView::setContentOffsetInDuration(const Vec2& offset, float seconds) {
    _gliding = _bouncing = false;
    // Without this branch a zero duration would become a divisor in update().
    if (seconds <= 0) {
        _animating = false;
        moveTo(offset);
        return;
    }
    _animating = true;
    _animFrom = getContentOffset();
    _animTo = offset;
    _animTime = 0;
    _animDuration = seconds;
}

void ScrollView::scrollBy(const Vec2& delta) {
    const Vec2 d = _direction == Direction::Vertical ? Vec2(0, delta.y) : Vec2(delta.x, 0);
    setContentOffset(clampOffset(getContentOffset() + d));
}

void ScrollView::scrollToShow(const Rect& worldRect) {
    const Vec2 lo = convertToNodeSpace(Vec2(worldRect.getMinX(), worldRect.getMinY()));
    const Vec2 hi = convertToNodeSpace(Vec2(worldRect.getMaxX(), worldRect.getMaxY()));
    const Size& view = getContentSize();
    // The shift that brings one axis into view. In a view 400 long, a span from -30 to 50 gives
    // 30, one from 380 to 450 gives -50, and one already inside gives 0. The low edge is tested
    // first, so it wins when the span is longer than the view.
    auto along = [](float low, float high, float size) {
        if (low < 0)
            return -low;
        if (high > size)
            return size - high;
        return 0.0f;
    };
    scrollBy(Vec2(along(lo.x, hi.x, view.width), along(lo.y, hi.y, view.height)));
}

void ScrollView::jumpToPercentVertical(float percent) {
    float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // The lowest offset shows the top, hence 1 - p: with a minimum of -500, 0 percent gives -500,
    // 25 gives -375 and 100 gives 0.
    setContentOffset(Vec2(getContentOffset().x, minContainerOffset().y * (1.0f - p)));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
    float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    // No inversion here: offset 0 already shows the left edge, and the minimum shows the right
    // one.
    setContentOffset(Vec2(minContainerOffset().x * p, getContentOffset().y));
}

void ScrollView::scrollToPercentVertical(float percent, float seconds) {
    float p = std::clamp(percent, 0.0f, 100.0f) / 100.0f;
    setContentOffsetInDuration(Vec2(getContentOffset().x, minContainerOffset().y * (1.0f - p)),
                               seconds);
}

void ScrollView::addChild(Node* child) {
    _inner->addChild(child);
}
void ScrollView::addChild(Node* child, int z) {
    _inner->addChild(child, z);
}
void ScrollView::addChild(Node* child, int z, int tag) {
    _inner->addChild(child, z, tag);
}
void ScrollView::addChild(Node* child, int z, const std::string& name) {
    _inner->addChild(child, z, name);
}

void ScrollView::beginDrag(const Vec2& location) {
    _tracking = true;
    _dragging = false;
    _animating = _gliding = _bouncing = false;
    _touchStart = _touchLast = location;
    // Drops the samples of the previous drag, so its speed cannot leak into this one.
    _sampleCount = 0;
}

void ScrollView::dragTo(const Vec2& location) {
    Vec2 delta = location - _touchLast;
    _touchLast = location;
    if (_direction == Direction::Vertical)
        delta.x = 0;
    if (_direction == Direction::Horizontal)
        delta.y = 0;
    if (_direction == Direction::None)
        delta = Vec2();
    if (!_dragging) {
        Vec2 total = location - _touchStart;
        if (_direction == Direction::Vertical)
            total.x = 0;
        if (_direction == Direction::Horizontal)
            total.y = 0;
        // Small movements stay a press until the total reaches the threshold. Vertical steps of 5,
        // 5 and 4 points do nothing twice, then the third makes 14 and starts the drag.
        if (total.length() < kDragThreshold)
            return;
        _dragging = true;
        // Applies the whole distance since the touch began, so the content catches up with the
        // finger instead of lagging by the threshold.
        delta = total;
    }
    Vec2 o = getContentOffset() + delta;
    if (_bounce) {
        // Past an edge the content follows the finger at half speed.
        Vec2 c = clampOffset(getContentOffset());
        // Each axis is judged by the offset before this step, so the step that crosses an edge
        // still counts in full and the ones after it count half.
        if (getContentOffset().x != c.x)
            o.x = getContentOffset().x + delta.x * 0.5f;
        if (getContentOffset().y != c.y)
            o.y = getContentOffset().y + delta.y * 0.5f;
    } else {
        o = clampOffset(o);
    }
    // Newest sample first; the oldest of the eight falls off the end.
    for (int i = 7; i > 0; --i)
        _samples[i] = _samples[i - 1];
    _samples[0] = {_clock, delta};
    _sampleCount = std::min(8, _sampleCount + 1);
    moveTo(o);
}

void ScrollView::endDrag() {
    // Makes a second end for the same touch harmless.
    if (!_tracking)
        return;
    _tracking = false;
    bool wasDragging = _dragging;
    _dragging = false;
    _velocity = Vec2();
    if (wasDragging && _inertia) {
        // Velocity over the last 0.1 s of movement.
        Vec2 sum;
        float oldest = _clock;
        for (int i = 0; i < _sampleCount; ++i) {
            // A finger held still for longer than 0.1 s before release finds its newest sample too
            // old here, so the sum stays zero and nothing glides.
            if (_clock - _samples[i].time > 0.1f)
                break;
            sum += _samples[i].delta;
            oldest = _samples[i].time;
        }
        // With the clock at 2.00, steps of 10 points at 2.00, 1.95 and 1.85 count the first two:
        // 20 points over 0.05 s, or 400 points/s. The floor of one sixtieth prevents a division by
        // zero when the samples share one frame.
        float span = std::max(_clock - oldest, 1.0f / 60.0f);
        _velocity = sum / span;
    }
    _gliding = _velocity.length() > kStopSpeed;
    // A fast release past an edge glides first; update() turns it into a bounce once it has
    // slowed.
    _bouncing = !_gliding && _bounce && outOfBounds();
    if (!_bounce && outOfBounds())
        moveTo(clampOffset(getContentOffset()));
}

bool ScrollView::onTouchBegan(Touch* touch, Event*) {
    if (!_enabled || !_touchEnabled || !hitTest(touch->getLocation()))
        return false;
    for (const Node* n = this; n; n = n->getParent())
        if (!n->isVisible())
            return false;
    beginDrag(touch->getLocation());
    return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event*) {
    if (_tracking)
        dragTo(touch->getLocation());
}

void ScrollView::onTouchEnded(Touch*, Event*) {
    endDrag();
}

void ScrollView::onTouchCancelled(Touch*, Event*) {
    endDrag();
}

void ScrollView::interceptTouch(TouchEventType type, Widget* sender, Touch* touch) {
    if (!_enabled || !_touchEnabled)
        return;
    switch (type) {
        case TouchEventType::Began:
            beginDrag(touch->getLocation());
            break;
        case TouchEventType::Moved:
            if (!_tracking)
                return;
            dragTo(touch->getLocation());
            // Once the drag scrolls, the button's press is cancelled, so lifting the finger over
            // it does not click. The widget goes on forwarding the touch, and the drag continues.
            if (_dragging && sender)
                sender->cancelPress();
            break;
        case TouchEventType::Ended:
        case TouchEventType::Canceled:
            endDrag();
            break;
    }
}

void ScrollView::onEnter() {
    Widget::onEnter();
    // Inertia, bounce, animations and the clock that stamps drag samples all depend on update()
    // running.
    scheduleUpdate();
}

void ScrollView::update(float dt) {
    // Advances in every state, also during a drag, because the samples are timed by it.
    _clock += dt;
    if (_animating) {
        _animTime += dt;
        float t = std::min(1.0f, _animTime / _animDuration);
        // Fast start, slow finish: at half the time (t = 0.5) e is 0.75.
        float e = 1.0f - (1.0f - t) * (1.0f - t);  // ease out
        moveTo(_animFrom + (_animTo - _animFrom) * e);
        if (t >= 1.0f)
            _animating = false;
        return;
    }
    if (_tracking)
        return;
    if (_gliding) {
        bool outside = outOfBounds();
        if (outside && !_bounce) {
            moveTo(clampOffset(getContentOffset()));
            _gliding = false;
            return;
        }
        // Exponential decay makes the fading of the speed independent of the frame rate: at 3 per
        // second about 5 percent is left after one second.
        _velocity = _velocity * std::exp(-(outside ? kOutsideDecay : kGlideDecay) * dt);
        moveTo(getContentOffset() + _velocity * dt);
        // Past an edge the glide gives up below 200 points/s already, so that the spring takes
        // over early.
        if (_velocity.length() < kStopSpeed || (outside && _velocity.length() < 200.0f)) {
            _gliding = false;
            _bouncing = _bounce && outOfBounds();
        }
        return;
    }
    if (_bouncing) {
        Vec2 o = getContentOffset(), target = clampOffset(o);
        // The factor is capped at 1, so a long frame lands on the edge instead of overshooting:
        // 0.1 s would otherwise give 1.2.
        Vec2 next = o + (target - o) * std::min(1.0f, kBounceRate * dt);
        // The approach slows as it nears the edge and would drag on, so the last half point is
        // jumped.
        if (next.fuzzyEquals(target, 0.5f)) {
            next = target;
            _bouncing = false;
        }
        moveTo(next);
    }
}

void ScrollView::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!isVisible())
        return;
    if (!_clipping) {
        Widget::visit(renderer, parentTransform);
        return;
    }
    // The scissor needs this node's own transform included, whereas Widget::visit() is handed the
    // parent's. Push and pop must stay paired, or the clip would spread to nodes drawn later.
    AffineTransform t = getNodeToParentTransform().concat(parentTransform);
    renderer->pushScissor(t.applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height)));
    Widget::visit(renderer, parentTransform);
    renderer->popScissor();
}

}  // namespace engine
