/*
 * Records a frame's draws and clips as commands over shared vertex and index arrays, then reworks
 * that list and plays it through OpenGL ES in endFrame(). Between beginFrame() and endFrame(),
 * draws extend an open batch, which closeBatch() turns into one command when texture, blend,
 * opacity or clip changes. drawFrame() first replaces unchanged leading quads with a picture, next
 * turns stencil clips into scissors where it can, then cuts away what opaque quads hide, and at
 * last uploads and draws. A recorded command holds its own reference on its texture. The GL
 * context must be current throughout.
 */
#include "engine/render/GLES2Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/platform/Log.h"
#include "engine/render/RectParts.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "GLES2Renderer";
// Indices are 16 bits wide and count from the first vertex of their batch, so a batch ends at
// 65536 vertices (16384 quads), where the highest index is 65535.
constexpr size_t kMaxVertices = 65536;
constexpr int kMaxStencilLevels = 8;
// Scissored draws of one quad at most in place of a clip's stencil (one per rectangle of it
// the clip's shape covers): more draw calls than that cost more than the stencil saves.
constexpr size_t kMaxScissors = 3;
// A quad is cut around the opaque quads drawn over it only when they hide at least this many
// of its pixels (a tile of the rasteriser): smaller savings are not worth the extra quads.
constexpr float kMinHiddenArea = 64.0f * 64.0f;
// A large quad, partly translucent, with an opaque middle (a bar, a plate) is drawn as up to
// five: that middle without blending, hiding what lies under it, and the rims around it
// blended.
constexpr float kMinCoreArea = 128.0f * 128.0f;

// Positions are frame pixels from the bottom left: in a frame 800 wide, x 0 becomes -1, 400
// becomes 0 and 800 becomes 1. Depth is the constant 0, so the order kept with a vertex serves the
// CPU side alone, and what is drawn later lands on top.
const char* kVertexShader = R"(
attribute vec2 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec2 u_viewSize;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position / u_viewSize * 2.0 - 1.0, 0.0, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// No discard in the shader of ordinary draws: drawn without blending, it lets a software
// rasteriser take its opaque paths (a whole tile shaded at once, what lay under it dropped).
const char* kTexturedShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Draws a clip's shape when it has an alpha threshold. A discarded fragment does not reach the
// stencil, so texels at or below the threshold leave its bit as it was cleared; with a threshold
// of 0.5, an alpha of exactly 0.5 is not part of the shape.
const char* kTestedShader = R"(
precision mediump float;
uniform sampler2D u_texture;
uniform float u_alphaThreshold;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    if (c.a <= u_alphaThreshold) discard;
    gl_FragColor = c;
}
)";

// For blends stated for straight colours: the colour divided by its alpha.
const char* kStraightShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    vec4 c = texture2D(u_texture, v_texCoord) * v_color;
    gl_FragColor = c.a > 0.0 ? vec4(c.rgb / c.a, c.a) : vec4(0.0);
}
)";

// The picture of unchanged layers, texel for pixel (nearest filtering, full precision).
const char* kCopyShader = R"(
#ifdef GL_FRAGMENT_PRECISION_HIGH
precision highp float;
#else
precision mediump float;
#endif
uniform sampler2D u_texture;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* kShapeShader = R"(
precision mediump float;
void main() {
    gl_FragColor = vec4(1.0);
}
)";

enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

bool clear(const Vertex& v) {
    return (v.r | v.g | v.b | v.a) == 0;
}

template <class V>
bool sameColour(const V& a, const V& b) {
    return a.r == b.r && a.g == b.g && a.b == b.b && a.a == b.a;
}

GLuint compile(GLenum type, const char* source) {
    GLuint shader = glCreateShader(type);
    glShaderSource(shader, 1, &source, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        logf(LogLevel::Error, kTag, "shader does not compile: %s", info);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

}  // namespace

std::unique_ptr<GLES2Renderer> GLES2Renderer::create() {
    std::unique_ptr<GLES2Renderer> r(new GLES2Renderer());
    if (!r->setup())
        return nullptr;
    return r;
}

// Marks the program linked before trying, so that a failure is met once and not at each use.
// Attribute numbers must be bound before glLinkProgram() to take effect. The shaders may be
// deleted right after linking, as GL keeps them while they are attached. A uniform the program
// lacks gets the location -1, which glUniform calls ignore.
bool GLES2Renderer::link(Program& p, const char* fragmentSource) {
    p.linked = true;
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, fragmentSource);
    if (!vs || !fs) {
        if (vs)
            glDeleteShader(vs);
        if (fs)
            glDeleteShader(fs);
        return false;
    }
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    glBindAttribLocation(p.id, kPosition, "a_position");
    glBindAttribLocation(p.id, kColor, "a_color");
    glBindAttribLocation(p.id, kTexCoord, "a_texCoord");
    glLinkProgram(p.id);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetProgramInfoLog(p.id, sizeof info, nullptr, info);
        logf(LogLevel::Error, kTag, "shader program does not link: %s", info);
        return false;
    }
    p.viewSize = glGetUniformLocation(p.id, "u_viewSize");
    p.texture = glGetUniformLocation(p.id, "u_texture");
    p.alphaThreshold = glGetUniformLocation(p.id, "u_alphaThreshold");
    return true;
}

bool GLES2Renderer::setup() {
    Texture2D::newGLGeneration();
    // The other programs are linked when a frame first needs them.
    if (!link(_textured, kTexturedShader))
        return false;
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    _vbo = buffers[0];
    _ibo = buffers[1];
    _frameVertices.reserve(4096);
    _frameIndices.reserve(6144);
    return glGetError() == GL_NO_ERROR;
}

GLES2Renderer::~GLES2Renderer() {
    releaseFrame();
    if (_texture)
        _texture->release();
    if (_vbo) {
        GLuint buffers[2] = {_vbo, _ibo};
        glDeleteBuffers(2, buffers);
    }
    _prefix.drop();
    if (_pictureTexture) {
        GLuint name = _pictureTexture;
        glDeleteTextures(1, &name);
    }
    // A program that failed to link became a copy of _textured with the same id, so ids are
    // compared to delete the shared one once.
    for (Program* p : {&_tested, &_shape, &_straight, &_copy, &_textured}) {
        if (p->id && (p == &_textured || p->id != _textured.id))
            glDeleteProgram(p->id);
    }
    Texture2D::newGLGeneration();
}

