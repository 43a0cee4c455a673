// GLES2Renderer: the OpenGL ES 2.0 backend of Renderer, a textured-quad batcher.
//
// One shader draws nearly everything: texture × vertex colour, premultiplied alpha (blends
// stated for straight colours divide by alpha first; see BlendMode). Vertices
// collect in one batch until the texture, the blend mode or the clip changes (or the batch
// holds 65,536 vertices); each batch is one glDrawElements, counted as a draw call.
// Stencil clips use one bit of the 8-bit stencil buffer per nesting level (up to 8).
// Needs a current GL ES 2 context for its whole life (SdlWindow provides one).
//
// Fill: on a software rasteriser (and on a phone's GPU) a frame costs what its pixels cost,
// so the renderer keeps pixels from being filled in vain. The frame is recorded and drawn at
// endFrame():
//   - quads that would change no pixel (zero colour under the premultiplied blends, or wholly
//     outside the frame or the scissor rectangle) are dropped: effects waiting at zero
//     opacity cost nothing; so are quads of a texture whose file has not arrived yet
//     (Texture2D::isWaitingForFile), which show once it has;
//   - everything is drawn in the order it was submitted; opaque quads (the normal blend, full
//     vertex alpha, only opaque texels under them; drawn outside any clip) are batched apart
//     and drawn without blending, which a software rasteriser shades fastest (llvmpipe shades
//     a tile that one such quad covers whole at once and drops what lay under it);
//   - what a large opaque screen-aligned quad hides of the screen-aligned quads drawn before
//     it (the backdrop under the board's tiles) is cut out of them: they are drawn as the
//     rectangles left visible, with their texture coordinates on the same lines, so no pixel
//     under the cover is shaded and every other pixel is what it was;
//   - a stencil shape of whole quads is drawn by a shader that samples no texture;
//   - a clip none of whose content crosses its shape's edge (every quad wholly inside the
//     shape's rectangles, or wholly outside and then dropped) is drawn without the stencil:
//     no shape pass, no stencil test (an idle board's pieces); a plain quad crossing the
//     edge where the shape covers one rectangle of it (a piece falling in) is drawn under a
//     scissor of the pixels the stencil would let through;
//   - the first quads of the frame, when they stay the same frame after frame (a level's
//     backdrop and floor tiles), are drawn once into a picture of the frame's size, which
//     is then drawn in their place as one opaque quad (FramePrefixCache decides when).
// Each of these leaves every pixel as drawing everything in order would.
#pragma once

#include <memory>
#include <vector>

