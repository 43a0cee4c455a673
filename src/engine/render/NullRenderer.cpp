#include "engine/render/NullRenderer.h"

#include <cassert>

namespace engine {

void NullRenderer::beginFrame(int pixelWidth, int pixelHeight) {
    assert(!_inFrame && "beginFrame() twice without endFrame()");
    _inFrame = true;
    _frameWidth = pixelWidth;
    _frameHeight = pixelHeight;
    _drawCalls = 0;
    _triangles = 0;
    _batchOpen = false;
}

void NullRenderer::endFrame() {
    assert(_inFrame && "endFrame() without beginFrame()");
    _inFrame = false;
    ++_frames;
    assert(_stencilDepth == 0 && _scissorDepth == 0 && "a clip was pushed but not popped");
    _lastDrawCalls = _drawCalls;
    _batchOpen = false;
}

void NullRenderer::submit(Texture2D* texture, BlendMode blend, int triangles) {
    if (triangles <= 0)
        return;
    if (!_batchOpen || texture != _texture || blend != _blend) {
        ++_drawCalls;
        _batchOpen = true;
        _texture = texture;
        _blend = blend;
    }
    _triangles += triangles;
}

void NullRenderer::drawQuads(Texture2D* texture, BlendMode blend, const Quad*, int count) {
    submit(texture, blend, count * 2);
}

void NullRenderer::drawTriangles(Texture2D* texture, BlendMode blend, const Vertex*, int,
                                 const uint16_t*, int indexCount) {
    submit(texture, blend, indexCount / 3);
}

void NullRenderer::pushStencilClip(bool, float) {
    ++_stencilDepth;
    breakBatch();
}

void NullRenderer::endStencilShape() {
    breakBatch();
}

void NullRenderer::popStencilClip() {
    assert(_stencilDepth > 0 && "popStencilClip() without a push");
    --_stencilDepth;
    breakBatch();
}

void NullRenderer::pushScissor(const Rect&) {
    ++_scissorDepth;
    breakBatch();
}

void NullRenderer::popScissor() {
    assert(_scissorDepth > 0 && "popScissor() without a push");
    --_scissorDepth;
    breakBatch();
}

}  // namespace engine