void GLES2Renderer::beginFrame(int pixelWidth, int pixelHeight) {
    releaseFrame();
    _frameWidth = std::max(1, pixelWidth);
    _frameHeight = std::max(1, pixelHeight);
    _drawCalls = 0;
    _pixels = 0;
    _opaquePixels = 0;
    _order = 0;
    _stencilDepth = 0;
    _scissors.clear();
    _inStencilShape = false;
    _alphaTested = false;
    _blendSet = false;
    _batchVertex = _batchIndex = 0;

    glViewport(_frameX, _frameY, _frameWidth, _frameHeight);
    // glClear() obeys the scissor test and the colour, depth and stencil masks, so whatever was
    // left set before is undone first; otherwise parts of the old frame could stay.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glDepthMask(GL_TRUE);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearStencil(0);
    glClearDepthf(1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

// Closes the last batch, plays the frame and lets go of its textures. Clips left open are popped
// in the record too, so that playback ends with empty stencil and scissor stacks. The counters are
// copied to their _last fields after drawFrame(), because that still changes the pixel counts as
// it removes work.
void GLES2Renderer::endFrame() {
    closeBatch();
    if (_stencilDepth > 0 || !_scissors.empty()) {
        log(LogLevel::Error, kTag, "a clip was pushed but not popped this frame");
        for (; _stencilDepth > 0; --_stencilDepth)
            record(Command::of(Command::Kind::PopStencil));
        for (; !_scissors.empty(); _scissors.pop_back())
            record(Command::of(Command::Kind::PopScissor));
    }
    drawFrame();
    releaseFrame();
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
    _lastDrawCalls = _drawCalls;
    _lastPixels = _pixels;
    _lastOpaquePixels = _opaquePixels;
    _lastStencilClips = _stencilClips;
}

void GLES2Renderer::releaseFrame() {
    for (Command& c : _commands) {
        if (c.texture)
            c.texture->release();
    }
    _commands.clear();
    _covers.clear();
    _frameVertices.clear();
    _frameIndices.clear();
}

// Readies the open batch for a draw with this state. The batch is closed before the fields change,
// because closeBatch() stamps its command with the current _texture, _blend and _opaqueBatch.
// _blendSet is false at the start of a frame, so the first draw sets the state in full.
void GLES2Renderer::use(Texture2D* texture, BlendMode blend, bool opaque) {
    if (!texture)
        texture = TextureCache::getInstance()->getWhiteTexture();
    if (texture == _texture && blend == _blend && opaque == _opaqueBatch && _blendSet)
        return;
    closeBatch();
    if (texture != _texture) {
        texture->retain();
        if (_texture)
            _texture->release();
        _texture = texture;
    }
    _blend = blend;
    _opaqueBatch = opaque;
    _blendSet = true;
}

void GLES2Renderer::record(Command c) {
    _commands.push_back(c);
}

// Makes one Draw command of the indices added since _batchIndex, or none if there are none, and
// starts the next batch at the ends of both arrays. The command takes a reference apart from the
// one _texture holds. _inStencilShape is read here, so callers close the batch before they change
// it.
void GLES2Renderer::closeBatch() {
    if (_frameIndices.size() > _batchIndex) {
        Command c;
        c.kind = Command::Kind::Draw;
        c.texture = _texture;
        c.texture->retain();
        c.blend = _blend;
        c.opaque = _opaqueBatch;
        c.quads = _quadBatch;
        c.shape = _inStencilShape;
        c.firstVertex = _batchVertex;
        c.firstIndex = _batchIndex;
        c.indexCount = _frameIndices.size() - _batchIndex;
        record(c);
    }
    _batchVertex = _frameVertices.size();
    _batchIndex = _frameIndices.size();
    _quadBatch = true;
}

// True when the quad cannot change a pixel, and `area` is then left as it was. Otherwise `area`
// becomes the quad's bounding box within the frame and the innermost scissor, and is added to
// _pixels, so a second call would count the quad twice. In a 100 × 100 frame, a quad from x 90 to
// 150 and y 0 to 10 has an area of 10 × 10 = 100.
bool GLES2Renderer::changesNothing(const Quad& q, BlendMode blend, double& area) {
    // A quad of zero colour adds nothing under the premultiplied blends (and writes no
    // stencil only while texels are tested against a threshold).
    if (clear(q.bl) && clear(q.br) && clear(q.tl) && clear(q.tr) &&
        (blend == BlendMode::Normal || blend == BlendMode::Additive) &&
        (!_inStencilShape || _alphaTested))
        return true;
    // Outside the frame, or outside the scissor rectangle.
    float x0 = std::min(std::min(q.bl.x, q.br.x), std::min(q.tl.x, q.tr.x));
    float x1 = std::max(std::max(q.bl.x, q.br.x), std::max(q.tl.x, q.tr.x));
    float y0 = std::min(std::min(q.bl.y, q.br.y), std::min(q.tl.y, q.tr.y));
    float y1 = std::max(std::max(q.bl.y, q.br.y), std::max(q.tl.y, q.tr.y));
    float left = 0, bottom = 0, right = float(_frameWidth), top = float(_frameHeight);
    if (!_scissors.empty()) {
        const Rect& r = _scissors.back();
        left = std::max(left, r.getMinX());
        bottom = std::max(bottom, r.getMinY());
        right = std::min(right, r.getMaxX());
        top = std::min(top, r.getMaxY());
    }
    if (x1 <= left || x0 >= right || y1 <= bottom || y0 >= top)
        return true;
    area = double(std::min(x1, right) - std::max(x0, left)) *
           double(std::min(y1, top) - std::max(y0, bottom));
    _pixels += area;
    return false;
}

// Tells whether the quad may be drawn without blending and hide what lies under it. In a clip or
// scissor part of it might not be painted, so it could not serve as a cover. The alphas joined
// with & give 255 only when all four are 255, and the texture is asked about the bounding
// rectangle of the quad's coordinates.
bool GLES2Renderer::isOpaque(const Quad& q, Texture2D* texture, BlendMode blend) const {
    if (blend != BlendMode::Normal || _stencilDepth > 0 || _inStencilShape || !_scissors.empty())
        return false;
    if ((q.bl.a & q.br.a & q.tl.a & q.tr.a) != 255)
        return false;
    float u0 = std::min(std::min(q.bl.u, q.br.u), std::min(q.tl.u, q.tr.u));
    float u1 = std::max(std::max(q.bl.u, q.br.u), std::max(q.tl.u, q.tr.u));
    float v0 = std::min(std::min(q.bl.v, q.br.v), std::min(q.tl.v, q.tr.v));
    float v1 = std::max(std::max(q.bl.v, q.br.v), std::max(q.tl.v, q.tr.v));
    return texture->isOpaqueIn(u0, v0, u1, v1);
}

// Cuts the quad into up to five that tile it without overlap, around the rectangle of opaque
// texels the texture reports, and returns how many; 0 means it cannot be split. For a 200 × 200
// quad with coordinates 0 to 1 and a core from 0.1 to 0.9 both ways, the middle is 160 × 160, the
// bottom and top rims 200 × 20 and the side rims 20 × 160.
int GLES2Renderer::splitAtOpaqueCore(const Quad& q, Texture2D* texture, BlendMode blend,
                                     Quad parts[5]) const {
    if (blend != BlendMode::Normal || _stencilDepth > 0 || _inStencilShape || !_scissors.empty())
        return 0;
    // Screen-aligned, not rotated in its texture, one colour, fully opaque vertices.
    if (q.bl.x != q.tl.x || q.br.x != q.tr.x || q.bl.y != q.br.y || q.tl.y != q.tr.y ||
        q.bl.u != q.tl.u || q.br.u != q.tr.u || q.bl.v != q.br.v || q.tl.v != q.tr.v ||
        q.bl.u == q.br.u || q.bl.v == q.tl.v || q.bl.a != 255 || !sameColour(q.bl, q.br) ||
        !sameColour(q.bl, q.tl) || !sameColour(q.bl, q.tr))
        return 0;
    const float uLow = std::min(q.bl.u, q.br.u), uHigh = std::max(q.bl.u, q.br.u);
    const float vLow = std::min(q.bl.v, q.tl.v), vHigh = std::max(q.bl.v, q.tl.v);
    float core[4];
    if (!texture->opaqueCoreIn(uLow, vLow, uHigh, vHigh, core))
        return 0;
    // Screen positions on the quad's own lines (its edges exactly where they are).
    auto xAt = [&](float u) {
        // At the quad's ends the corner's own position is returned, so rounding cannot move an
        // outer edge. Neighbouring parts ask for the same u and get the same x, hence no gap
        // between them.
        return u == q.bl.u   ? q.bl.x
               : u == q.br.u ? q.br.x
                             : q.bl.x + (u - q.bl.u) / (q.br.u - q.bl.u) * (q.br.x - q.bl.x);
    };
    auto yAt = [&](float v) {
        return v == q.bl.v   ? q.bl.y
               : v == q.tl.v ? q.tl.y
                             : q.bl.y + (v - q.bl.v) / (q.tl.v - q.bl.v) * (q.tl.y - q.bl.y);
    };
    auto part = [&](float u0, float v0, float u1, float v1) {
        Quad r = q;
        const float x0 = xAt(u0), x1 = xAt(u1), y0 = yAt(v0), y1 = yAt(v1);
        r.bl.x = r.tl.x = x0;
        r.br.x = r.tr.x = x1;
        r.bl.u = r.tl.u = u0;
        r.br.u = r.tr.u = u1;
        r.bl.y = r.br.y = y0;
        r.tl.y = r.tr.y = y1;
        r.bl.v = r.br.v = v0;
        r.tl.v = r.tr.v = v1;
        return r;
    };
    // A rim is added only where the core stops short of the quad's edge. A core that fills the
    // quad gives n = 1, which drawQuads() takes as nothing to split.
    int n = 0;
    if (core[1] > vLow)
        parts[n++] = part(uLow, vLow, uHigh, core[1]);
    if (core[0] > uLow)
        parts[n++] = part(uLow, core[1], core[0], core[3]);
    parts[n++] = part(core[0], core[1], core[2], core[3]);
    if (core[2] < uHigh)
        parts[n++] = part(core[2], core[1], uHigh, core[3]);
    if (core[3] < vHigh)
        parts[n++] = part(uLow, core[3], uHigh, vHigh);
    return n;
}

// Takes the quads in order: drops one that cannot show, finds out whether it is opaque, perhaps
// splits it, and appends it to a batch. The parts of a split quad come through here again, so a
// large enough core becomes a cover and parts off the frame are dropped.
void GLES2Renderer::drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, int count) {
    if (count <= 0 || (texture && texture->isWaitingForFile()))
        return;  // a picture whose file has not arrived shows once it has
    Texture2D* shown = texture ? texture : TextureCache::getInstance()->getWhiteTexture();
    for (int i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        double area = 0;
        if (changesNothing(q, blend, area))
            continue;
        // Small opaque quads stay in the blended batch (over opaque texels the blend gives the
        // same pixels), so that they do not break it.
        const bool opaque = area >= kMinHiddenArea && isOpaque(q, shown, blend);
        Quad parts[5];
        int n = 0;
        if (!opaque && area >= kMinCoreArea &&
            (n = splitAtOpaqueCore(q, shown, blend, parts)) > 1) {
            _pixels -= area;  // counted again by part
            drawQuads(texture, blend, parts, n);
            continue;
        }
        if (opaque) {
            _opaquePixels += area;
            addCover(q);
        }
        use(shown, blend, opaque);
        if (_frameVertices.size() - _batchVertex + 4 > kMaxVertices)
            closeBatch();
        auto base = uint16_t(_frameVertices.size() - _batchVertex);
        // Corners go in as bottom left, bottom right, top left, top right, with the triangles 0 1
        // 2 and 1 3 2. Later passes rely on this: they step by 4 vertices and 6 indices and read
        // v[0] to v[3] by position.
        for (const Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr})
            _frameVertices.push_back({v->x, v->y, _order, v->r, v->g, v->b, v->a, v->u, v->v});
        // Raised after addCover() and the vertices have used it, so a quad and its own cover share
        // a number and the cover hides only lower ones. While a frame has drawn nothing but quads,
        // the quad at position i has the order i.
        _order += 1;
        const uint16_t idx[6] = {base,
                                 uint16_t(base + 1),
                                 uint16_t(base + 2),
                                 uint16_t(base + 1),
                                 uint16_t(base + 3),
                                 uint16_t(base + 2)};
        _frameIndices.insert(_frameIndices.end(), idx, idx + 6);
    }
}

