// ImageView, Slider, CheckBox, LoadingBar and Panel: the smaller UI widgets.
//
// - ImageView: one picture (sheet frame or image file), optionally scale-9 to its size.
// - Slider: a bar, a progress bar filled to the percent (0..100) and a ball; dragging sets
//   the percent, and so do left and right while it has the keyboard focus. Events: percent
//   changed, ball down, ball up, cancelled.
// - CheckBox: background and cross pictures; a tap toggles "selected" and reports it.
// - LoadingBar: a picture shown up to its percent (clamped 0..100), from the left or right.
// - Panel: a container that may draw a colour or a picture behind its children and clip them.
#pragma once

#include <functional>
#include <string>

#include "engine/ui/Widget.h"
#include "engine/ui/WidgetImage.h"

namespace engine {

class ImageView : public Widget {
public:
    static ImageView* create();
    static ImageView* create(const std::string& image);

    void loadTexture(const std::string& image);
    const std::string& getTextureName() const { return _image.name(); }
    SpriteFrame* getSpriteFrame() const { return _image.frame(); }
    void setScale9Enabled(bool enabled);
    void setCapInsets(const Rect& insets);  // (left, top, right, bottom) as x, y, w, h
    void setContentSize(const Size& size) override;
    Size getVirtualRendererSize() const { return _image.size(); }

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    ImageView() { setAnchorPoint(Vec2(0.5f, 0.5f)); }
    WidgetImage _image;
    bool _scale9 = false;
    Rect _insets;
    bool _sizeSet = false;
};

class Slider : public Widget {
public:
    enum class EventType { PercentChanged, SlideBallDown, SlideBallUp, SlideBallCancel };
    using Listener = std::function<void(Ref* sender, EventType type)>;

    static Slider* create();

    void loadBarTexture(const std::string& image);
    void loadProgressBarTexture(const std::string& image);
    void loadSlidBallTextures(const std::string& normal, const std::string& pressed = "",
                              const std::string& disabled = "");
    void setPercent(int percent);
    int getPercent() const { return _percent; }
    void addEventListener(const Listener& listener) { _listener = listener; }

    // With the focus: left and right move the ball by a tenth and report it as a slide that
    // was let go (percent changed, ball up); Enter and Space do nothing (a tap would jump).
    bool isFocusable() const override { return acceptsTouchesNow(); }
    bool onFocusKey(KeyCode key) override;
    static constexpr int kKeyStep = 10;

    bool hitTest(const Vec2& worldPoint) const override;
    bool onTouchBegan(Touch* touch, Event* event) override;
    void onTouchMoved(Touch* touch, Event* event) override;
    void onTouchEnded(Touch* touch, Event* event) override;
    void onTouchCancelled(Touch* touch, Event* event) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    Slider();
    int percentAt(const Vec2& worldPoint) const;
    void emit(EventType type);
    WidgetImage _bar, _progress, _ball, _ballPressed, _ballDisabled;
    int _percent = 0;
    Listener _listener;
};

class CheckBox : public Widget {
public:
    enum class EventType { Selected, Unselected };
    using Listener = std::function<void(Ref* sender, EventType type)>;

    static CheckBox* create();
    static CheckBox* create(const std::string& background, const std::string& cross);

    void loadTextures(const std::string& background, const std::string& backgroundSelected,
                      const std::string& cross, const std::string& backgroundDisabled,
                      const std::string& crossDisabled);
    void setSelected(bool selected) { _selected = selected; }
    bool isSelected() const { return _selected; }
    void addEventListener(const Listener& listener) { _listener = listener; }

    // It takes the focus; Enter or Space toggles it like a tap.
    bool isFocusable() const override { return acceptsTouchesNow(); }

    void onTouchEnded(Touch* touch, Event* event) override;
    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    CheckBox();
    WidgetImage _bg, _bgSelected, _cross, _bgDisabled, _crossDisabled;
    bool _selected = false;
    Listener _listener;
};

class LoadingBar : public Widget {
public:
    enum class Direction { Left, Right };

    static LoadingBar* create();
    static LoadingBar* create(const std::string& image, float percent = 0);

    void loadTexture(const std::string& image);
    void setPercent(float percent);
    float getPercent() const { return _percent; }
    void setDirection(Direction d) { _direction = d; }
    Direction getDirection() const { return _direction; }
    void setContentSize(const Size& size) override;

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    LoadingBar() { setAnchorPoint(Vec2(0.5f, 0.5f)); }
    WidgetImage _image;
    float _percent = 0;
    Direction _direction = Direction::Left;
    bool _sizeSet = false;
};

class Panel : public Widget {
public:
    static Panel* create();

    // Draws a plain colour behind the children.
    void setBackGroundColor(const Color3B& color, uint8_t opacity = 255);
    void setBackGroundImage(const std::string& image);
    void setBackGroundImageScale9Enabled(bool enabled, const Rect& insets = Rect());
    void setClippingEnabled(bool enabled) { _clipping = enabled; }
    bool isClippingEnabled() const { return _clipping; }
    bool isClippingChildren() const override { return _clipping; }

    void draw(Renderer* renderer, const AffineTransform& transform) override;
    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;

protected:
    Panel() = default;
    bool _hasColor = false;
    Color3B _bgColor;
    uint8_t _bgOpacity = 255;
    WidgetImage _image;
    bool _clipping = false;
};

}  // namespace engine
