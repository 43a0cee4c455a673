/*
 * Creates frames that tie a texture to a rectangle, and converts that rectangle into texture
 * coordinates. The whole-texture factory fills in a full rect and delegates to the general one,
 * which takes the texture reference that the destructor gives back.
 */
#include "engine/render/SpriteFrame.h"

namespace engine {

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture) {
    if (!texture)
        return nullptr;
    Size s = texture->getContentSize();
    return createWithTexture(texture, Rect(0, 0, s.width, s.height), false, Vec2(), s);
}

SpriteFrame* SpriteFrame::createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                            const Vec2& offset, const Size& originalSize) {
    if (!texture)
        return nullptr;
    auto* f = new SpriteFrame();
    f->_texture = texture;
    texture->retain();
    f->_rect = rect;
    f->_rotated = rotated;
    f->_offset = offset;
    f->_originalSize = originalSize;
    f->autorelease();
    return f;
}

SpriteFrame::~SpriteFrame() {
    if (_texture)
        _texture->release();
}

void SpriteFrame::getCornerUVs(Vec2& bl, Vec2& br, Vec2& tl, Vec2& tr) const {
    float tw = float(_texture->getPixelsWide()), th = float(_texture->getPixelsHigh());
    // A texture without size would divide by zero, so all corners collapse to one point.
    if (tw <= 0 || th <= 0) {
        bl = br = tl = tr = Vec2();
        return;
    }
    float x = _rect.origin.x, y = _rect.origin.y;
    if (!_rotated) {
        float l = x / tw, r = (x + _rect.size.width) / tw;
        float t = y / th, b = (y + _rect.size.height) / th;
        bl = {l, b};
        br = {r, b};
        tl = {l, t};
        tr = {r, t};
    } else {
        // Stored turned 90° clockwise: the picture's left edge runs along the texture's top.
        float l = x / tw, r = (x + _rect.size.height) / tw;
        float t = y / th, b = (y + _rect.size.width) / th;
        bl = {l, t};
        br = {l, b};
        tl = {r, t};
        tr = {r, b};
    }
}

}  // namespace engine