// A list is drawn blended and is neither counted in _pixels nor used as a cover. It may join an
// open quad batch of the same state, and that whole batch is then no longer cut or matched against
// a picture. Indices are shifted to the batch's first vertex: with 40 vertices already there,
// index 2 becomes 42.
void GLES2Renderer::drawTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices,
                                  int vertexCount, const uint16_t* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0 || (texture && texture->isWaitingForFile()))
        return;
    assert(size_t(vertexCount) <= kMaxVertices && "a triangle list larger than one batch");
    use(texture, blend, false);
    if (_frameVertices.size() - _batchVertex + size_t(vertexCount) > kMaxVertices)
        closeBatch();
    // Has to come after the closeBatch() calls above, which set it back to true.
    _quadBatch = false;
    auto base = uint16_t(_frameVertices.size() - _batchVertex);
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        _frameVertices.push_back({v.x, v.y, _order, v.r, v.g, v.b, v.a, v.u, v.v});
    }
    _order += 1;
    for (int i = 0; i < indexCount; ++i) {
        assert(indices[i] < vertexCount && "triangle index out of range");
        _frameIndices.push_back(uint16_t(base + indices[i]));
    }
}

// Opens a clip: draws up to endStencilShape() are its shape, those from there to popStencilClip()
// its content. Texels are tested for a threshold from 0 up to but not including 1; with other
// values the shape counts by whole quads. dropUnneededClips() and drawFrame() make the same test,
// and the three must agree.
void GLES2Renderer::pushStencilClip(bool inverted, float alphaThreshold) {
    closeBatch();
    Command c;
    c.kind = Command::Kind::PushStencil;
    c.inverted = inverted;
    c.threshold = alphaThreshold;
    record(c);
    ++_stencilDepth;
    _inStencilShape = true;
    _alphaTested = alphaThreshold < 1.0f && alphaThreshold >= 0.0f;
}

void GLES2Renderer::endStencilShape() {
    closeBatch();
    record(Command::of(Command::Kind::EndShape));
    _inStencilShape = false;
}

void GLES2Renderer::popStencilClip() {
    assert(_stencilDepth > 0 && "popStencilClip() without a push");
    if (_stencilDepth == 0)
        return;
    closeBatch();
    record(Command::of(Command::Kind::PopStencil));
    --_stencilDepth;
    _inStencilShape = false;
}

// Stores the rectangle already cut to the one around it, so playback can give the top of its stack
// to GL as it is. Bounds 0 to 100 inside 60 to 200 become 60 to 100; rectangles that do not meet
// get a size of 0, as glScissor() rejects a negative one.
void GLES2Renderer::pushScissor(const Rect& pixels) {
    closeBatch();
    float x0 = pixels.getMinX(), y0 = pixels.getMinY();
    float x1 = pixels.getMaxX(), y1 = pixels.getMaxY();
    if (!_scissors.empty()) {
        const Rect& top = _scissors.back();
        x0 = std::max(x0, top.getMinX());
        y0 = std::max(y0, top.getMinY());
        x1 = std::min(x1, top.getMaxX());
        y1 = std::min(y1, top.getMaxY());
    }
    Rect r(x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0));
    _scissors.push_back(r);
    Command c;
    c.kind = Command::Kind::PushScissor;
    c.rect = r;
    record(c);
}

void GLES2Renderer::popScissor() {
    assert(!_scissors.empty() && "popScissor() without a push");
    if (_scissors.empty())
        return;
    closeBatch();
    _scissors.pop_back();
    record(Command::of(Command::Kind::PopScissor));
}

// ---- drawing the recorded frame ------------------------------------------------------------

void GLES2Renderer::useProgram(Program& p) {
    // Sending the uniforms on a change is enough, because uploadFrame() clears _current and so
    // makes the next use send the frame's size again.
    if (_current == &p)
        return;
    if (!p.linked) {
        const char* source = &p == &_tested     ? kTestedShader
                             : &p == &_shape    ? kShapeShader
                             : &p == &_straight ? kStraightShader
                             : &p == &_copy     ? kCopyShader
                                                : kTexturedShader;
        if (!link(p, source)) {
            // Logged; the ordinary program draws instead (a clip shape or a blend may then
            // be off, but the frame is drawn).
            glDeleteProgram(p.id);
            p = _textured;
        }
    }
    _current = &p;
    glUseProgram(p.id);
    glUniform2f(p.viewSize, float(_frameWidth), float(_frameHeight));
    if (p.texture >= 0)
        glUniform1i(p.texture, 0);
}