#include "engine/render/FramePrefixCache.h"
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
    // Pixels the quads of the last frame cover (their bounds within the frame and scissor,
    // summed, the stencil shapes' too): what the rasteriser had to fill, clears aside.
    double pixelsLastFrame() const { return _lastPixels; }
    // Pixels of the last frame's quads drawn in the opaque pass.
    double opaquePixelsLastFrame() const { return _lastOpaquePixels; }
    // Quads of the last frame drawn from the picture of unchanged layers (0: none).
    size_t quadsFromPictureLastFrame() const { return _lastFromPicture; }
    // Whether the last frame made that picture (its quads then drawn as they are).
    bool madePictureLastFrame() const { return _lastMadePicture; }
    // Stencil clips the last frame drew with the stencil (the others needed none).
    int stencilClipsLastFrame() const { return _lastStencilClips; }
    // Whether the savings at the end of a frame apply (default true): off, every quad is
    // drawn as it was recorded (no picture, no clip without its stencil, no cut), the
    // picture the savings must give. A picture made meanwhile is kept.
    void setSavesFill(bool saves) { _savesFill = saves; }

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
    // A vertex as the GPU takes it (z, the quad's place in the frame, is not sent).
    struct GpuVertex {
        float x, y, z;
        uint8_t r, g, b, a;
        float u, v;
    };
    // One step of the recorded frame.
    struct Command {
        enum class Kind { Draw, PushStencil, EndShape, PopStencil, PushScissor, PopScissor, Skip };
        Kind kind = Kind::Draw;
        Texture2D* texture = nullptr;  // Draw: retained until the frame is drawn
        BlendMode blend = BlendMode::Normal;
        bool opaque = false;     // Draw: drawn without blending
        bool quads = true;       // Draw: whole quads only (no triangle lists)
        bool shape = false;      // Draw: part of a stencil shape
        bool picture = false;    // Draw: the picture of unchanged layers
        size_t firstVertex = 0;  // Draw: in _frameVertices
        size_t firstIndex = 0;   // Draw: in _frameIndices, relative to firstVertex
        size_t indexCount = 0;
        bool inverted = false;   // PushStencil
        float threshold = 1.0f;  // PushStencil
        Rect rect;               // PushScissor: the intersected rectangle
        static Command of(Kind k) {
            Command c;
            c.kind = k;
            return c;
        }
    };
    struct Program {
        bool linked = false;
        unsigned id = 0;
        int viewSize = -1;
        int texture = -1;
        int alphaThreshold = -1;
    };

    GLES2Renderer() = default;
    bool setup();
    bool link(Program& p, const char* fragmentSource);
    void use(Texture2D* texture, BlendMode blend, bool opaque);
    // Closes the open batch into a Draw command.
    void closeBatch();
    void record(Command c);
    // True for a quad that would leave every pixel as it is; otherwise adds its bounds to
    // the frame's pixels (into `area` too).
    bool changesNothing(const Quad& quad, BlendMode blend, double& area);
    bool isOpaque(const Quad& quad, Texture2D* texture, BlendMode blend) const;
    // Cuts a screen-aligned quad whose texture has an opaque middle into that middle and
    // the rims around it (Texture2D::opaqueCoreIn); the number of parts, 0 when it has none.
    int splitAtOpaqueCore(const Quad& quad, Texture2D* texture, BlendMode blend,
                          Quad parts[5]) const;
    // Notes an opaque quad as a cover of what was drawn before it.
    void addCover(const Quad& quad);
    // Replaces each quad that covers hide in part by the rectangles left visible.
    void cutHiddenParts();
    // The corner at (x, y) of a part of the plain quad v (bl br tl tr), with its texture
    // coordinates on the quad's own lines.
    static GpuVertex pointOn(const GpuVertex* v, float x, float y);
    // Screen-aligned, not rotated in its texture, one colour.
    static bool isPlain(const GpuVertex* v);
    // The frame's leading quads (FramePrefixCache) into _leading.
    void collectLeading();
    // Draws the first `count` quads from the picture of unchanged layers, making it first
    // when `make`; the quads drawn from it (0 when no picture can be made here).
    size_t drawFromPicture(size_t count, bool make);
    bool picturesUsable();
    bool ensurePictureTexture();
    // Drops the stencil of clips whose content does not cross their shape's edge.
    void dropUnneededClips();
    // Sends the frame's vertices and indices to GL and readies the attributes.
    void uploadFrame();
    // One recorded draw, of its first `indexCount` indices.
    void drawCommand(const Command& c, size_t indexCount, bool& blending, bool inShape);
    void drawFrame();
    void drawBatch(unsigned textureName, size_t firstVertex, size_t firstIndex, size_t count);
    // Links the program first when no frame needed it before.
    void useProgram(Program& p);
    void applyStencilForLevel(int level);
    void applyBlend(BlendMode blend);
    void releaseFrame();

    Program _textured;  // texture × colour
    Program _tested;    // the same, leaving out texels at or below a threshold (shapes)
    Program _shape;     // no texture: stencil shapes of whole quads
    Program _straight;  // texture × colour, divided by its alpha (straight blends)
    Program _copy;      // the picture of unchanged layers, texel for pixel
    const Program* _current = nullptr;
    unsigned _vbo = 0;
    unsigned _ibo = 0;

    // The frame as recorded.
    std::vector<GpuVertex> _frameVertices;
    std::vector<uint16_t> _frameIndices;
    std::vector<Command> _commands;
    // Opaque screen-aligned quads outside any clip, large enough to hide a tile's worth.
    struct Cover {
        float x0, y0, x1, y1;
        float order;  // its place in the frame
    };
    std::vector<Cover> _covers;
    float _order = 0;  // the next quad's place in the frame

    // The open batch.
    Texture2D* _texture = nullptr;  // retained while batched
    BlendMode _blend = BlendMode::Normal;
    bool _opaqueBatch = false;
    bool _quadBatch = true;
    bool _blendSet = false;
    size_t _batchVertex = 0;  // first vertex of the open batch
    size_t _batchIndex = 0;   // first index of the open batch

    int _drawCalls = 0;
    int _lastDrawCalls = 0;
    double _pixels = 0;
    double _lastPixels = 0;
    double _opaquePixels = 0;
    double _lastOpaquePixels = 0;
    // Clip state while recording (to decide what can be dropped or drawn opaque first).
    int _stencilDepth = 0;
    bool _inStencilShape = false;
    bool _alphaTested = false;  // the stencil shape leaves out texels at or below a threshold
    std::vector<Rect> _scissors;
    // Clip state while drawing the frame.
    struct StencilLevel {
        bool inverted;
    };
    std::vector<StencilLevel> _stencil;
    int _stencilClips = 0;
    int _lastStencilClips = 0;
    int _skippedStencil = 0;  // pushes beyond 8 levels, ignored
    std::vector<Rect> _drawScissors;
    bool _shapeTested = false;

    // The picture of the frame's unchanged first layers.
    FramePrefixCache _prefix;
    std::vector<FramePrefixCache::Quad> _leading;
    bool _savesFill = true;
    int _picturesUsable = -1;      // unknown, no (0) or yes (1): see picturesUsable()
    unsigned _pictureTexture = 0;  // GL name
    unsigned _pictureFormat = 0;   // GL_RGB or GL_RGBA, as the screen
    int _pictureWidth = 0;
    int _pictureHeight = 0;
    size_t _lastFromPicture = 0;
    bool _lastMadePicture = false;
};

}  // namespace engine
