// Text and TextBMFont: label widgets (TTF and bitmap font) the layout files and dialogs use.
//
// Each wraps a Label it draws itself; the widget's content size is the label's. Not touch
// enabled unless asked (then a tap is a click, like any widget). A translated text may be
// longer than the one a layout was drawn for: a TTF text wider than its maximum width, or
// taller than its text box, is drawn at a smaller size until it fits (down to half size).
#pragma once

#include <string>

#include "engine/render/Label.h"
#include "engine/ui/Widget.h"

namespace engine {

// Sets `label` to the largest size up to `fontSize` (and no less than half of it) at which
// its text is at most `maxWidth` wide and `maxHeight` high (0: no limit). TTF labels only.
void fitLabel(Label* label, float fontSize, float maxWidth, float maxHeight);

class Text : public Widget {
public:
    static Text* create();
    static Text* create(const std::string& text, const std::string& fontFile, float fontSize);

    void setString(const std::string& text);
    const std::string& getString() const { return _label->getString(); }
    void setFontName(const std::string& fontFile);
    void setFontSize(float size);
    // The size asked for; the label may be drawn smaller to fit (see the file comment).
    float getFontSize() const { return _fontSize; }
    // The widest the text may be drawn (0: no limit); a text box limits it too.
    void setMaxWidth(float width);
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
    // Fits the label (see fitLabel) and takes its size.
    void adapt();
    Label* _label = nullptr;
    float _fontSize = 20;
    float _maxWidth = 0;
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