// Outside Normal and Additive, alpha is blended by itself as source + destination × (1 - source):
// 0.5 over 0.5 gives 0.75.
void GLES2Renderer::applyBlend(BlendMode blend) {
    if (blend == BlendMode::Normal || blend == BlendMode::Additive) {
        glBlendFunc(blend.src, blend.dst);
        return;
    }
    // The destination's alpha keeps meaning coverage, whatever the colour factors.
    glBlendFuncSeparate(blend.src, blend.dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// OpenGL ES 2 has no draw call with a base vertex, so the batch's first vertex goes into the
// attribute offsets and the 16-bit indices count from there; the pointers are therefore set again
// for each draw. The buffers of uploadFrame() must be bound, as the pointer arguments are byte
// offsets into them. Colours are normalised, 255 becoming 1.0.
void GLES2Renderer::drawBatch(unsigned textureName, size_t firstVertex, size_t firstIndex,
                              size_t count) {
    glBindTexture(GL_TEXTURE_2D, textureName);
    const size_t base = firstVertex * sizeof(GpuVertex);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          reinterpret_cast<const void*>(base + offsetof(GpuVertex, x)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex),
                          reinterpret_cast<const void*>(base + offsetof(GpuVertex, r)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          reinterpret_cast<const void*>(base + offsetof(GpuVertex, u)));
    glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(firstIndex * sizeof(uint16_t)));
    ++_drawCalls;
}

// Level 2 gives the mask 3: a pixel shows only where the bits of both clips are set. The write
// mask of 0 keeps content from changing those bits. Callers pass 8 at most, which gives 255.
void GLES2Renderer::applyStencilForLevel(int level) {
    if (level == 0) {
        glDisable(GL_STENCIL_TEST);
        return;
    }
    // Content shows where the bits of every open level are set.
    GLuint mask = (1u << level) - 1u;
    glEnable(GL_STENCIL_TEST);
    glStencilMask(0);
    glStencilFunc(GL_EQUAL, GLint(mask), mask);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
}

void GLES2Renderer::addCover(const Quad& q) {
    // Only a screen-aligned rectangle is used: its hidden area is then a rectangle too.
    if (q.bl.x != q.tl.x || q.br.x != q.tr.x || q.bl.y != q.br.y || q.tl.y != q.tr.y)
        return;
    _covers.push_back({std::min(q.bl.x, q.br.x), std::min(q.bl.y, q.tl.y), std::max(q.bl.x, q.br.x),
                       std::max(q.bl.y, q.tl.y), _order});
}

// Gives the vertex at a position within a quad by interpolating along its bottom and left edges;
// on the quad's own edges the stored coordinates come back unchanged. Colour and order are taken
// from v[0], which fits only quads that isPlain() accepts. With x from 0 to 100 and u from 0 to
// 0.5, x = 40 gives u = 0.2.
GLES2Renderer::GpuVertex GLES2Renderer::pointOn(const GpuVertex* v, float x, float y) {
    GpuVertex p = v[0];
    p.x = x;
    p.y = y;
    p.u = x == v[0].x   ? v[0].u
          : x == v[1].x ? v[1].u
                        : v[0].u + (x - v[0].x) / (v[1].x - v[0].x) * (v[1].u - v[0].u);
    p.v = y == v[0].y   ? v[0].v
          : y == v[2].y ? v[2].v
                        : v[0].v + (y - v[0].y) / (v[2].y - v[0].y) * (v[2].v - v[0].v);
    return p;
}

bool GLES2Renderer::isPlain(const GpuVertex* v) {
    return v[0].x == v[2].x && v[1].x == v[3].x && v[0].y == v[1].y && v[2].y == v[3].y &&
           v[0].u == v[2].u && v[1].u == v[3].u && v[0].v == v[1].v && v[2].v == v[3].v &&
           sameColour(v[0], v[1]) && sameColour(v[0], v[2]) && sameColour(v[0], v[3]);
}

// Rebuilds both arrays without the rectangles that later opaque quads cover, and points each Draw
// command at its new place. Covers were recorded outside clips, so they paint their full
// rectangle. Shapes are copied whole, since a cut would change the clip itself, and so are batches
// with triangle lists, which lack the quad layout.
void GLES2Renderer::cutHiddenParts() {
    // A cover hides what was drawn before it: by its order, the quads of lower order.
    std::vector<GpuVertex> vertices;
    std::vector<uint16_t> indices;
    vertices.reserve(_frameVertices.size() + 64);
    indices.reserve(_frameIndices.size() + 96);
    std::vector<const Cover*> over;
    std::vector<RectEdges> parts;
    for (Command& c : _commands) {
        if (c.kind != Command::Kind::Draw)
            continue;
        const size_t firstVertex = vertices.size(), firstIndex = indices.size();
        if (!c.quads || c.shape) {
            // Copied as they are: indices are relative to the batch's first vertex.
            uint16_t top = 0;
            for (size_t i = 0; i < c.indexCount; ++i)
                top = std::max(top, _frameIndices[c.firstIndex + i]);
            vertices.insert(vertices.end(), _frameVertices.begin() + long(c.firstVertex),
                            _frameVertices.begin() + long(c.firstVertex + top + 1));
            indices.insert(indices.end(), _frameIndices.begin() + long(c.firstIndex),
                           _frameIndices.begin() + long(c.firstIndex + c.indexCount));
        } else {
            for (size_t q = 0; q < c.indexCount / 6; ++q) {
                const GpuVertex* v = &_frameVertices[c.firstVertex + q * 4];  // bl br tl tr
                const auto base = size_t(vertices.size() - firstVertex);
                const bool plain = isPlain(v);
                float x0 = std::min(v[0].x, v[1].x), x1 = std::max(v[0].x, v[1].x);
                float y0 = std::min(v[0].y, v[2].y), y1 = std::max(v[0].y, v[2].y);
                over.clear();
                float hidden = 0;
                if (plain) {
                    for (const Cover& k : _covers) {
                        // A cover must have a higher number than the quad: an equal one is the
                        // quad's own, a lower one lies beneath it. Rectangles that merely touch
                        // hide nothing.
                        if (k.order <= v[0].z || k.x1 <= x0 || k.x0 >= x1 || k.y1 <= y0 ||
                            k.y0 >= y1)
                            continue;
                        over.push_back(&k);
                        hidden = std::max(hidden, (std::min(k.x1, x1) - std::max(k.x0, x0)) *
                                                      (std::min(k.y1, y1) - std::max(k.y0, y0)));
                    }
                }
                parts.clear();
                // The largest single overlap times the number of covers is a cheap upper bound of
                // the hidden area. Nine covers hiding at most 500 pixels each give 4500, above the
                // limit of 64 × 64 = 4096; eight give 4000 and the quad stays whole.
                const bool cut = hidden * float(over.size()) >= kMinHiddenArea;
                if (cut)
                    rectangleParts(x0, y0, x1, y1, over, false, parts);
                if (!cut || base + 4 * parts.size() > kMaxVertices) {
                    parts.clear();  // too little hidden, or no room in the batch: as it was
                    parts.push_back({x0, y0, x1, y1});
                } else {
                    // The frame's pixels count what is drawn: the hidden part no longer is.
                    auto inFrame = [this](float a0, float b0, float a1, float b1) {
                        return double(std::max(
                                   0.0f, std::min(a1, float(_frameWidth)) - std::max(a0, 0.0f))) *
                               double(std::max(
                                   0.0f, std::min(b1, float(_frameHeight)) - std::max(b0, 0.0f)));
                    };
                    double left = 0;
                    for (const auto& r : parts)
                        left += inFrame(r[0], r[1], r[2], r[3]);
                    _pixels -= inFrame(x0, y0, x1, y1) - left;
                }
                // When covers hide the quad completely, `parts` is empty and nothing is added for
                // it.
                for (const auto& r : parts) {
                    const auto b = uint16_t(vertices.size() - firstVertex);
                    auto at = [v](float x, float y) { return pointOn(v, x, y); };
                    // An uncut quad is copied vertex by vertex. Rotated or shaded quads come this
                    // way, because x0 to y1 need not be their outline and pointOn() would not fit
                    // them.
                    if (parts.size() == 1 && r[0] == x0 && r[1] == y0 && r[2] == x1 && r[3] == y1) {
                        vertices.insert(vertices.end(), v, v + 4);  // untouched
                    } else {
                        vertices.push_back(at(r[0], r[1]));
                        vertices.push_back(at(r[2], r[1]));
                        vertices.push_back(at(r[0], r[3]));
                        vertices.push_back(at(r[2], r[3]));
                    }
                    const uint16_t idx[6] = {b,
                                             uint16_t(b + 1),
                                             uint16_t(b + 2),
                                             uint16_t(b + 1),
                                             uint16_t(b + 3),
                                             uint16_t(b + 2)};
                    indices.insert(indices.end(), idx, idx + 6);
                }
            }
        }
        c.firstVertex = firstVertex;
        c.firstIndex = firstIndex;
        c.indexCount = indices.size() - firstIndex;
    }
    _frameVertices.swap(vertices);
    _frameIndices.swap(indices);
}

// ---- the picture of unchanged first layers ----------------------------------------------

namespace {

// Blend factors that read the destination's alpha: a picture's alpha need not be the
// screen's (a screen may have none), so quads drawn with them end the leading run.
bool readsDestinationAlpha(const BlendMode& b) {
    auto reads = [](uint16_t f) { return f == 0x304 || f == 0x305 || f == 0x308; };
    return reads(b.src) || reads(b.dst);
}

}  // namespace

// Asks GL once: _picturesUsable is negative until then and 0 or 1 after. The texture's format is
// settled here too, since OpenGL ES 2 cannot copy into an alpha channel from a screen that has
// none.
bool GLES2Renderer::picturesUsable() {
    if (_picturesUsable >= 0)
        return _picturesUsable == 1;
    // The picture is a copy of the screen's own pixels after the quads it holds: 8 bits a
    // colour (and no alpha, or 8 bits of it) copy exactly, a multisampled screen cannot be
    // copied, and texture coordinates must be precise to the texel in the fragment shader.
    GLint red = 0, green = 0, blue = 0, alpha = 0, samples = 0, range[2] = {0, 0}, precision = 0;
    glGetIntegerv(GL_RED_BITS, &red);
    glGetIntegerv(GL_GREEN_BITS, &green);
    glGetIntegerv(GL_BLUE_BITS, &blue);
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_SAMPLE_BUFFERS, &samples);
    glGetShaderPrecisionFormat(GL_FRAGMENT_SHADER, GL_HIGH_FLOAT, range, &precision);
    const bool usable = red == 8 && green == 8 && blue == 8 && (alpha == 0 || alpha == 8) &&
                        samples == 0 && precision >= 23;
    _picturesUsable = usable ? 1 : 0;
    _pictureFormat = alpha == 8 ? GL_RGBA : GL_RGB;
    if (!usable)
        logf(LogLevel::Info, kTag,
             "unchanged layers are drawn every frame (a screen of %d/%d/%d/%d bits, %d sample "
             "buffers, %d-bit precise fragments)",
             int(red), int(green), int(blue), int(alpha), int(samples), int(precision));
    return usable;
}

