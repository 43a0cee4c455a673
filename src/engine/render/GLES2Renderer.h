// GLES2Renderer: the OpenGL ES 2.0 backend of Renderer, a textured-quad batcher.
//
// One shader draws everything: texture × vertex colour, premultiplied alpha, with an
// optional alpha discard used while a stencil shape is drawn. Vertices collect in one batch
// until the texture, the blend mode or the clip changes (or the batch holds 65,536
// vertices); each flush is one glDrawElements, counted as a draw call.
// Stencil clips use one bit of the 8-bit stencil buffer per nesting level (up to 8).
// Needs a current GL ES 2 context for its whole life (SdlWindow provides one).
#pragma once

#include <memory>
#include <vector>

#include "engine/render/Renderer.h"

namespace engine {

class GLES2Renderer : public Renderer {
public:
    // Builds the shader and buffers in the current context; null (with a log line) on failure.
    static std::unique_ptr<GLES2Renderer> create();
    ~GLES2Renderer() override;

    void beginFrame(int pixelWidth, int pixelHeight) override;
    void endFrame() override;
    int drawCallsLastFrame() const override { return _lastDrawCalls; }

    void drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, int count) override;
    void drawTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices, int vertexCount,
                       const uint16_t* indices, int indexCount) override;

    void pushStencilClip(bool inverted, float alphaThreshold) override;
    void endStencilShape() override;
    void popStencilClip() override;
    void pushScissor(const Rect& pixels) override;
    void popScissor() override;

    // Reads the current target (after endFrame, before the swap) as straight RGBA rows,
    // top row first, alpha forced opaque.
    std::vector<uint8_t> readPixels() const;

private:
    GLES2Renderer() = default;
    bool setup();
    void use(Texture2D* texture, BlendMode blend);
    void flush();
    void applyStencilForLevel(int level);

    struct StencilLevel {
        bool inverted;
    };

    unsigned _program = 0;
    unsigned _vbo = 0;
    unsigned _ibo = 0;
    int _locViewSize = -1;
    int _locTexture = -1;
    int _locAlphaThreshold = -1;
    std::vector<Vertex> _vertices;
    std::vector<uint16_t> _indices;
    Texture2D* _texture = nullptr;  // retained while batched
    BlendMode _blend = BlendMode::Normal;
    bool _blendSet = false;
    int _drawCalls = 0;
    int _lastDrawCalls = 0;
    std::vector<StencilLevel> _stencil;
    bool _inStencilShape = false;
    int _skippedStencil = 0;  // pushes beyond 8 levels, ignored
    std::vector<Rect> _scissors;
};

}  // namespace engine
