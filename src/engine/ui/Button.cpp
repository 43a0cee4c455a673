/*
 * Keeps three pictures and an optional title label for a clickable widget, and picks the picture
 * at draw time from the enabled, bright and highlighted flags. The title's font, size and colour
 * are stored apart from the label, which is built at the first non-empty text and can be dropped
 * and rebuilt from them. Loading the normal picture or changing the size, text or font size refits
 * the title.
 */
#include "engine/ui/Button.h"

#include "engine/ui/Text.h"

namespace engine {

Button::Button() {
    _touchEnabled = true;
    _swallow = true;
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

Button::~Button() {
    if (_title)
        _title->release();
}

Button* Button::create() {
    auto* b = new Button();
    b->autorelease();
    return b;
}

Button* Button::create(const std::string& normal, const std::string& pressed,
                       const std::string& disabled) {
    Button* b = create();
    b->loadTextures(normal, pressed, disabled);
    return b;
}

void Button::loadTextures(const std::string& normal, const std::string& pressed,
                          const std::string& disabled) {
    loadTextureNormal(normal);
    loadTexturePressed(pressed);
    loadTextureDisabled(disabled);
}

void Button::loadTextureNormal(const std::string& name) {
    _normal.load(name);
    adaptSize();
}
void Button::loadTexturePressed(const std::string& name) {
    _pressed.load(name);
}
void Button::loadTextureDisabled(const std::string& name) {
    _disabled.load(name);
}

// Reapplies the stored insets, so this and setCapInsets() may be called in either order.
void Button::setScale9Enabled(bool enabled) {
    _scale9 = enabled;
    setCapInsets(_insets);
}

void Button::setCapInsets(const Rect& insets) {
    _insets = insets;
    for (WidgetImage* img : {&_normal, &_pressed, &_disabled}) {
        if (_scale9) {
            img->setInsets(insets.origin.x, insets.origin.y, insets.size.width, insets.size.height);
        } else {
            img->setInsets(0, 0, 0, 0);
        }
    }
}

// An explicit size is final: once _sizeSet is true, later normal pictures no longer resize the
// button.
void Button::setContentSize(const Size& size) {
    _sizeSet = true;
    Widget::setContentSize(size);
    fitTitle();
}

// Goes to the base class's setContentSize(), because the button's own would set _sizeSet and
// freeze the size at the first picture.
void Button::adaptSize() {
    if (!_sizeSet && !_normal.empty())
        Widget::setContentSize(_normal.size());
    fitTitle();
}

// Passes the requested _titleSize, not the label's current size, so an earlier fit does not become
// the new starting point. A button 200 wide leaves 168 for the text.
void Button::fitTitle() {
    // The picture's rounded ends take about a tenth of its width on each side.
    if (_title && getContentSize().width > 0)
        fitLabel(_title, _titleSize, getContentSize().width * 0.84f, 0);
}

void Button::ensureTitle() {
    if (_title)
        return;
    // The length test keeps size() - 4 from wrapping round on short names.
    if (_titleFont.size() > 4 && _titleFont.compare(_titleFont.size() - 4, 4, ".fnt") == 0) {
        _title = Label::createWithBMFont(_titleFont, "", TextHAlignment::Center);
    } else {
        _title = Label::createWithTTF("", _titleFont, _titleSize, Size::ZERO,
                                      TextHAlignment::Center, TextVAlignment::Center);
    }
    _title->retain();
    _title->setColor(_titleColor);
}

void Button::setTitleText(const std::string& text) {
    if (!_title && text.empty())
        return;
    ensureTitle();
    _title->setString(text);
    fitTitle();
}

std::string Button::getTitleText() const {
    return _title ? _title->getString() : "";
}

void Button::setTitleFontName(const std::string& font) {
    if (font == _titleFont && _title)
        return;
    // The text lives only in the label, so it is copied before the release. With no text, the new
    // label waits for the next setTitleText().
    std::string text = getTitleText();
    _titleFont = font;
    if (_title) {
        _title->release();
        _title = nullptr;
    }
    if (!text.empty())
        setTitleText(text);
}

void Button::setTitleFontSize(float size) {
    _titleSize = size;
    if (_title)
        _title->setFontSize(size);
    fitTitle();
}

void Button::setTitleColor(const Color3B& color) {
    _titleColor = color;
    if (_title)
        _title->setColor(color);
}

// Disabled wins over pressed, and a look without a picture falls back to the normal one.
const WidgetImage& Button::currentImage() const {
    if ((!_enabled || !_bright) && !_disabled.empty())
        return _disabled;
    if (_highlighted && !_pressed.empty())
        return _pressed;
    return _normal;
}

void Button::draw(Renderer* renderer, const AffineTransform& transform) {
    AffineTransform t = transform;
    if (_highlighted && _pressed.empty() && _zoomOnPress) {
        // Grow by 10 % around the centre while held.
        float cx = _contentSize.width * 0.5f, cy = _contentSize.height * 0.5f;
        // With a width of 100, the edges x = 0 and x = 100 land at -5 and 105, while _contentSize
        // stays unchanged.
        t = AffineTransform::translation(-cx, -cy)
                .concat(AffineTransform::scale(1.1f, 1.1f))
                .concat(AffineTransform::translation(cx, cy))
                .concat(transform);
    }
    currentImage().draw(renderer, t, _contentSize, getDisplayedColor(), getDisplayedOpacity());
    if (_title && !_title->getString().empty()) {
        // The title is not a child, so the button hands it opacity, colour and position at each
        // draw.
        _title->updateDisplayedOpacity(getDisplayedOpacity());
        _title->updateDisplayedColor(getDisplayedColor());
        _title->setPosition(Vec2(_contentSize.width * 0.5f, _contentSize.height * 0.5f));
        _title->visit(renderer, t);
    }
}

}  // namespace engine