// Keeps one texture of the frame's size and allocates it anew when the size changes, which loses
// its contents. Reuse is not affected, as decide() answers Picture only for the size the picture
// was made in. If the allocation fails, _picturesUsable becomes 0 and this renderer tries no
// further picture.
bool GLES2Renderer::ensurePictureTexture() {
    if (_pictureTexture && _pictureWidth == _frameWidth && _pictureHeight == _frameHeight)
        return true;
    if (!_pictureTexture) {
        GLuint name = 0;
        glGenTextures(1, &name);
        _pictureTexture = name;
    }
    while (glGetError() != GL_NO_ERROR) {
    }  // an error of an earlier call must not read as this texture's
    glBindTexture(GL_TEXTURE_2D, _pictureTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);  // texel for pixel
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GLint(_pictureFormat), _frameWidth, _frameHeight, 0,
                 _pictureFormat, GL_UNSIGNED_BYTE, nullptr);
    if (glGetError() != GL_NO_ERROR) {
        logf(LogLevel::Info, kTag, "no picture of %dx%d; unchanged layers drawn every frame",
             _frameWidth, _frameHeight);
        _picturesUsable = 0;
        return false;
    }
    _pictureWidth = _frameWidth;
    _pictureHeight = _frameHeight;
    return true;
}

// Flattens the frame's first quads out of their batches, up to the first command that cannot
// belong to a picture. Batch limits are not kept, so the same quads compare equal even when
// batched differently. The position in _leading equals the quad's order, which drawFromPicture()
// counts on.
void GLES2Renderer::collectLeading() {
    _leading.clear();
    for (const Command& c : _commands) {
        if (c.kind != Command::Kind::Draw || !c.quads || c.shape || readsDestinationAlpha(c.blend))
            return;
        for (size_t q = 0; q < c.indexCount / 6; ++q) {
            FramePrefixCache::Quad lq;
            lq.texture = c.texture;
            lq.linear = c.texture->isLinear();
            lq.blend = c.blend;
            lq.opaque = c.opaque;
            const GpuVertex* v = &_frameVertices[c.firstVertex + q * 4];
            for (int k = 0; k < 4; ++k)
                lq.corners[k] = {v[k].x, v[k].y, v[k].r, v[k].g, v[k].b, v[k].a, v[k].u, v[k].v};
            _leading.push_back(lq);
        }
    }
}

