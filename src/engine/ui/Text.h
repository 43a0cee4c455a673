// Text and TextBMFont: label widgets (TTF and bitmap font) the layout files and dialogs use.
//
// Each wraps a Label it draws itself; the widget's content size is the label's. Not touch
// enabled unless asked (then a tap is a click, like any widget).
#pragma once

#include <string>

#include "engine/render/Label.h"
#include "engine/ui/Widget.h"

namespace engine {

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontFile, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return _label->getString(); }
    void setFontName(const std::string& fontFile);
    void setFontSize(float size);
    float getFontSize() const { return _label->getFontSize(); }
    void setTextColor(const Color4B& color) { _label->setTextColor(color); }
    void enableOutline(const Color4B& color, int size);
    // A box the text wraps and aligns in; zero for the text's own size.
    void setTextAreaSize(const Size& size);
    void setTextHorizontalAlignment(TextHAlignment h);
    void setTextVerticalAlignment(TextVAlignment v);
    Label* getVirtualRenderer() const { return _label; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    Text();
    ~Text() override;
    void adapt() { Widget::setContentSize(_label->getContentSize()); }
    Label* _label = nullptr;
};

class TextBMFont : public Widget {
public:
    static TextBMFont* create();
    static TextBMFont* create(const std::string& text, const std::string& fntFile);

    void setFntFile(const std::string& fntFile);
    void setString(const std::string& text);
    const std::string& getString() const;
    Label* getVirtualRenderer() const { return _label; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    TextBMFont();
    ~TextBMFont() override;
    Label* _label = nullptr;  // null until a font is set
    std::string _text;
};

}  // namespace engine
