// WidgetImage: the picture a widget draws for one of its states (a button's normal look, a
// slider's bar): a sprite frame stretched to a size, either plainly or as a scale-9 image
// whose corners keep their size. Widgets draw these themselves, so they never show up
// among the widget's children.
#pragma once

#include <string>

#include "engine/core/Ref.h"
#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

class WidgetImage {
public:
    // Loads by frame name or image path; an empty name clears. False (logged) when missing.
    bool load(const std::string& name);
    void setFrame(SpriteFrame* frame) { _frame = frame; }
    SpriteFrame* frame() const { return _frame.get(); }
    const std::string& name() const { return _name; }
    bool empty() const { return !_frame; }
    // The picture's own size (untrimmed), or zero.
    Size size() const { return _frame ? _frame->getOriginalSize() : Size(); }

    // Scale-9 insets in picture pixels (left, top, right, bottom); all zero turns it off.
    void setInsets(float left, float top, float right, float bottom);
    bool isScale9() const { return _scale9; }

    // Draws the picture over (0, 0)–`box` of the node space `t` maps; (s0..s1, t0..t1)
    // picks a part of it (progress bars), 0..1 for the whole.
    void draw(Renderer* renderer, const AffineTransform& t, const Size& box, const Color3B& tint,
              uint8_t opacity, float s0 = 0, float s1 = 1) const;

private:
    RefPtr<SpriteFrame> _frame;
    std::string _name;
    bool _scale9 = false;
    float _l = 0, _t = 0, _r = 0, _b = 0;
};

}  // namespace engine