// Takes the first `count` quads out of the frame's list and returns `count`, or 0 with the list
// untouched when there is no texture for a picture. With `make` they are drawn now and the screen
// is copied; without it, one quad showing the picture goes to the front. Runs before clips and
// hidden parts are reworked, while the list still matches _leading.
size_t GLES2Renderer::drawFromPicture(size_t count, bool make) {
    if (count == 0 || !ensurePictureTexture())
        return 0;
    if (make) {
        // The first `count` quads are drawn to the screen as they stand (nothing drawn later
        // cuts them: a later frame may not hide the same), and the screen copied: the picture
        // is then the screen's own pixels, however its rasteriser places them.
        uploadFrame();
        bool blending = true;
        glEnable(GL_BLEND);
        size_t left = count;
        for (const Command& c : _commands) {
            if (left == 0)
                break;
            const size_t quads = std::min(left, c.indexCount / 6);
            drawCommand(c, quads * 6, blending, false);
            left -= quads;
        }
        glBindTexture(GL_TEXTURE_2D, _pictureTexture);
        glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, _frameX, _frameY, _frameWidth, _frameHeight);
        _lastMadePicture = true;
    }
    // Those quads leave the frame's list (drawn already, or held by the picture).
    size_t left = count;
    for (Command& c : _commands) {
        if (left == 0)
            break;
        const size_t quads = c.indexCount / 6;
        // With a count of 10 and batches of 6 and 8 quads, the first batch is emptied and 4 are
        // left to take. The second then starts 16 vertices and 24 indices further on, keeps 24
        // indices, and has 16 subtracted from each so that they begin at 0 again.
        if (quads <= left) {
            left -= quads;
            c.indexCount = 0;
            continue;
        }
        // The rest of a batch the run ends in: its indices count from its new first vertex.
        c.firstVertex += 4 * left;
        c.firstIndex += 6 * left;
        c.indexCount -= 6 * left;
        for (size_t i = 0; i < c.indexCount; ++i)
            _frameIndices[c.firstIndex + i] = uint16_t(_frameIndices[c.firstIndex + i] - 4 * left);
        left = 0;
    }
    // Covers among those quads hid only what the picture holds already.
    const float order = float(count) - 0.5f;
    // For a count of 10 the limit is 9.5: covers numbered 0 to 9 go, those from 10 on stay. The
    // picture's quad takes the same 9.5 as its order, so the remaining covers lie above it and may
    // cut it.
    _covers.erase(std::remove_if(_covers.begin(), _covers.end(),
                                 [order](const Cover& k) { return k.order < order; }),
                  _covers.end());
    // These quads were really drawn, so their pixels stay counted. The arrays changed after their
    // upload, and drawFrame() uploads them again for the rest.
    if (make)
        return count;
    for (size_t i = 0; i < count; ++i) {
        const double area = _leading[i].area(_frameWidth, _frameHeight);
        _pixels -= area;
        if (_leading[i].opaque)
            _opaquePixels -= area;
    }
    const double screen = double(_frameWidth) * double(_frameHeight);
    _pixels += screen;
    _opaquePixels += screen;
    // The picture in their place: one opaque quad, texel for pixel, rows from the bottom.
    Command pic;
    pic.kind = Command::Kind::Draw;
    pic.texture = TextureCache::getInstance()->getWhiteTexture();  // held; the picture is bound
    pic.texture->retain();
    pic.opaque = true;
    pic.picture = true;
    pic.firstVertex = _frameVertices.size();
    pic.firstIndex = _frameIndices.size();
    pic.indexCount = 6;
    const float w = float(_frameWidth), h = float(_frameHeight);
    for (const auto& [x, y, u, v] : {std::array<float, 4>{0, 0, 0, 0},
                                     {w, 0, 1, 0},
                                     {0, h, 0, 1},
                                     std::array<float, 4>{w, h, 1, 1}})
        _frameVertices.push_back({x, y, order, 255, 255, 255, 255, u, v});
    for (uint16_t i : {0, 1, 2, 1, 3, 2})
        _frameIndices.push_back(i);
    // At the front, because it stands for what was drawn first. It shows the clear colour too
    // where the quads left it bare, which is why decide() compares that colour.
    _commands.insert(_commands.begin(), pic);
    return count;
}

// ---- clips that need no stencil --------------------------------------------------------

namespace {

struct Box {
    float x0, y0, x1, y1;
};

}  // namespace

namespace {

// The first pixel row (or column) whose centre lies past an edge at `e` (pixel centres at
// i + 0.5), or -1 when a centre lies on the edge itself: which side a rasteriser gives such a
// pixel depends on its fill rule and the way up its target is.
int pixelEdge(float e) {
    // An edge at 10.2 gives 10, whose centre is 10.5; 10.6 gives 11; 10.5 lies on a centre and
    // gives -1. An edge at -3.2 gives -3, and the caller refuses that like the -1.
    const float c = e - 0.5f;
    if (c == std::floor(c))
        return -1;
    return int(std::ceil(c));
}

}  // namespace

