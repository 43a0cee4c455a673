// SpriteFrame: one picture inside a texture (a sprite-sheet frame or a whole image).
//
// `rect` is the trimmed picture's place in the texture, in texture pixels with y down, and
// its size as the picture stands (a rotated frame occupies rect.height × rect.width in the
// texture, turned 90° clockwise). `offset` moves the trimmed picture's centre from the
// centre of the untrimmed `originalSize` (y up). A frame retains its texture.
#pragma once

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Texture2D.h"

namespace engine {

class SpriteFrame : public Ref {
public:
    // A frame of the whole texture. Autoreleased; null for a null texture.
    static SpriteFrame* createWithTexture(Texture2D* texture);
    static SpriteFrame* createWithTexture(Texture2D* texture, const Rect& rect, bool rotated,
                                          const Vec2& offset, const Size& originalSize);

    Texture2D* getTexture() const { return _texture; }
    const Rect& getRect() const { return _rect; }
    bool isRotated() const { return _rotated; }
    const Vec2& getOffset() const { return _offset; }
    const Size& getOriginalSize() const { return _originalSize; }

    // Texture coordinates (0..1, v down) of the picture's bottom-left, bottom-right,
    // top-left and top-right corners as the picture is shown.
    void getCornerUVs(Vec2& bl, Vec2& br, Vec2& tl, Vec2& tr) const;

    ~SpriteFrame() override;

private:
    SpriteFrame() = default;
    Texture2D* _texture = nullptr;
    Rect _rect;
    bool _rotated = false;
    Vec2 _offset;
    Size _originalSize;
};

}  // namespace engine
