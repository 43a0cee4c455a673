// LayerColor: a rectangle of one colour (dimming masks, backgrounds, test scenes).
//
// Anchor (0, 0); the size defaults to the design size. The colour's alpha is the node's
// opacity, so it fades and cascades like any node.
#pragma once

#include "engine/core/Node.h"

namespace engine {

class LayerColor : public Node {
public:
    // A layer of `color` covering the design area.
    static LayerColor* create(const Color4B& color);
    static LayerColor* create(const Color4B& color, float width, float height);

    bool initWithColor(const Color4B& color, float width, float height);
    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    LayerColor() = default;
};

}  // namespace engine
