/*
 * Keeps a label inside its widget: each change of text, font, size, outline or box in a TTF widget
 * goes through adapt(), which refits the label from the requested size and copies the label's size
 * to the widget. The bitmap font widget only copies the size, since fitting leaves such labels
 * alone. Neither label is a child node, so the widgets hold a reference to it and pass on their
 * own opacity, colour and transform at draw time.
 */
#include "engine/ui/Text.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

void drawLabel(Label* label, Node* owner, Renderer* renderer, const AffineTransform& t) {
    label->updateDisplayedOpacity(owner->getDisplayedOpacity());
    label->updateDisplayedColor(owner->getDisplayedColor());
    // Anchor and position are zeroed at each draw so that the label's corner lies on the widget's
    // origin, whatever a caller set through getVirtualRenderer().
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2::ZERO);
    label->visit(renderer, t);
}

}  // namespace

void fitLabel(Label* label, float fontSize, float maxWidth, float maxHeight) {
    if (!label || label->isBMFont())
        return;
    // Starting again from the full size lets a label that was shrunk for a long text grow back for
    // a shorter one.
    label->setFontSize(fontSize);
    const float smallest = std::max(1.0f, std::floor(fontSize * 0.5f));
    // Each step shrinks by what the overflow asks, but by at least a pixel and at most a
    // tenth: wrapped text fills its lines anew at every size, so a big jump overshoots.
    for (int step = 0; step < 12 && label->getFontSize() > smallest; ++step) {
        const Size text = label->getTextSize();
        float scale = 1;
        if (maxWidth > 0 && text.width > maxWidth)
            scale = std::min(scale, maxWidth / text.width);
        // The floor of 0.9 applies only when the height overflows, and then to the width's ratio
        // too. Size 40 at twice the allowed height goes to 36; at 160 wide for 100, with the
        // height fitting, it goes straight to 25.
        if (maxHeight > 0 && text.height > maxHeight)
            scale = std::max(0.9f, std::min(scale, maxHeight / text.height));
        if (scale >= 1)
            return;
        const float current = label->getFontSize();
        // Subtracting one keeps fractional sizes moving: 20.5 at a scale of 0.99 floors to 20, but
        // 19.5 is taken.
        label->setFontSize(std::max(smallest, std::min(current - 1, std::floor(current * scale))));
    }
}

Text::Text() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _label = Label::createWithTTF("", "", 20);
    _label->retain();
}

Text::~Text() {
    _label->release();
}

Text* Text::create() {
    auto* t = new Text();
    t->autorelease();
    return t;
}

Text* Text::create(const std::string& text, const std::string& fontFile, float fontSize) {
    Text* t = create();
    // The size must be stored before setString(), whose adapt() fits from _fontSize.
    t->_fontSize = fontSize;
    t->_label->setTTFFont(fontFile, fontSize);
    t->setString(text);
    return t;
}

void Text::setString(const std::string& text) {
    _label->setString(text);
    adapt();
}

void Text::setFontName(const std::string& fontFile) {
    _label->setTTFFont(fontFile, _fontSize);
    adapt();
}

void Text::setFontSize(float size) {
    _fontSize = size;
    adapt();
}

void Text::setMaxWidth(float width) {
    _maxWidth = std::max(0.0f, width);
    adapt();
}

void Text::adapt() {
    const Size& box = _label->getDimensions();
    float maxWidth = box.width > 0 ? box.width : 0;
    // Zero means no limit, so the smaller width wins only when both are set: a box of 200 with a
    // maximum of 150 gives 150, and so does no box.
    if (_maxWidth > 0)
        maxWidth = maxWidth > 0 ? std::min(maxWidth, _maxWidth) : _maxWidth;
    fitLabel(_label, _fontSize, maxWidth, box.height);
    Widget::setContentSize(_label->getContentSize());
}

void Text::enableOutline(const Color4B& color, int size) {
    _label->enableOutline(color, size);
    adapt();
}

void Text::setTextAreaSize(const Size& size) {
    _label->setDimensions(size.width, size.height);
    adapt();
}

void Text::setTextHorizontalAlignment(TextHAlignment h) {
    _label->setHorizontalAlignment(h);
}
void Text::setTextVerticalAlignment(TextVAlignment v) {
    _label->setVerticalAlignment(v);
}

void Text::draw(Renderer* renderer, const AffineTransform& transform) {
    drawLabel(_label, this, renderer, transform);
}

TextBMFont::TextBMFont() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
}

TextBMFont::~TextBMFont() {
    if (_label)
        _label->release();
}

TextBMFont* TextBMFont::create() {
    auto* t = new TextBMFont();
    t->autorelease();
    return t;
}

TextBMFont* TextBMFont::create(const std::string& text, const std::string& fntFile) {
    TextBMFont* t = create();
    // Stored first because setFntFile() builds the label from _text.
    t->_text = text;
    t->setFntFile(fntFile);
    return t;
}

void TextBMFont::setFntFile(const std::string& fntFile) {
    if (_label)
        _label->release();
    // Only _text carries over to the new label; settings made on the old one through
    // getVirtualRenderer() are lost.
    _label = Label::createWithBMFont(fntFile, _text, TextHAlignment::Center);
    _label->retain();
    Widget::setContentSize(_label->getContentSize());
}

void TextBMFont::setString(const std::string& text) {
    _text = text;
    // Before a font is set the text is just remembered, and the content size stays as it was.
    if (!_label)
        return;
    _label->setString(text);
    Widget::setContentSize(_label->getContentSize());
}

const std::string& TextBMFont::getString() const {
    return _text;
}

void TextBMFont::draw(Renderer* renderer, const AffineTransform& transform) {
    if (_label)
        drawLabel(_label, this, renderer, transform);
}

}  // namespace engine
