/*
 * Draws the small controls from WidgetImage members and turns touches or keys into value changes.
 * Loading a picture usually also gives the widget its size, and draw() then stretches the pictures
 * over _contentSize with the displayed colour and opacity. Slider and CheckBox let the Widget
 * handlers track the press through _pressing and _highlighted, and add their own value and event
 * on top. Both declare a _listener of their own that hides the touch listener of the same name in
 * Widget, so in their methods the name means the value callback. Values set from code, by
 * setPercent or setSelected, report nothing.
 */
#include "engine/ui/Widgets.h"

#include <algorithm>
#include <cmath>

#include "engine/render/QuadUtil.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"

namespace engine {

// ---- ImageView ----------------------------------------------------------------------

ImageView* ImageView::create() {
    auto* v = new ImageView();
    v->autorelease();
    return v;
}

ImageView* ImageView::create(const std::string& image) {
    ImageView* v = create();
    v->loadTexture(image);
    return v;
}

// The picture gives the widget its size until setContentSize has been called from outside. The
// call is qualified with Widget:: because the override here would set _sizeSet, and a later
// picture could then no longer resize the view.
void ImageView::loadTexture(const std::string& image) {
    _image.load(image);
    if (!_sizeSet && !_image.empty())
        Widget::setContentSize(_image.size());
}

// Applies the remembered insets again, so setCapInsets and setScale9Enabled may be called in
// either order. Switching off clears only the picture's insets; _insets keeps them for the next
// switch on.
void ImageView::setScale9Enabled(bool enabled) {
    _scale9 = enabled;
    setCapInsets(_insets);
}

void ImageView::setCapInsets(const Rect& r) {
    _insets = r;
    if (_scale9) {
        _image.setInsets(r.origin.x, r.origin.y, r.size.width, r.size.height);
    } else {
        _image.setInsets(0, 0, 0, 0);
    }
}

void ImageView::setContentSize(const Size& size) {
    _sizeSet = true;
    Widget::setContentSize(size);
}

void ImageView::draw(Renderer* renderer, const AffineTransform& transform) {
    _image.draw(renderer, transform, _contentSize, getDisplayedColor(), getDisplayedOpacity());
}

// ---- Slider -------------------------------------------------------------------------

Slider::Slider() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _touchEnabled = true;
}

Slider* Slider::create() {
    auto* s = new Slider();
    s->autorelease();
    return s;
}

// Each bar that loads sets the slider's size, even over a size set earlier. The progress picture
// and the balls leave it alone, so the bar's width is what the percent is measured against.
void Slider::loadBarTexture(const std::string& image) {
    _bar.load(image);
    if (!_bar.empty())
        Widget::setContentSize(_bar.size());
}
void Slider::loadProgressBarTexture(const std::string& image) {
    _progress.load(image);
}
void Slider::loadSlidBallTextures(const std::string& normal, const std::string& pressed,
                                  const std::string& disabled) {
    _ball.load(normal);
    _ballPressed.load(pressed);
    _ballDisabled.load(disabled);
}

void Slider::setPercent(int percent) {
    _percent = std::clamp(percent, 0, 100);
}

// Maps the point's x across the bar to a whole percent, clamped at both ends. On a bar 300 wide, x
// = 100 gives 33.3 and so 33, x = -12 gives 0 and x = 330 gives 100. A bar without width keeps the
// present percent, which avoids the division by zero.
int Slider::percentAt(const Vec2& worldPoint) const {
    if (_contentSize.width <= 0)
        return _percent;
    float x = convertToNodeSpace(worldPoint).x;
    return std::clamp(int(std::lround(x / _contentSize.width * 100.0f)), 0, 100);
}

bool Slider::hitTest(const Vec2& worldPoint) const {
    if (Widget::hitTest(worldPoint))
        return true;
    // The ball may stick out of the bar.
    Size b = _ball.size();
    Vec2 p = convertToNodeSpace(worldPoint);
    float cx = _contentSize.width * float(_percent) / 100.0f, cy = _contentSize.height * 0.5f;
    return Rect(cx - b.width * 0.5f, cy - b.height * 0.5f, b.width, b.height).containsPoint(p);
}

bool Slider::onFocusKey(KeyCode key) {
    // Reporting these keys as used keeps them from becoming a tap on the centre, which would throw
    // the ball to the middle.
    if (key == KeyCode::Enter || key == KeyCode::Space)
        return true;
    if (key != KeyCode::Left && key != KeyCode::Right)
        return false;
    const int before = _percent;
    setPercent(_percent + (key == KeyCode::Right ? kKeyStep : -kKeyStep));
    // From 95, Right asks for 105 and the clamp makes it 100, which is reported. From 100 nothing
    // changes and no event goes out, but the key still counts as used.
    if (_percent != before) {
        emit(EventType::PercentChanged);
        emit(EventType::SlideBallUp);
    }
    return true;
}

