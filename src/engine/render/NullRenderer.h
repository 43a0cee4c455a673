// NullRenderer: the renderer of headless runs (tests, the bot, --headless).
//
// It draws nothing but keeps the contract: frames begin and end in pairs (asserted), clips
// and scissors are balanced (asserted), and it counts batches by the same rule as the GLES2
// renderer (a new batch on a change of texture, blend mode or clip), so tests can check
// batching without a GL context. It counts frames and remembers the surface size so tests
// can check that the Director drove it. It needs no geometry: nodes hand it counts with null
// vertex data, so headless frames build no quads and compute no transforms.
#pragma once

#include "engine/render/Renderer.h"

namespace engine {

class NullRenderer : public Renderer {
public:
    NullRenderer() { _needsGeometry = false; }

    // Remembers the surface size; a frame must not already be open.
    void beginFrame(int pixelWidth, int pixelHeight) override;
    // Closes the frame opened by beginFrame and counts it.
    void endFrame() override;
    // Batches the last finished frame would have needed.
    int drawCallsLastFrame() const override { return _lastDrawCalls; }

    void drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, int count) override;
    void drawTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                       const uint16_t* indices, int indexCount) override;

    void pushStencilClip(bool inverted, float alphaThreshold) override;
    void endStencilShape() override;
    void popStencilClip() override;
    void pushScissor(const Rect& pixels) override;
    void popScissor() override;

    // Frames completed so far.
    long getFrameCount() const { return _frames; }
    int getPixelWidth() const { return _frameWidth; }
    int getPixelHeight() const { return _frameHeight; }
    bool isInFrame() const { return _inFrame; }
    // Triangles queued this frame (a quad counts as two).
    int trianglesThisFrame() const { return _triangles; }
    int stencilDepth() const { return _stencilDepth; }
    int scissorDepth() const { return _scissorDepth; }

private:
    void submit(Texture2D* texture, BlendMode blend, int triangles);
    void breakBatch() { _batchOpen = false; }

    long _frames = 0;
    bool _inFrame = false;
    int _drawCalls = 0;
    int _lastDrawCalls = 0;
    int _triangles = 0;
    int _stencilDepth = 0;
    int _scissorDepth = 0;
    bool _batchOpen = false;
    const Texture2D* _texture = nullptr;
    BlendMode _blend = BlendMode::Normal;
};

}  // namespace engine
