// ClippingNode: shows its children only inside (or, inverted, outside) a stencil node's shape.
//
// The stencil is drawn into the stencil buffer with the clipping node's own transform, so
// the clip follows the stencil's real shape when the tree is moved, rotated or zoomed. An
// alpha threshold below 1 takes only the stencil's texels whose alpha exceeds it (a sprite's
// visible pixels); 1 takes its whole quads. Clips nest (up to 8 deep). The clipping node
// retains its stencil; a stencil that has no parent of its own enters and exits with it.
#pragma once

#include "engine/core/Node.h"

namespace engine {

class ClippingNode : public Node {
public:
    static ClippingNode* create();
    static ClippingNode* create(Node* stencil);

    void setStencil(Node* stencil);
    Node* getStencil() const { return _stencil; }
    void setInverted(bool inverted) { _inverted = inverted; }
    bool isInverted() const { return _inverted; }
    void setAlphaThreshold(float threshold) { _alphaThreshold = threshold; }
    float getAlphaThreshold() const { return _alphaThreshold; }

    void visit(Renderer* renderer, const AffineTransform& parentTransform) override;
    void onEnter() override;
    void onEnterTransitionDidFinish() override;
    void onExitTransitionDidStart() override;
    void onExit() override;

protected:
    ClippingNode() = default;
    ~ClippingNode() override;
    bool ownsStencilLife() const { return _stencil && !_stencil->getParent(); }

    Node* _stencil = nullptr;
    bool _inverted = false;
    float _alphaThreshold = 1.0f;
};

}  // namespace engine
