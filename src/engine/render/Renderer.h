// Renderer: what the scene graph draws through. Small and abstract; two backends live beside
// it: GLES2Renderer (the real one) and NullRenderer (headless: tests, the bot).
//
// Coordinates are target pixels, y up, origin at the bottom left: a node's draw() gets the
// transform from its own space to pixels. Colours are premultiplied (r·a, g·a, b·a, a), the
// vertex colour carrying the node's tint and displayed opacity. Everything drawn between
// beginFrame() and endFrame() is batched; a batch breaks only when the texture, the blend
// mode or the clip changes. drawCallsLastFrame() counts the batches of the last frame.
//
// Clipping: pushStencilClip() starts a stencil shape; what is drawn until endStencilShape()
// writes the shape instead of colour; what follows until popStencilClip() shows only inside
// the shape (or only outside it, inverted). Clips nest. pushScissor() limits drawing to a
// pixel rectangle (intersected with the current one) until popScissor().
//
// Geometry: a renderer that only counts batches (the NullRenderer) answers needsGeometry()
// with false. Nodes then submit the same draws (texture, blend mode, number of quads or
// indices, in the same order) with null vertex data, and the scene walk computes no
// transforms, so a headless frame costs little more than walking the tree. Those draws reach
// the counting renderer itself (counter()), also through a renderer that wraps it.
#pragma once

#include <cstdint>

#include "engine/core/Types.h"
#include "engine/render/BatchRun.h"

namespace engine {

class NullRenderer;
class Texture2D;

struct Vertex {
    float x = 0, y = 0;                          // pixels
    uint8_t r = 255, g = 255, b = 255, a = 255;  // premultiplied
    float u = 0, v = 0;                          // texture coordinates, v down
};

// Four corners of a textured quad as shown: bottom left, bottom right, top left, top right.
struct Quad {
    Vertex bl, br, tl, tr;
};

class Renderer {
public:
    virtual ~Renderer() = default;

    // Starts a frame on a target of this many pixels and clears it.
    virtual void beginFrame(int pixelWidth, int pixelHeight) = 0;
    // Sends whatever is still batched; the frame's draw-call count becomes final.
    virtual void endFrame() = 0;
    // Batches sent during the last finished frame.
    virtual int drawCallsLastFrame() const = 0;

    // False when draws may come without vertex data (see the file comment).
    bool needsGeometry() const { return _needsGeometry; }
    // The renderer that counts the draws when needsGeometry() is false (the NullRenderer, or
    // the one a wrapper passes them on to); null for a renderer that needs geometry.
    NullRenderer* counter() const { return _counter; }

    // Colour the next beginFrame() clears to (straight alpha).
    virtual void setClearColor(const Color4F& color) { _clearColor = color; }

    // Queues `count` textured quads. A null texture draws plain vertex colour. `quads` may be
    // null when needsGeometry() is false.
    virtual void drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, int count) = 0;
    // Queues indexed triangles (indices into `vertices`); both may be null when
    // needsGeometry() is false.
    virtual void drawTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices,
                               int vertexCount, const uint16_t* indices, int indexCount) = 0;

    // Stencil clipping; see the file comment. `alphaThreshold` below 1 leaves texels with an
    // alpha at or below it out of the shape; 1 takes whole quads.
    virtual void pushStencilClip(bool inverted, float alphaThreshold) = 0;
    virtual void endStencilShape() = 0;
    virtual void popStencilClip() = 0;

    // Scissor clipping to a pixel rectangle.
    virtual void pushScissor(const Rect& pixels) = 0;
    virtual void popScissor() = 0;

    // Size of the current frame's target in pixels.
    int getFrameWidth() const { return _frameWidth; }
    int getFrameHeight() const { return _frameHeight; }
    // Where the next frames are drawn in a larger surface, in pixels from its bottom left
    // (the surface around them is cleared to the clear colour). Default (0, 0).
    void setFrameOrigin(int x, int y) {
        _frameX = x;
        _frameY = y;
    }

protected:
    Color4F _clearColor{0, 0, 0, 1};
    int _frameX = 0;
    int _frameY = 0;
    int _frameWidth = 0;
    int _frameHeight = 0;
    bool _needsGeometry = true;
    NullRenderer* _counter = nullptr;
};

// Premultiplies a tint and opacity into a vertex colour.
inline void setVertexColor(Vertex& v, const Color3B& tint, uint8_t opacity) {
    unsigned a = opacity;
    v.r = uint8_t((tint.r * a + 127) / 255);
    v.g = uint8_t((tint.g * a + 127) / 255);
    v.b = uint8_t((tint.b * a + 127) / 255);
    v.a = uint8_t(a);
}

}  // namespace engine