// Finds clips that can be drawn without the stencil and rewrites their commands in place. A clip
// qualifies when it is not inverted, takes its shape by whole quads and holds nothing but draws
// between push, end of shape and pop. Its content is tested first with the frame unchanged; if all
// of it passes, a new section replaces the commands from push to pop. An outer clip with another
// inside it is passed over, and the inner one is then looked at by itself.
void GLES2Renderer::dropUnneededClips() {
    std::vector<Box> shape;
    std::vector<const Box*> near;
    std::vector<RectEdges> open;
    int scissorDepth = 0;
    for (size_t push = 0; push < _commands.size(); ++push) {
        const Command& p = _commands[push];
        if (p.kind == Command::Kind::PushScissor)
            ++scissorDepth;
        if (p.kind == Command::Kind::PopScissor)
            --scissorDepth;
        if (p.kind != Command::Kind::PushStencil || p.inverted ||
            (p.threshold < 1.0f && p.threshold >= 0.0f))
            continue;
        // The shape, then the content, then the pop, with nothing else in between.
        size_t end = push + 1;
        while (end < _commands.size() && _commands[end].kind == Command::Kind::Draw)
            ++end;
        if (end >= _commands.size() || _commands[end].kind != Command::Kind::EndShape)
            continue;
        size_t pop = end + 1;
        while (pop < _commands.size() && _commands[pop].kind == Command::Kind::Draw)
            ++pop;
        if (pop >= _commands.size() || _commands[pop].kind != Command::Kind::PopStencil)
            continue;
        // The shape: whole screen-aligned quads only.
        shape.clear();
        bool aligned = true;
        for (size_t i = push + 1; i < end && aligned; ++i) {
            const Command& c = _commands[i];
            aligned = c.quads;
            for (size_t q = 0; aligned && q < c.indexCount / 6; ++q) {
                const GpuVertex* v = &_frameVertices[c.firstVertex + q * 4];
                aligned =
                    v[0].x == v[2].x && v[1].x == v[3].x && v[0].y == v[1].y && v[2].y == v[3].y;
                shape.push_back({std::min(v[0].x, v[1].x), std::min(v[0].y, v[2].y),
                                 std::max(v[0].x, v[1].x), std::max(v[0].y, v[2].y)});
            }
        }
        if (!aligned)
            continue;
        // Each content quad (or triangle list) lies wholly inside the shape, a pixel in from
        // its edge, or wholly outside it, or is a screen-aligned quad that crosses the edge
        // where the shape's rectangles cover one rectangle of it: that one is drawn alone,
        // scissored to the pixels whose centres lie in that rectangle, which are those the
        // stencil would let through. Anything else keeps the stencil.
        auto inside = [&](float x0, float y0, float x1, float y1) {
            // The bounds are widened by a pixel on each side, and what the shape's rectangles
            // leave uncovered of them lands in `open`; inside means nothing is left. Rectangles
            // may do this together: those from 0 to 50 and 50 to 100 contain a quad from 40 to 60
            // that neither holds alone.
            near.clear();
            for (const Box& b : shape)
                if (b.x1 > x0 - 1 && b.x0 < x1 + 1 && b.y1 > y0 - 1 && b.y0 < y1 + 1)
                    near.push_back(&b);
            open.clear();
            rectangleParts(x0 - 1, y0 - 1, x1 + 1, y1 + 1, near, false, open);
            return open.empty();
        };
        auto outside = [&](float x0, float y0, float x1, float y1) {
            for (const Box& b : shape)
                if (b.x1 >= x0 && b.x0 <= x1 && b.y1 >= y0 && b.y0 <= y1)
                    return false;
            return true;
        };
        auto bounds = [&](const GpuVertex* v, size_t n) {
            // A rotated quad or a list is judged by its bounding box, which is never smaller than
            // what is drawn, so a yes from inside() or outside() holds for the drawn part too.
            Box b{v[0].x, v[0].y, v[0].x, v[0].y};
            for (size_t k = 1; k < n; ++k) {
                b.x0 = std::min(b.x0, v[k].x);
                b.y0 = std::min(b.y0, v[k].y);
                b.x1 = std::max(b.x1, v[k].x);
                b.y1 = std::max(b.y1, v[k].y);
            }
            return b;
        };
        auto inFrame = [this](const Box& b) {
            const float w = std::min(b.x1, float(_frameWidth)) - std::max(b.x0, 0.0f);
            const float h = std::min(b.y1, float(_frameHeight)) - std::max(b.y0, 0.0f);
            return w > 0 && h > 0 ? double(w) * double(h) : 0.0;
        };
        // The scissors of something crossing the edge, in frame pixels: one for each rectangle
        // of its bounds the shape's rectangles cover (disjoint, so no pixel is drawn twice);
        // false when there are none to be had. A plain quad's own edges stay its own (the
        // scissor reaches past them); every other edge is the shape's or a bound's, and no
        // pixel centre may lie on it.
        std::vector<Rect> scissors;
        auto scissorsOf = [&](const Box& b, bool plain) {
            scissors.clear();
            // Playback gives a scissor to GL as it is, and pushScissor(), which cuts it to the one
            // around it, has no part here. A scissor made under an open one could let pixels
            // through outside that one.
            if (scissorDepth > 0)
                return false;
            near.clear();
            for (const Box& s : shape)
                if (s.x1 > b.x0 && s.x0 < b.x1 && s.y1 > b.y0 && s.y0 < b.y1)
                    near.push_back(&s);
            open.clear();
            rectangleParts(b.x0, b.y0, b.x1, b.y1, near, true, open);
            if (open.empty() || open.size() > kMaxScissors)
                return false;
            for (const RectEdges& r : open) {
                // Say a plain quad spans x 12.3 to 60 and the shape ends at 40.2. The left edge is
                // the quad's own, so the scissor starts at 12 - 1 = 11 and leaves that edge to the
                // quad. The right edge is the shape's and becomes 40, so pixel 39, with its centre
                // at 39.5, is the last let through.
                const int x0 = plain && r[0] == b.x0 ? int(std::floor(b.x0)) - 1 : pixelEdge(r[0]);
                const int y0 = plain && r[1] == b.y0 ? int(std::floor(b.y0)) - 1 : pixelEdge(r[1]);
                const int x1 = plain && r[2] == b.x1 ? int(std::ceil(b.x1)) + 1 : pixelEdge(r[2]);
                const int y1 = plain && r[3] == b.y1 ? int(std::ceil(b.y1)) + 1 : pixelEdge(r[3]);
                if (x0 < 0 || y0 < 0 || x1 < 0 || y1 < 0)
                    return false;
                // A rectangle without a pixel centre gives no scissor. The list can thus be empty
                // on true, and the quad is then not drawn, as the stencil would have shown none of
                // it.
                if (x1 > x0 && y1 > y0)
                    scissors.push_back(Rect(float(x0), float(y0), float(x1 - x0), float(y1 - y0)));
            }
            return true;
        };
        auto batchBounds = [&](const Command& c) {
            uint16_t top = 0;
            for (size_t k = 0; k < c.indexCount; ++k)
                top = std::max(top, _frameIndices[c.firstIndex + k]);
            return bounds(&_frameVertices[c.firstVertex], size_t(top) + 1);
        };
        bool needsStencil = false;
        // One draw that fits none of the cases keeps the stencil for the whole clip.
        for (size_t i = end + 1; i < pop && !needsStencil; ++i) {
            const Command& c = _commands[i];
            if (c.indexCount == 0)
                continue;
            if (c.quads) {
                for (size_t q = 0; !needsStencil && q < c.indexCount / 6; ++q) {
                    const GpuVertex* v = &_frameVertices[c.firstVertex + q * 4];
                    const Box b = bounds(v, 4);
                    needsStencil = !outside(b.x0, b.y0, b.x1, b.y1) &&
                                   !inside(b.x0, b.y0, b.x1, b.y1) && !scissorsOf(b, isPlain(v));
                }
            } else {
                const Box b = batchBounds(c);
                needsStencil = !inside(b.x0, b.y0, b.x1, b.y1) && !scissorsOf(b, false);
            }
        }
        if (needsStencil)
            continue;
        // No stencil: the shape goes, the content wholly outside it too, and what crosses
        // its edge is drawn alone under each of its scissors. The content's batches are
        // rebuilt after the frame's other vertices.
        std::vector<Command> section;
        // Puts a copy of the draw between a push and a pop for each scissor. The copies share
        // their vertices, but each retains the texture, because releaseFrame() releases once for
        // each command.
        auto underScissors = [&](const Command& draw) {
            for (const Rect& r : scissors) {
                Command cut = Command::of(Command::Kind::PushScissor);
                cut.rect = r;
                section.push_back(cut);
                draw.texture->retain();
                section.push_back(draw);
                section.push_back(Command::of(Command::Kind::PopScissor));
            }
        };
        for (size_t i = end + 1; i < pop; ++i) {
            Command& c = _commands[i];
            if (!c.quads) {
                const Box b = batchBounds(c);
                if (!inside(b.x0, b.y0, b.x1, b.y1) && scissorsOf(b, false)) {
                    underScissors(c);  // c keeps its own reference, released below
                    continue;
                }
                section.push_back(c);
                c.texture = nullptr;  // its reference moves with it
                continue;
            }
            // A crossing quad interrupts the run, so the quads keep their drawing order. `run` is
            // a plain copy of the command and holds no texture reference until closeRun() puts it
            // into the section.
            Command run = c;  // the quads kept as they are since the last scissored one
            run.firstVertex = _frameVertices.size();
            run.firstIndex = _frameIndices.size();
            run.indexCount = 0;
            auto closeRun = [&] {
                if (run.indexCount == 0)
                    return;
                run.texture->retain();
                section.push_back(run);
                run.firstVertex = _frameVertices.size();
                run.firstIndex = _frameIndices.size();
                run.indexCount = 0;
            };
            auto append = [&](const GpuVertex* v, Command& into) {
                // Indices count from the batch's first vertex, so `into` must be the batch at the
                // end of the arrays. That is why closeRun() comes before a quad is stored alone,
                // and `run` starts anew after it.
                const auto b = uint16_t(_frameVertices.size() - into.firstVertex);
                _frameVertices.insert(_frameVertices.end(), v, v + 4);
                for (uint16_t k : {0, 1, 2, 1, 3, 2})
                    _frameIndices.push_back(uint16_t(b + k));
                into.indexCount += 6;
            };
            const size_t quads = c.indexCount / 6;
            for (size_t q = 0; q < quads; ++q) {
                // Copied: appending may move the vertices.
                GpuVertex v[4];
                std::copy_n(&_frameVertices[c.firstVertex + q * 4], 4, v);
                const Box b = bounds(v, 4);
                if (outside(b.x0, b.y0, b.x1, b.y1)) {
                    _pixels -= inFrame(b);
                } else if (inside(b.x0, b.y0, b.x1, b.y1) || !scissorsOf(b, isPlain(v))) {
                    append(v, run);
                } else {
                    closeRun();
                    Command alone = c;
                    alone.firstVertex = _frameVertices.size();
                    alone.firstIndex = _frameIndices.size();
                    alone.indexCount = 0;
                    append(v, alone);
                    underScissors(alone);
                    run.firstVertex = _frameVertices.size();
                    run.firstIndex = _frameIndices.size();
                    double kept = 0;
                    for (const Rect& r : scissors)
                        kept += inFrame({std::max(r.getMinX(), b.x0), std::max(r.getMinY(), b.y0),
                                         std::min(r.getMaxX(), b.x1), std::min(r.getMaxY(), b.y1)});
                    _pixels -= inFrame(b) - kept;
                }
            }
            closeRun();
        }
        // The old commands give back their texture references before they are erased. Shape quads
        // were counted in _pixels when recorded, and are now not drawn.
        for (size_t i = push; i <= pop; ++i) {
            Command& c = _commands[i];
            if (c.kind == Command::Kind::Draw && c.shape) {
                for (size_t q = 0; q < c.indexCount / 6; ++q)
                    _pixels -= inFrame(bounds(&_frameVertices[c.firstVertex + q * 4], 4));
            }
            if (c.texture)
                c.texture->release();
        }
        _commands.erase(_commands.begin() + long(push), _commands.begin() + long(pop) + 1);
        _commands.insert(_commands.begin() + long(push), section.begin(), section.end());
        // The section is not searched again, and its scissor pushes and pops are balanced, so
        // scissorDepth stays right. With an empty section at position 0 the unsigned index wraps
        // around, and the loop's step brings it back to 0.
        push += section.size();
        --push;  // the loop's ++ moves past the section
    }
}