void Slider::emit(EventType type) {
    // The listener may drop the last outside reference to the slider, so this one holds it until
    // the call returns.
    RefPtr<Slider> keep(this);
    if (_listener)
        _listener(this, type);
}

// The base handler decides whether the touch is taken at all. Ball down goes out before the ball
// jumps to the finger, so a listener still reads the old percent in it; percent changed follows
// only if the jump altered the value.
bool Slider::onTouchBegan(Touch* touch, Event* event) {
    if (!Widget::onTouchBegan(touch, event))
        return false;
    emit(EventType::SlideBallDown);
    int p = percentAt(touch->getLocation());
    if (p != _percent) {
        _percent = p;
        emit(EventType::PercentChanged);
    }
    return true;
}

// The base handler is not called here. The drag goes on as long as _pressing is set, even with the
// finger off the bar, and percentAt holds the value within 0 to 100.
void Slider::onTouchMoved(Touch* touch, Event*) {
    if (!_pressing)
        return;
    int p = percentAt(touch->getLocation());
    if (p != _percent) {
        _percent = p;
        emit(EventType::PercentChanged);
    }
}

void Slider::onTouchEnded(Touch* touch, Event* event) {
    // Read before the base handler runs, since that handler ends the press and the flag could no
    // longer tell whether this touch was being tracked.
    bool pressing = _pressing;
    Widget::onTouchEnded(touch, event);
    if (pressing)
        emit(EventType::SlideBallUp);
}

void Slider::onTouchCancelled(Touch* touch, Event* event) {
    bool pressing = _pressing;
    Widget::onTouchCancelled(touch, event);
    if (pressing)
        emit(EventType::SlideBallCancel);
}

void Slider::draw(Renderer* renderer, const AffineTransform& t) {
    Color3B c = getDisplayedColor();
    uint8_t o = getDisplayedOpacity();
    _bar.draw(renderer, t, _contentSize, c, o);
    float p = float(_percent) / 100.0f;
    // The progress picture gets the same box as the bar and is cut at p, so it is uncovered rather
    // than squeezed.
    if (p > 0)
        _progress.draw(renderer, t, _contentSize, c, o, 0, p);
    // Disabled wins over pressed, and a state without a picture falls back to the normal ball.
    const WidgetImage& ball = !_enabled && !_ballDisabled.empty()     ? _ballDisabled
                              : _highlighted && !_ballPressed.empty() ? _ballPressed
                                                                      : _ball;
    Size b = ball.size();
    // Centres the ball on the percent position in the bar's space, then applies the bar's own
    // transform. With width 200, a ball 40 wide and 25 percent, the left edge is at 50 - 20 = 30.
    // At 0 and 100 half the ball hangs over the end.
    AffineTransform at = AffineTransform::translation(_contentSize.width * p - b.width * 0.5f,
                                                      (_contentSize.height - b.height) * 0.5f)
                             .concat(t);
    ball.draw(renderer, at, b, c, o);
}

// ---- CheckBox -----------------------------------------------------------------------

CheckBox::CheckBox() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _touchEnabled = true;
}

CheckBox* CheckBox::create() {
    auto* c = new CheckBox();
    c->autorelease();
    return c;
}

CheckBox* CheckBox::create(const std::string& background, const std::string& cross) {
    CheckBox* c = create();
    // The empty names leave those states without a picture, and draw() falls back to the
    // background and cross given here.
    c->loadTextures(background, "", cross, "", "");
    return c;
}

void CheckBox::loadTextures(const std::string& background, const std::string& backgroundSelected,
                            const std::string& cross, const std::string& backgroundDisabled,
                            const std::string& crossDisabled) {
    _bg.load(background);
    _bgSelected.load(backgroundSelected);
    _cross.load(cross);
    _bgDisabled.load(backgroundDisabled);
    _crossDisabled.load(crossDisabled);
    if (!_bg.empty())
        Widget::setContentSize(_bg.size());
}

void CheckBox::onTouchEnded(Touch* touch, Event* event) {
    // Taken before the base handler changes the press state. _highlighted is true only while the
    // touch is inside, so letting go outside does not toggle.
    bool click = _pressing && _highlighted;
    Widget::onTouchEnded(touch, event);
    // _enabled is looked at after the base handler, because a callback run from there may have
    // disabled the box.
    if (!click || !_enabled)
        return;
    // Flipped before the listener runs, so isSelected() already gives the new state inside it.
    _selected = !_selected;
    RefPtr<CheckBox> keep(this);
    if (_listener)
        _listener(this, _selected ? EventType::Selected : EventType::Unselected);
}

