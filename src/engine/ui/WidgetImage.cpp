/*
 * Turns a sprite frame into textured quads stretched over a box: one quad for a plain picture, up
 * to nine for a scale-9 one. Loading and setting insets only store state, and draw works
 * everything out from it on each call, so the two may come in either order and the insets stay
 * when the picture changes.
 */
#include "engine/ui/WidgetImage.h"

#include <algorithm>

#include "engine/render/QuadUtil.h"
#include "engine/render/SpriteFrameCache.h"

namespace engine {

// The name is kept even when the lookup fails, so name() still tells what was asked for while
// empty() is true.
bool WidgetImage::load(const std::string& name) {
    _name = name;
    if (name.empty()) {
        _frame = nullptr;
        return true;
    }
    SpriteFrame* f = SpriteFrameCache::getInstance()->findFrame(name);
    _frame = f;
    return f != nullptr;
}

void WidgetImage::setInsets(float left, float top, float right, float bottom) {
    _l = std::max(0.0f, left);
    _t = std::max(0.0f, top);
    _r = std::max(0.0f, right);
    _b = std::max(0.0f, bottom);
    // Negative insets were raised to 0 above, so one positive inset is enough to turn scale-9 on.
    _scale9 = _l + _t + _r + _b > 0;
}

void WidgetImage::draw(Renderer* renderer, const AffineTransform& t, const Size& box,
                       const Color3B& tint, uint8_t opacity, float s0, float s1) const {
    if (!_frame || opacity == 0 || box.width <= 0 || box.height <= 0 || s1 <= s0)
        return;
    FrameUVs uv(_frame.get());
    Vertex colour = colourVertex(tint, opacity);
    Texture2D* tex = _frame->getTexture();
    if (!_scale9) {
        const Size& orig = _frame->getOriginalSize();
        const Rect& r = _frame->getRect();
        // A trimmed frame fills only its share of the box. With an original width of 100, a
        // trimmed width of 60, an offset of 10 and a box of 200, sx is 2 and the quad runs from
        // (10 + 20) * 2 = 60 to 180.
        float sx = orig.width > 0 ? box.width / orig.width : 1,
              sy = orig.height > 0 ? box.height / orig.height : 1;
        float x0 = (_frame->getOffset().x + (orig.width - r.size.width) * 0.5f) * sx;
        float y0 = (_frame->getOffset().y + (orig.height - r.size.height) * 0.5f) * sy;
        float x1 = x0 + r.size.width * sx, y1 = y0 + r.size.height * sy;
        float w = x1 - x0;
        Quad q = makeQuad(t, x0 + w * s0, y0, x0 + w * s1, y1, uv, colour, s0, 0, s1, 1);
        renderer->drawQuads(tex, BlendMode::Normal, &q, 1);
        return;
    }
    // Scale 9: corners keep their size, edges stretch one way, the middle both ways.
    Size pic = _frame->getRect().size;
    // Insets stop at half the picture and corners at half the box, so opposite sides never cross.
    // A 40 wide picture with insets of 10 gives columns 0, 10, 90, 100 in a box of 100. In a box
    // of 12 they are 0, 6, 6, 12, and the empty middle column is skipped below.
    float l = std::min(_l, pic.width * 0.5f), r = std::min(_r, pic.width * 0.5f);
    float b = std::min(_b, pic.height * 0.5f), tp = std::min(_t, pic.height * 0.5f);
    float xs[4] = {0, std::min(l, box.width * 0.5f), std::max(box.width - r, box.width * 0.5f),
                   box.width};
    float ys[4] = {0, std::min(b, box.height * 0.5f), std::max(box.height - tp, box.height * 0.5f),
                   box.height};
    float ss[4] = {0, l / pic.width, 1 - r / pic.width, 1};
    float ts[4] = {0, b / pic.height, 1 - tp / pic.height, 1};
    Quad quads[9];
    int n = 0;
    float cutX = box.width * s1, startX = box.width * s0;
    for (int j = 0; j < 3; ++j) {
        for (int i = 0; i < 3; ++i) {
            // Cuts each column to the s0..s1 part of the box and moves its texture edges by the
            // same share. In the 100 wide example with s1 = 0.5, the middle column 10..90 ends at
            // 50, a1 is 0.5 and u1 is 0.25 + 0.5 * 0.5 = 0.5.
            float qx0 = std::max(xs[i], startX), qx1 = std::min(xs[i + 1], cutX);
            if (qx1 <= qx0 || ys[j + 1] <= ys[j])
                continue;
            float span = xs[i + 1] - xs[i];
            float a0 = span > 0 ? (qx0 - xs[i]) / span : 0,
                  a1 = span > 0 ? (qx1 - xs[i]) / span : 1;
            float u0 = ss[i] + (ss[i + 1] - ss[i]) * a0, u1 = ss[i] + (ss[i + 1] - ss[i]) * a1;
            quads[n++] =
                makeQuad(t, qx0, ys[j], qx1, ys[j + 1], uv, colour, u0, ts[j], u1, ts[j + 1]);
        }
    }
    renderer->drawQuads(tex, BlendMode::Normal, quads, n);
}

}  // namespace engine