// ---- drawing the recorded frame ----------------------------------------------------------

void GLES2Renderer::uploadFrame() {
    // Sends both arrays whole and leaves the buffers bound for drawBatch(). In a frame that makes
    // a picture this runs twice, since drawFromPicture() draws from the arrays and then changes
    // them.
    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_frameVertices.size() * sizeof(GpuVertex)),
                 _frameVertices.data(), GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_frameIndices.size() * sizeof(uint16_t)),
                 _frameIndices.data(), GL_STREAM_DRAW);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kTexCoord);
    glActiveTexture(GL_TEXTURE0);
    _current = nullptr;
}

void GLES2Renderer::drawCommand(const Command& c, size_t indexCount, bool& blending, bool inShape) {
    if (indexCount == 0)
        return;  // all of it hidden, or drawn from the picture
    if (inShape)
        useProgram(_shapeTested ? _tested : _shape);
    else if (c.picture)
        useProgram(_copy);
    else
        useProgram(c.blend.straight ? _straight : _textured);
    // `blending` mirrors GL's switch, which is touched only when it differs from what the draw
    // needs: a blended draw while it is off compares false with true and turns it on. Callers must
    // start with the two equal.
    if (c.opaque != !blending) {
        blending = !c.opaque;
        if (blending)
            glEnable(GL_BLEND);
        else
            glDisable(GL_BLEND);
    }
    if (blending)
        applyBlend(c.blend);
    drawBatch(c.picture ? _pictureTexture : c.texture->glName(), c.firstVertex, c.firstIndex,
              indexCount);
}

// The order of the passes matters. The picture comes first, since quads are compared as they were
// submitted, before moving pieces cut them. Clips are reworked next, while their quads are still
// whole. Hidden parts are cut last, which also leaves behind the vertices that rebuilt clips no
// longer use.
void GLES2Renderer::drawFrame() {
    _lastFromPicture = 0;
    _lastMadePicture = false;
    _stencilClips = 0;
    if (_commands.empty())
        return;
    if (_savesFill && picturesUsable()) {
        collectLeading();
        const FramePrefixCache::Decision d =
            _prefix.decide(_leading, _frameWidth, _frameHeight, _clearColor);
        if (d.use != FramePrefixCache::Use::None) {
            const bool make = d.use == FramePrefixCache::Use::Make;
            // A return of 0 means no texture could be had: the frame is drawn as it is and the
            // cache forgets its picture. made() is called only once the copy exists.
            _lastFromPicture = drawFromPicture(d.count, make);
            if (make && _lastFromPicture > 0)
                _prefix.made(_leading, d.count);
            else if (_lastFromPicture == 0)
                _prefix.drop();
        }
    }
    if (_savesFill) {
        dropUnneededClips();
        if (!_covers.empty())
            cutHiddenParts();
    }

    uploadFrame();
    useProgram(_textured);
    bool blending = false;
    glDisable(GL_BLEND);

    _stencil.clear();
    _drawScissors.clear();
    _skippedStencil = 0;
    _stencilClips = 0;
    bool inShape = false;
    for (const Command& c : _commands) {
        switch (c.kind) {
            case Command::Kind::Skip:
                break;
            case Command::Kind::Draw:
                drawCommand(c, c.indexCount, blending, inShape);
                break;
            case Command::Kind::PushStencil: {
                ++_stencilClips;
                inShape = true;
                _shapeTested = c.threshold < 1.0f && c.threshold >= 0.0f;
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);  // the shape must not show
                if (_shapeTested) {
                    useProgram(_tested);
                    glUniform1f(_tested.alphaThreshold, c.threshold);
                }
                // The level is pushed all the same, so that its pop finds an entry. The write mask
                // has been 0 since the eighth shape ended, so this shape leaves no trace and its
                // content shows wherever the outer eight clips allow.
                if (int(_stencil.size()) >= kMaxStencilLevels) {
                    if (_skippedStencil++ == 0)
                        log(LogLevel::Warn, kTag,
                            "more than 8 nested clips; the inner ones do not clip");
                    _stencil.push_back({c.inverted});
                    break;
                }
                _stencil.push_back({c.inverted});
                GLuint bit = 1u << (_stencil.size() - 1);
                glEnable(GL_STENCIL_TEST);
                // Start this level's bit as "outside" (0), or "inside" (1) when inverted.
                glStencilMask(bit);
                // glClear() obeys the stencil write mask, so 0xFF sets just this level's bit and
                // the outer clips keep theirs.
                glClearStencil(c.inverted ? 0xFF : 0);
                glClear(GL_STENCIL_BUFFER_BIT);
                // The shape sets (or, inverted, clears) the bit wherever it covers.
                glStencilFunc(GL_NEVER, GLint(c.inverted ? 0 : bit), bit);
                // GL_NEVER fails each fragment, and GL_REPLACE writes the reference value on that
                // failure. The second clip has the bit 2: its shape writes 2, or 0 when inverted,
                // through the write mask 2, so the first clip's bit stays.
                glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
                break;
            }
            case Command::Kind::EndShape:
                inShape = false;
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                applyStencilForLevel(std::min(int(_stencil.size()), kMaxStencilLevels));
                break;
            case Command::Kind::PopStencil:
                // Reached by a clip popped before its shape was ended, which would otherwise leave
                // colour writes off for what follows.
                if (inShape) {
                    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                    inShape = false;
                }
                _stencil.pop_back();
                applyStencilForLevel(std::min(int(_stencil.size()), kMaxStencilLevels));
                break;
            case Command::Kind::PushScissor:
                _drawScissors.push_back(c.rect);
                glEnable(GL_SCISSOR_TEST);
                // Fractional edges are widened to whole pixels: x from 10.4 to 20.2 starts at 10
                // and is 21 - 10 = 11 wide. glScissor() counts from the target's corner, so the
                // frame's origin is added.
                glScissor(_frameX + GLint(std::floor(c.rect.getMinX())),
                          _frameY + GLint(std::floor(c.rect.getMinY())),
                          GLsizei(std::ceil(c.rect.getMaxX()) - std::floor(c.rect.getMinX())),
                          GLsizei(std::ceil(c.rect.getMaxY()) - std::floor(c.rect.getMinY())));
                break;
            case Command::Kind::PopScissor:
                _drawScissors.pop_back();
                // GL keeps a single scissor rectangle, so the outer one has to be set again.
                if (_drawScissors.empty()) {
                    glDisable(GL_SCISSOR_TEST);
                } else {
                    const Rect& r = _drawScissors.back();
                    glScissor(_frameX + GLint(std::floor(r.getMinX())),
                              _frameY + GLint(std::floor(r.getMinY())),
                              GLsizei(std::ceil(r.getMaxX()) - std::floor(r.getMinX())),
                              GLsizei(std::ceil(r.getMaxY()) - std::floor(r.getMinY())));
                }
                break;
        }
    }
    glEnable(GL_BLEND);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Returns the frame as RGBA bytes, top row first, whereas GL reads from the bottom: with a height
// of 3, output row 0 comes from row 2. Alpha is set to 255, so the result is opaque whatever the
// screen's alpha held.
std::vector<uint8_t> GLES2Renderer::readPixels() const {
    int w = _frameWidth, h = _frameHeight;
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(_frameX, _frameY, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    std::vector<uint8_t> out(raw.size());
    size_t row = size_t(w) * 4;
    for (int y = 0; y < h; ++y) {
        std::copy_n(raw.data() + size_t(h - 1 - y) * row, row, out.data() + size_t(y) * row);
    }
    for (size_t i = 3; i < out.size(); i += 4)
        out[i] = 255;
    return out;
}

}  // namespace engine