void CheckBox::draw(Renderer* renderer, const AffineTransform& t) {
    Color3B c = getDisplayedColor();
    uint8_t o = getDisplayedOpacity();
    bool off = !_enabled || !_bright;
    // The selected background also serves as the pressed look, and the disabled one goes before
    // both. The cross is drawn over the full background box, whatever its own size.
    const WidgetImage& bg = off && !_bgDisabled.empty()                           ? _bgDisabled
                            : (_highlighted || _selected) && !_bgSelected.empty() ? _bgSelected
                                                                                  : _bg;
    bg.draw(renderer, t, _contentSize, c, o);
    if (_selected) {
        const WidgetImage& cross = off && !_crossDisabled.empty() ? _crossDisabled : _cross;
        cross.draw(renderer, t, _contentSize, c, o);
    }
}

// ---- LoadingBar ---------------------------------------------------------------------

LoadingBar* LoadingBar::create() {
    auto* b = new LoadingBar();
    b->autorelease();
    return b;
}

LoadingBar* LoadingBar::create(const std::string& image, float percent) {
    LoadingBar* b = create();
    b->loadTexture(image);
    b->setPercent(percent);
    return b;
}

void LoadingBar::loadTexture(const std::string& image) {
    _image.load(image);
    if (!_sizeSet && !_image.empty())
        Widget::setContentSize(_image.size());
}

void LoadingBar::setPercent(float percent) {
    _percent = std::clamp(percent, 0.0f, 100.0f);
}

void LoadingBar::setContentSize(const Size& size) {
    _sizeSet = true;
    Widget::setContentSize(size);
}

void LoadingBar::draw(Renderer* renderer, const AffineTransform& t) {
    float p = _percent / 100.0f;
    if (p <= 0)
        return;
    // Left shows the picture from its left edge, Right from its right edge. At 30 percent, Left
    // draws 0 to 0.3 and Right draws 0.7 to 1.
    if (_direction == Direction::Left) {
        _image.draw(renderer, t, _contentSize, getDisplayedColor(), getDisplayedOpacity(), 0, p);
    } else {
        _image.draw(renderer, t, _contentSize, getDisplayedColor(), getDisplayedOpacity(), 1 - p,
                    1);
    }
}

// ---- Panel --------------------------------------------------------------------------

Panel* Panel::create() {
    auto* p = new Panel();
    p->autorelease();
    return p;
}

void Panel::setBackGroundColor(const Color3B& color, uint8_t opacity) {
    _hasColor = true;
    _bgColor = color;
    _bgOpacity = opacity;
}

void Panel::setBackGroundImage(const std::string& image) {
    _image.load(image);
}

// The insets are not remembered as in ImageView: switching scale-9 on again needs them passed
// again.
void Panel::setBackGroundImageScale9Enabled(bool enabled, const Rect& r) {
    if (enabled) {
        _image.setInsets(r.origin.x, r.origin.y, r.size.width, r.size.height);
    } else {
        _image.setInsets(0, 0, 0, 0);
    }
}

void Panel::draw(Renderer* renderer, const AffineTransform& t) {
    if (_hasColor) {
        // The panel's colour and opacity are multiplied by the displayed ones and divided by 255
        // in int, rounding down: 200 under a tint of 128 gives 100. The picture is drawn
        // afterwards and so lies over the colour.
        Quad q = makeQuad(t, 0, 0, _contentSize.width, _contentSize.height, FrameUVs(),
                          colourVertex(Color3B(uint8_t(_bgColor.r * getDisplayedColor().r / 255),
                                               uint8_t(_bgColor.g * getDisplayedColor().g / 255),
                                               uint8_t(_bgColor.b * getDisplayedColor().b / 255)),
                                       uint8_t(_bgOpacity * getDisplayedOpacity() / 255)));
        renderer->drawQuads(TextureCache::getInstance()->getWhiteTexture(), BlendMode::Normal, &q,
                            1);
    }
    _image.draw(renderer, t, _contentSize, getDisplayedColor(), getDisplayedOpacity());
}

void Panel::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!isVisible())
        return;
    if (!_clipping) {
        Widget::visit(renderer, parentTransform);
        return;
    }
    // The scissor needs the panel's full transform, while Widget::visit takes the parent's, as in
    // the branch above. Push and pop must stay paired around the visit, or the clip would reach
    // nodes drawn later.
    AffineTransform t = getNodeToParentTransform().concat(parentTransform);
    renderer->pushScissor(t.applyToRect(Rect(0, 0, _contentSize.width, _contentSize.height)));
    Widget::visit(renderer, parentTransform);
    renderer->popScissor();
}

}  // namespace engine
