// Button: a clickable picture with normal, pressed and disabled looks and an optional title.
//
// Touch-enabled and swallowing from the start (see Widget). The pressed look shows while
// a touch that began on the button is held inside it (without a pressed picture the normal
// one shows, slightly enlarged); the disabled look shows when the button is disabled or not
// bright. The content size follows the normal picture unless set; pictures stretch to it
// (scale-9 when insets are set). The title is a TTF or BMFont label centred on the button;
// a TTF title too wide for the button is drawn smaller (fitLabel).
#pragma once

#include <string>

#include "engine/render/Label.h"
#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace engine {

class Button : public Widget {
public:
    static Button* create();
    static Button* create(const std::string& normal, const std::string& pressed = "",
                          const std::string& disabled = "");

    void loadTextures(const std::string& normal, const std::string& pressed,
                      const std::string& disabled);
    void loadTextureNormal(const std::string& name);
    void loadTexturePressed(const std::string& name);
    void loadTextureDisabled(const std::string& name);
    void setScale9Enabled(bool enabled);
    void setCapInsets(const Rect& insets);  // (left, top, right, bottom) as x, y, w, h
    void setContentSize(const Size& size) override;

    void setTitleText(const std::string& text);
    std::string getTitleText() const;
    // A ".fnt" name makes a bitmap-font title, anything else a TTF one.
    void setTitleFontName(const std::string& font);
    void setTitleFontSize(float size);
    void setTitleColor(const Color3B& color);
    Label* getTitleRenderer() const { return _title; }
    // Enlarges the button a little while pressed (on by default when no pressed picture).
    void setPressedActionEnabled(bool enabled) { _zoomOnPress = enabled; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    Button();
    ~Button() override;
    void adaptSize();
    void ensureTitle();
    void fitTitle();
    const WidgetImage& currentImage() const;

    WidgetImage _normal, _pressed, _disabled;
    bool _scale9 = false;
    Rect _insets;
    bool _sizeSet = false;
    bool _zoomOnPress = true;
    Label* _title = nullptr;  // retained, drawn by the button (not a child)
    std::string _titleFont;
    float _titleSize = 24;
    Color3B _titleColor = Color3B::WHITE;
};

}  // namespace engine
