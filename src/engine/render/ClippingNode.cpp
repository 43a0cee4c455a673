/*
 * Clips a subtree by bracketing it in the renderer's stencil calls: visit() opens a clip, draws
 * the stencil as a shape, closes the shape, draws the node's own subtree and pops the clip. That
 * order is fixed, because the renderer takes draws before endStencilShape() as shape and later
 * ones as content. Without a stencil the node draws as a plain one. Enter and exit events are
 * passed on to a stencil that has no parent to do so.
 */
#include "engine/render/ClippingNode.h"

#include "engine/render/Renderer.h"

namespace engine {

ClippingNode* ClippingNode::create() {
    return create(nullptr);
}

ClippingNode* ClippingNode::create(Node* stencil) {
    auto* c = new ClippingNode();
    c->setStencil(stencil);
    c->autorelease();
    return c;
}

ClippingNode::~ClippingNode() {
    if (_stencil)
        _stencil->release();
}

// The new stencil is retained before the old one is released, in case the old one holds the last
// other reference to it. On a running node the swap also sends the exit and enter events that the
// stencils would otherwise miss.
void ClippingNode::setStencil(Node* stencil) {
    if (stencil == _stencil)
        return;
    if (stencil)
        stencil->retain();
    if (_stencil) {
        if (ownsStencilLife() && isRunning()) {
            _stencil->onExitTransitionDidStart();
            _stencil->onExit();
        }
        _stencil->release();
    }
    _stencil = stencil;
    if (ownsStencilLife() && isRunning()) {
        _stencil->onEnter();
        _stencil->onEnterTransitionDidFinish();
    }
}

void ClippingNode::visit(Renderer* renderer, const AffineTransform& parentTransform) {
    if (!isVisible())
        return;
    if (!_stencil) {
        Node::visit(renderer, parentTransform);
        return;
    }
    AffineTransform t = renderer->needsGeometry()
                            ? getNodeToParentTransform().concat(parentTransform)
                            : parentTransform;
    renderer->pushStencilClip(_inverted, _alphaThreshold);
    // The stencil's visibility flag does not matter: it is a shape, never shown.
    bool stencilVisible = _stencil->isVisible();
    _stencil->setVisible(true);
    _stencil->visit(renderer, t);
    _stencil->setVisible(stencilVisible);
    renderer->endStencilShape();
    Node::visit(renderer, parentTransform);
    renderer->popStencilClip();
}

void ClippingNode::onEnter() {
    Node::onEnter();
    if (ownsStencilLife())
        _stencil->onEnter();
}

void ClippingNode::onEnterTransitionDidFinish() {
    Node::onEnterTransitionDidFinish();
    if (ownsStencilLife())
        _stencil->onEnterTransitionDidFinish();
}

void ClippingNode::onExitTransitionDidStart() {
    if (ownsStencilLife())
        _stencil->onExitTransitionDidStart();
    Node::onExitTransitionDidStart();
}

// The stencil exits first, mirroring onEnter(), where it comes last.
void ClippingNode::onExit() {
    if (ownsStencilLife())
        _stencil->onExit();
    Node::onExit();
}

}  // namespace engine
