// ForwardingRenderer: a renderer that passes every call on to another one, for wrappers that
// add something to each frame (the run loop's advertisement overlay) or watch what is drawn
// (a benchmark's fill counter). It answers needsGeometry() as the renderer behind it does
// and hands count-only draws to that renderer's counter, so wrapping the NullRenderer keeps
// headless frames free of geometry. Subclasses override what they add to and call on.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class ForwardingRenderer : public Renderer {
public:
    // `inner` must outlive this renderer.
    explicit ForwardingRenderer(Renderer* inner) : _inner(inner) {
        _needsGeometry = inner->needsGeometry();
        _counter = inner->counter();
    }

    void beginFrame(int w, int h) override {
        _frameWidth = w;
        _frameHeight = h;
        _inner->setFrameOrigin(_frameX, _frameY);  // where the Director wants the frame
        _inner->beginFrame(w, h);
    }
    void endFrame() override { _inner->endFrame(); }
    int drawCallsLastFrame() const override { return _inner->drawCallsLastFrame(); }
    void setClearColor(const Color4F& color) override { _inner->setClearColor(color); }
    void drawQuads(Texture2D* t, BlendMode b, const Quad* q, int n) override {
        _inner->drawQuads(t, b, q, n);
    }
    void drawTriangles(Texture2D* t, BlendMode b, const Vertex* v, int vn, const uint16_t* i,
                       int in) override {
        _inner->drawTriangles(t, b, v, vn, i, in);
    }
    void pushStencilClip(bool inverted, float threshold) override {
        _inner->pushStencilClip(inverted, threshold);
    }
    void endStencilShape() override { _inner->endStencilShape(); }
    void popStencilClip() override { _inner->popStencilClip(); }
    void pushScissor(const Rect& r) override { _inner->pushScissor(r); }
    void popScissor() override { _inner->popScissor(); }

    Renderer* inner() const { return _inner; }

private:
    Renderer* _inner;
};

}  // namespace engine
