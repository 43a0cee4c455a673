/*
 * Turns a sprite frame into one textured quad in pixel space. The factories run an init method and
 * pass the result to finish(), and the inits that take a picture meet in initWithSpriteFrame(),
 * which stores it through setSpriteFrame(). At draw time buildQuad() combines the stored frame,
 * the content size and the flip flags. An empty sprite is valid and submits no quad.
 */
#include "engine/render/Sprite.h"

#include "engine/platform/FileUtils.h"
#include "engine/platform/Log.h"
#include "engine/render/NullRenderer.h"
#include "engine/render/QuadUtil.h"
#include "engine/render/SpriteFrameCache.h"
#include "engine/render/TextureCache.h"

namespace engine {

Sprite* Sprite::finish(Sprite* s, bool ok) {
    if (!ok) {
        delete s;
        return nullptr;
    }
    s->autorelease();
    return s;
}

Sprite* Sprite::create() {
    auto* s = new Sprite();
    return finish(s, s->init());
}
Sprite* Sprite::create(const std::string& file) {
    auto* s = new Sprite();
    return finish(s, s->initWithFile(file));
}
Sprite* Sprite::createWithSpriteFrameName(const std::string& name) {
    auto* s = new Sprite();
    return finish(s, s->initWithSpriteFrameName(name));
}
Sprite* Sprite::createWithSpriteFrame(SpriteFrame* frame) {
    auto* s = new Sprite();
    return finish(s, s->initWithSpriteFrame(frame));
}
Sprite* Sprite::createWithTexture(Texture2D* texture) {
    auto* s = new Sprite();
    return finish(s, s->initWithSpriteFrame(SpriteFrame::createWithTexture(texture)));
}

Sprite::~Sprite() {
    if (_frame)
        _frame->release();
}

bool Sprite::init() {
    setAnchorPoint(Vec2(0.5f, 0.5f));
    return true;
}

bool Sprite::initWithFile(const std::string& file) {
    SpriteFrame* frame = nullptr;
    // An existing file that fails to load ends here with false; the sheets are searched only when
    // no such file exists.
    if (FileUtils::getInstance()->isFileExist(file)) {
        frame = SpriteFrame::createWithTexture(TextureCache::getInstance()->addImage(file));
        if (!frame)
            return false;  // the image loader logged it
    } else {
        frame = SpriteFrameCache::getInstance()->findFrame(file);
    }
    return initWithSpriteFrame(frame);
}

bool Sprite::initWithSpriteFrameName(const std::string& name) {
    return initWithSpriteFrame(SpriteFrameCache::getInstance()->findFrame(name));
}

bool Sprite::initWithSpriteFrame(SpriteFrame* frame) {
    if (!frame)
        return false;
    init();
    setSpriteFrame(frame);
    return true;
}

void Sprite::setSpriteFrame(SpriteFrame* frame) {
    // Setting the current frame again returns early, so a stretched content size survives; a
    // different frame resets it to that frame's original size.
    if (!frame || frame == _frame)
        return;
    // The new frame is retained before the old one is released, so it stays alive even if the old
    // one's release frees other objects.
    frame->retain();
    if (_frame)
        _frame->release();
    _frame = frame;
    markBatchesChanged();
    setContentSize(frame->getOriginalSize());
}

bool Sprite::setSpriteFrame(const std::string& name) {
    SpriteFrame* frame = SpriteFrameCache::getInstance()->findFrame(name);
    if (!frame)
        return false;
    setSpriteFrame(frame);
    return true;
}

bool Sprite::buildQuad(const AffineTransform& transform, Quad& quad) const {
    if (!_frame)
        return false;
    const Size& orig = _frame->getOriginalSize();
    const Rect& r = _frame->getRect();
    // The scale is content size over untrimmed size; a zero-sized frame gets 1 instead of a
    // division by zero.
    float sx = orig.width > 0 ? _contentSize.width / orig.width : 1.0f;
    float sy = orig.height > 0 ? _contentSize.height / orig.height : 1.0f;
    // The trimmed picture sits at its offset from the centre of the untrimmed one.
    float x0 = _frame->getOffset().x + (orig.width - r.size.width) * 0.5f;
    float y0 = _frame->getOffset().y + (orig.height - r.size.height) * 0.5f;
    // Flipping mirrors the trimmed picture's place within the untrimmed size. With width 100,
    // trimmed width 60 and offset 10, x0 is 10 + 20 = 30, and flipped 100 - 30 - 60 = 10.
    if (_flipX)
        x0 = orig.width - x0 - r.size.width;
    if (_flipY)
        y0 = orig.height - y0 - r.size.height;
    FrameUVs uv(_frame);
    // Moving the rectangle does not mirror its contents, so the texture corners are swapped too.
    uv.flip(_flipX, _flipY);
    quad =
        makeQuad(transform, x0 * sx, y0 * sy, (x0 + r.size.width) * sx, (y0 + r.size.height) * sy,
                 uv, colourVertex(getDisplayedColor(), getDisplayedOpacity()));
    return true;
}

void Sprite::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!renderer->needsGeometry()) {
        // Noted even for an empty sprite, while the quad is submitted only with a frame, as in the
        // geometry path.
        renderer->counter()->noteTreeDraw();
        if (_frame)
            renderer->drawQuads(_frame->getTexture(), _blend, nullptr, 1);
        return;
    }
    Quad q;
    if (!buildQuad(transform, q))
        return;
    renderer->drawQuads(_frame->getTexture(), _blend, &q, 1);
}

}  // namespace engine
