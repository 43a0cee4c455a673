/*
 * Counts the batches and triangles a frame would need. Both draw calls go through submit(), which
 * opens a batch when the texture or blend mode differs from the current one, while clip and
 * scissor calls close the open batch through breakBatch(). beginRun() sets the counters aside and
 * starts from zero; endRun() restores them and adds the recording through submitRun(), so
 * recordings can nest.
 */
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
    _run = BatchRun();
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
    if (!_run.submits) {
        _run.submits = true;
        _run.firstTexture = texture;
        _run.firstBlend = blend;
    }
    if (!_batchOpen || texture != _texture || blend != _blend) {
        ++_drawCalls;
        _batchOpen = true;
        _texture = texture;
        _blend = blend;
    }
    _triangles += triangles;
}

NullRenderer::RunStart NullRenderer::beginRun() {
    RunStart start{_run, _batchOpen, _texture, _blend, _drawCalls, _triangles};
    _run = BatchRun();
    _batchOpen = false;
    _drawCalls = 0;
    _triangles = 0;
    return start;
}

BatchRun NullRenderer::endRun(const RunStart& start) {
    // The recording is copied out before the outer state is put back, since both use the same
    // fields. submitRun() has to come last, so that it adds to the restored counters.
    BatchRun run = _run;
    run.drawCalls = _drawCalls;
    run.triangles = _triangles;
    run.openAtEnd = _batchOpen;
    run.lastTexture = _texture;
    run.lastBlend = _blend;
    _run = start.outer;
    _batchOpen = start.open;
    _texture = start.texture;
    _blend = start.blend;
    _drawCalls = start.drawCalls;
    _triangles = start.triangles;
    submitRun(run);
    return run;
}

void NullRenderer::submitRun(const BatchRun& run) {
    if (!run.cacheable)
        _run.cacheable = false;
    if (!run.submits) {
        // A run without submissions adds no batch, but a clip change inside it still closes the
        // batch open around it.
        if (run.breaksFirst)
            breakBatch();
        return;
    }
    if (!_run.submits) {
        _run.submits = true;
        _run.firstTexture = run.firstTexture;
        _run.firstBlend = run.firstBlend;
        _run.breaksFirst = _run.breaksFirst || run.breaksFirst;
    }
    // A run counts its own first batch as a new one. With 3 calls so far and a run of 2 whose
    // first texture and blend mode match the open batch, the total is 3 + 2 - 1 = 4; otherwise it
    // is 5.
    bool joins =
        _batchOpen && !run.breaksFirst && run.firstTexture == _texture && run.firstBlend == _blend;
    _drawCalls += run.drawCalls - (joins ? 1 : 0);
    _triangles += run.triangles;
    _batchOpen = run.openAtEnd;
    _texture = run.lastTexture;
    _blend = run.lastBlend;
}

void NullRenderer::drawQuads(Texture2D* texture, BlendMode blend, const Quad*, int count) {
    submit(texture, blend, count * 2);
}

void NullRenderer::drawTriangles(Texture2D* texture, BlendMode blend, const Vertex*, int,
                                 const uint16_t*, int indexCount) {
    submit(texture, blend, indexCount / 3);
}

void NullRenderer::pushStencilClip(bool, float) {
    markUncacheable();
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
    markUncacheable();
    ++_scissorDepth;
    breakBatch();
}

void NullRenderer::popScissor() {
    assert(_scissorDepth > 0 && "popScissor() without a push");
    --_scissorDepth;
    breakBatch();
}

}  // namespace engine
