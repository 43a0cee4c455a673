/*
 * Wraps a Label in a widget so that text can be laid out and touched like other controls. The
 * label is not a child node: the widget holds a reference to it, copies the label's size to itself
 * after changes to text or font, and draws it by hand. Text has its label from construction, while
 * TextBMFont builds one when a font file is set and keeps the string until then.
 */
#include "engine/ui/Text.h"

namespace engine {
namespace {

// Since the label is outside the node tree, opacity and colour are handed over at each draw. Zero
// anchor and position put its lower left corner on the widget's origin.
void drawLabel(Label* label, Node* owner, Renderer* renderer, const AffineTransform& t) {
    label->updateDisplayedOpacity(owner->getDisplayedOpacity());
    label->updateDisplayedColor(owner->getDisplayedColor());
    label->setAnchorPoint(Vec2::ZERO);
    label->setPosition(Vec2::ZERO);
    label->visit(renderer, t);
}

}  // namespace

Text::Text() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    _label = Label::createWithTTF("", "", 20);
    // Balanced by the release in the destructor.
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
    // The font goes first; setString() then measures the label with both in place.
    t->_label->setTTFFont(fontFile, fontSize);
    t->setString(text);
    return t;
}

void Text::setString(const std::string& text) {
    _label->setString(text);
    adapt();
}

void Text::setFontName(const std::string& fontFile) {
    _label->setTTFFont(fontFile, _label->getFontSize());
    adapt();
}

void Text::setFontSize(float size) {
    _label->setFontSize(size);
    adapt();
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
    // Stored directly, because setFntFile() creates the label from _text.
    t->_text = text;
    t->setFntFile(fntFile);
    return t;
}

void TextBMFont::setFntFile(const std::string& fntFile) {
    // A font change replaces the label, so a pointer taken earlier from getVirtualRenderer() must
    // not be kept across it.
    if (_label)
        _label->release();
    _label = Label::createWithBMFont(fntFile, _text, TextHAlignment::Center);
    _label->retain();
    Widget::setContentSize(_label->getContentSize());
}

void TextBMFont::setString(const std::string& text) {
    _text = text;
    // Without a font the string is only remembered, and the widget's size stays as it is.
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
