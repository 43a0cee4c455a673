/*
 * Fills a node's content rectangle with one colour by stretching the shared white texture over it:
 * create() passes size, colour and opacity to the node's own setters, and draw() reads the
 * displayed values back each time, so inherited tint and fading apply.
 */
#include "engine/render/LayerColor.h"

#include "engine/core/Director.h"
#include "engine/render/QuadUtil.h"
#include "engine/render/TextureCache.h"

namespace engine {

LayerColor* LayerColor::create(const Color4B& color) {
    Size design = Director::getInstance()->getWinSize();
    return create(color, design.width, design.height);
}

LayerColor* LayerColor::create(const Color4B& color, float width, float height) {
    auto* layer = new LayerColor();
    layer->initWithColor(color, width, height);
    layer->autorelease();
    return layer;
}

bool LayerColor::initWithColor(const Color4B& color, float width, float height) {
    setAnchorPoint(Vec2::ZERO);
    setContentSize(Size(width, height));
    setColor(Color3B(color.r, color.g, color.b));
    setOpacity(color.a);
    return true;
}

void LayerColor::draw(Renderer* renderer, const AffineTransform& transform) {
    if (getDisplayedOpacity() == 0)
        return;
    // A counting renderer gets the same texture, blend mode and quad count as the full path below,
    // so its batch counts match.
    if (!renderer->needsGeometry()) {
        renderer->drawQuads(TextureCache::getInstance()->getWhiteTexture(), BlendMode::Normal,
                            nullptr, 1);
        return;
    }
    Quad q = makeQuad(transform, 0, 0, _contentSize.width, _contentSize.height, FrameUVs(),
                      colourVertex(getDisplayedColor(), getDisplayedOpacity()));
    renderer->drawQuads(TextureCache::getInstance()->getWhiteTexture(), BlendMode::Normal, &q, 1);
}

}  // namespace engine
