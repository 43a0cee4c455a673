/*
 * Records a frame's draws as commands and sends them to OpenGL ES 2 only in endFrame(). Quads
 * proven opaque go to a separate list, which is drawn first, front to back with depth writes;
 * everything else is batched by texture and blend and replayed in its recorded order, tested
 * against that depth. A running order number given to each quad or triangle list becomes its
 * depth, so the picture matches plain back-to-front drawing. Clip calls close the open batch,
 * which keeps them in step with the draws around them. Calls must lie between beginFrame() and
 * endFrame(), with pushes and pops paired.
 */
#include "engine/render/GLES2Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstddef>

#include "engine/platform/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "GLES2Renderer";
// Indices are 16 bits wide and count from the batch's first vertex, so a batch can address
// vertices 0 to 65535 and no more.
constexpr size_t kMaxVertices = 65536;
// Each nested clip owns one bit of an 8-bit stencil buffer.
constexpr int kMaxStencilLevels = 8;

// Maps frame pixels to clip space: in a frame 800 wide, x = 200 gives 200 / 800 * 2 - 1 = -0.5.
// The z value passes through unchanged, so drawFrame() must already have brought it inside (-1,
// 1).
const char* kVertexShader = R"(
attribute vec3 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform vec2 u_viewSize;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_Position = vec4(a_position.xy / u_viewSize * 2.0 - 1.0, a_position.z, 1.0);
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// No discard in the shader of ordinary draws: the rasteriser can then test depth before it
// shades a pixel.
const char* kTexturedShader = R"(
precision mediump float;
uniform sampler2D u_texture;
varying vec4 v_color;
varying vec2 v_texCoord;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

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

// Draws whole-quad clip shapes. Colour writes are masked off meanwhile, so the colour is
// irrelevant and no texture is read.
const char* kShapeShader = R"(
precision mediump float;
void main() {
    gl_FragColor = vec4(1.0);
}
)";

// Fixed slots shared by all programs: link() binds them before linking, so the arrays enabled once
// in drawFrame() suit whichever program is in use.
enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

// All four channels must be zero. With premultiplied colours, a vertex of zero alpha but nonzero
// colour still adds light and is not clear.
bool clear(const Vertex& v) {
    return (v.r | v.g | v.b | v.a) == 0;
}

// Returns 0 after logging when the source does not compile; otherwise the caller owns the shader.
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

// On failure p.id may still name a program that did not link; useProgram() or the destructor
// deletes it.
bool GLES2Renderer::link(Program& p, const char* fragmentSource) {
    // Set before anything can fail, so that a broken program is not compiled and logged again at
    // each use.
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
    // Attribute locations take effect only at the next link, so these calls must come before
    // glLinkProgram().
    glBindAttribLocation(p.id, kPosition, "a_position");
    glBindAttribLocation(p.id, kColor, "a_color");
    glBindAttribLocation(p.id, kTexCoord, "a_texCoord");
    glLinkProgram(p.id);
    // The shaders are still attached, so GL merely marks them for deletion and frees them along
    // with the program.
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
    // A uniform the program does not use gets location -1: the shape program has no u_texture,
    // which is why useProgram() checks before setting it.
    p.viewSize = glGetUniformLocation(p.id, "u_viewSize");
    p.texture = glGetUniformLocation(p.id, "u_texture");
    p.alphaThreshold = glGetUniformLocation(p.id, "u_alphaThreshold");
    return true;
}

// Only the ordinary program is essential here, because it is also the fallback for the others. The
// closing glGetError() also reports an error left over from earlier GL calls, since GL keeps the
// flag until it is read.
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

// Needs the GL context to be current. It also runs when setup() fails in create(), hence the
// checks for names that are zero.
GLES2Renderer::~GLES2Renderer() {
    releaseFrame();
    if (_texture)
        _texture->release();
    if (_vbo) {
        GLuint buffers[2] = {_vbo, _ibo};
        glDeleteBuffers(2, buffers);
    }
    for (Program* p : {&_tested, &_shape, &_straight, &_textured}) {
        // A program that failed to link was replaced by a copy of _textured and shares its id,
        // which must be deleted only once.
        if (p->id && (p == &_textured || p->id != _textured.id))
            glDeleteProgram(p->id);
    }
    Texture2D::newGLGeneration();
}

// Resets the recording state and clears the target. The leading releaseFrame() drops the texture
// references of a frame that was begun but never ended.
void GLES2Renderer::beginFrame(int pixelWidth, int pixelHeight) {
    releaseFrame();
    // At least one pixel each way, because the vertex shader divides by this size.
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
    // glClear() obeys the scissor box and the colour, depth and stencil masks, and drawFrame() can
    // leave the depth and stencil masks closed. They have to be opened before the clear or old
    // contents would survive it.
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

// Closes the last batch, plays the frame and only then releases it, since the commands hold the
// references that keep their textures alive. The counters are copied because the next beginFrame()
// zeroes them.
void GLES2Renderer::endFrame() {
    closeBatch();
    if (_stencilDepth > 0 || !_scissors.empty()) {
        log(LogLevel::Error, kTag, "a clip was pushed but not popped this frame");
        // Missing pops are recorded as commands, so the replay's own stacks end empty too.
        // Stencils and scissors have separate stacks, so their order relative to each other does
        // not matter here.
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
}

// Each Draw command and each opaque quad holds its own texture reference, given back here. Clip
// commands carry no texture. Clearing the vectors keeps their storage for the next frame.
void GLES2Renderer::releaseFrame() {
    for (Command& c : _commands) {
        if (c.texture)
            c.texture->release();
    }
    for (OpaqueQuad& q : _opaque)
        q.texture->release();
    _commands.clear();
    _opaque.clear();
    _frameVertices.clear();
    _frameIndices.clear();
}

// Makes texture and blend current for the open batch. The batch is closed before either changes,
// because closeBatch() stamps the current values on what was collected so far. _blendSet makes the
// first call of a frame go through even if the values match those left from the last one.
void GLES2Renderer::use(Texture2D* texture, BlendMode blend) {
    if (!texture)
        texture = TextureCache::getInstance()->getWhiteTexture();
    if (texture == _texture && blend == _blend && _blendSet)
        return;
    closeBatch();
    if (texture != _texture) {
        texture->retain();
        if (_texture)
            _texture->release();
        _texture = texture;
    }
    _blend = blend;
    _blendSet = true;
}

// Takes no reference itself; a command with a texture must arrive with one already retained, as in
// closeBatch().
void GLES2Renderer::record(Command c) {
    _commands.push_back(c);
}

// Turns the indices gathered since the last close into one Draw command. With none gathered it
// records nothing, so it can be called freely before state changes. The batch start moves to the
// end of the arrays, from which the next batch's indices count again from 0.
void GLES2Renderer::closeBatch() {
    if (_frameIndices.size() > _batchIndex) {
        Command c;
        c.kind = Command::Kind::Draw;
        c.texture = _texture;
        c.texture->retain();
        c.blend = _blend;
        c.firstVertex = _batchVertex;
        c.firstIndex = _batchIndex;
        c.indexCount = _frameIndices.size() - _batchIndex;
        record(c);
    }
    _batchVertex = _frameVertices.size();
    _batchIndex = _frameIndices.size();
}

// True when the quad can be dropped; otherwise `area` receives its visible size and is added to
// _pixels. The area is that of the bounding box, so a rotated quad counts for more than it covers.
// For example, a box from x = -10 to 50 and y = 0 to 20 in a larger frame counts 50 * 20 = 1000
// pixels.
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
    // Touching an edge counts as outside, as such a quad covers no area within the limits.
    if (x1 <= left || x0 >= right || y1 <= bottom || y0 >= top)
        return true;
    area = double(std::min(x1, right) - std::max(x0, left)) *
           double(std::min(y1, top) - std::max(y0, bottom));
    _pixels += area;
    return false;
}

// Decides whether a quad may leave the recorded order and be drawn early with blending off. Any
// open clip rules it out, because the opaque pass runs before clip commands are replayed and would
// ignore them. Additive and other blends need what lies beneath, so only Normal qualifies.
bool GLES2Renderer::isOpaque(const Quad& q, Texture2D* texture, BlendMode blend) const {
    if (blend != BlendMode::Normal || _stencilDepth > 0 || _inStencilShape || !_scissors.empty())
        return false;
    // The AND is 255 only if all four alphas are 255: 255 & 254 gives 254.
    if ((q.bl.a & q.br.a & q.tl.a & q.tr.a) != 255)
        return false;
    // The smallest and largest coordinates are taken over all corners, so mirrored or rotated
    // pictures also give a proper box.
    float u0 = std::min(std::min(q.bl.u, q.br.u), std::min(q.tl.u, q.tr.u));
    float u1 = std::max(std::max(q.bl.u, q.br.u), std::max(q.tl.u, q.tr.u));
    float v0 = std::min(std::min(q.bl.v, q.br.v), std::min(q.tl.v, q.tr.v));
    float v1 = std::max(std::max(q.bl.v, q.br.v), std::max(q.tl.v, q.tr.v));
    return texture->isOpaqueIn(u0, v0, u1, v1);
}

// Stores the bare order number as z. The depth can be worked out only in drawFrame(), when the
// number of draws in the frame is known.
void GLES2Renderer::addOpaque(const Quad& q, Texture2D* texture) {
    texture->retain();
    OpaqueQuad o;
    o.texture = texture;
    const Vertex* corners[4] = {&q.bl, &q.br, &q.tl, &q.tr};
    for (int i = 0; i < 4; ++i) {
        const Vertex& v = *corners[i];
        o.corners[i] = {v.x, v.y, _order, v.r, v.g, v.b, v.a, v.u, v.v};
    }
    _order += 1;
    _opaque.push_back(o);
}

// Sorts each quad into one of three ways: dropped, opaque list or open batch. An opaque quad does
// not close the batch, so translucent quads before and after it can still share one draw; the
// depth test puts it between them.
void GLES2Renderer::drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, int count) {
    if (count <= 0 || (texture && texture->isWaitingForFile()))
        return;  // a picture whose file has not arrived shows once it has
    Texture2D* shown = texture ? texture : TextureCache::getInstance()->getWhiteTexture();
    for (int i = 0; i < count; ++i) {
        const Quad& q = quads[i];
        double area = 0;
        if (changesNothing(q, blend, area))
            continue;
        if (isOpaque(q, shown, blend)) {
            addOpaque(q, shown);
            _opaquePixels += area;
            continue;
        }
        // use() comes before the room check because it may close the batch and move its start,
        // from which both the check and `base` are measured.
        use(shown, blend);
        if (_frameVertices.size() - _batchVertex + 4 > kMaxVertices)
            closeBatch();
        auto base = uint16_t(_frameVertices.size() - _batchVertex);
        for (const Vertex* v : {&q.bl, &q.br, &q.tl, &q.tr})
            _frameVertices.push_back({v->x, v->y, _order, v->r, v->g, v->b, v->a, v->u, v->v});
        // Quads that were dropped take no number, so depth steps are not wasted on them.
        _order += 1;
        // Corners are stored bottom left, bottom right, top left, top right; both triangles share
        // the edge from bottom right to top left. With base 4 the indices are 4, 5, 6 and 5, 7, 6.
        const uint16_t idx[6] = {base,
                                 uint16_t(base + 1),
                                 uint16_t(base + 2),
                                 uint16_t(base + 1),
                                 uint16_t(base + 3),
                                 uint16_t(base + 2)};
        _frameIndices.insert(_frameIndices.end(), idx, idx + 6);
    }
}

// Adds an indexed list to the open batch, rebasing its indices. Lists are neither tested for
// visibility nor sent to the opaque pass, and add nothing to the pixel counts. A list is not
// split, so it must fit in one batch.
void GLES2Renderer::drawTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices,
                                  int vertexCount, const uint16_t* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0 || (texture && texture->isWaitingForFile()))
        return;
    assert(size_t(vertexCount) <= kMaxVertices && "a triangle list larger than one batch");
    use(texture, blend);
    if (_frameVertices.size() - _batchVertex + size_t(vertexCount) > kMaxVertices)
        closeBatch();
    auto base = uint16_t(_frameVertices.size() - _batchVertex);
    for (int i = 0; i < vertexCount; ++i) {
        const Vertex& v = vertices[i];
        _frameVertices.push_back({v.x, v.y, _order, v.r, v.g, v.b, v.a, v.u, v.v});
    }
    // The whole list shares one depth. Its overlapping triangles still draw in index order, since
    // batches do not write depth.
    _order += 1;
    for (int i = 0; i < indexCount; ++i) {
        assert(indices[i] < vertexCount && "triangle index out of range");
        _frameIndices.push_back(uint16_t(base + indices[i]));
    }
}

// Opens a clip level; draws up to endStencilShape() form its shape.
void GLES2Renderer::pushStencilClip(bool inverted, float alphaThreshold) {
    closeBatch();
    Command c;
    c.kind = Command::Kind::PushStencil;
    c.inverted = inverted;
    c.threshold = alphaThreshold;
    record(c);
    ++_stencilDepth;
    _inStencilShape = true;
    // The same condition is used in drawFrame() to pick the shape's program, and the two must
    // agree. changesNothing() drops clear quads only when texels are tested; otherwise even a
    // clear quad counts as shape.
    _alphaTested = alphaThreshold < 1.0f && alphaThreshold >= 0.0f;
}

void GLES2Renderer::endStencilShape() {
    closeBatch();
    record(Command::of(Command::Kind::EndShape));
    _inStencilShape = false;
}

// Also ends a shape that is still open, so a clip popped without endStencilShape() leaves later
// draws as ordinary content.
void GLES2Renderer::popStencilClip() {
    assert(_stencilDepth > 0 && "popStencilClip() without a push");
    if (_stencilDepth == 0)
        return;
    closeBatch();
    record(Command::of(Command::Kind::PopStencil));
    --_stencilDepth;
    _inStencilShape = false;
}

// Stores the intersection with the enclosing rectangle, so the top of the stack alone is the limit
// in force. Spans 0 to 100 and 50 to 150 leave 50 to 100.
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
    // Rectangles that do not meet would give a negative size, which glScissor() rejects; it
    // becomes 0 instead.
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
    // Quads collected under the rectangle must be recorded before the command that lifts it.
    closeBatch();
    _scissors.pop_back();
    record(Command::of(Command::Kind::PopScissor));
}

// ---- drawing the recorded frame ------------------------------------------------------------

void GLES2Renderer::useProgram(Program& p) {
    if (_current == &p)
        return;
    if (!p.linked) {
        const char* source = &p == &_tested     ? kTestedShader
                             : &p == &_shape    ? kShapeShader
                             : &p == &_straight ? kStraightShader
                                                : kTexturedShader;
        if (!link(p, source)) {
            // Logged; the ordinary program draws instead (a clip shape or a blend may then
            // be off, but the frame is drawn).
            glDeleteProgram(p.id);
            // The copy brings the ordinary program's id and uniform locations with it. Its alpha
            // threshold location is -1, and GL silently ignores values set there.
            p = _textured;
        }
    }
    _current = &p;
    glUseProgram(p.id);
    glUniform2f(p.viewSize, float(_frameWidth), float(_frameHeight));
    if (p.texture >= 0)
        glUniform1i(p.texture, 0);
}

// Normal and Additive use their factors for alpha as well. Other pairs blend alpha as "over": a
// source alpha of 0.5 on a destination of 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
void GLES2Renderer::applyBlend(BlendMode blend) {
    if (blend == BlendMode::Normal || blend == BlendMode::Additive) {
        glBlendFunc(blend.src, blend.dst);
        return;
    }
    // The destination's alpha keeps meaning coverage, whatever the colour factors.
    glBlendFuncSeparate(blend.src, blend.dst, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Expects the frame's buffers to be bound. ES 2 draws have no base vertex, so the attribute
// pointers are moved to the batch's first vertex instead. The index offset is in bytes: firstIndex
// 12 starts at byte 24.
void GLES2Renderer::drawBatch(Texture2D* texture, size_t firstVertex, size_t firstIndex,
                              size_t count) {
    glBindTexture(GL_TEXTURE_2D, texture->glName());
    const size_t base = firstVertex * sizeof(GpuVertex);
    glVertexAttribPointer(kPosition, 3, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          reinterpret_cast<const void*>(base + offsetof(GpuVertex, x)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(GpuVertex),
                          reinterpret_cast<const void*>(base + offsetof(GpuVertex, r)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(GpuVertex),
                          reinterpret_cast<const void*>(base + offsetof(GpuVertex, u)));
    glDrawElements(GL_TRIANGLES, GLsizei(count), GL_UNSIGNED_SHORT,
                   reinterpret_cast<const void*>(firstIndex * sizeof(uint16_t)));
    ++_drawCalls;
}

// Sets the test for content under `level` open clips, with stencil writes off. At level 3 the mask
// is 7, so a pixel shows only where all three low bits are set, which is the intersection of the
// clips.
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

void GLES2Renderer::drawFrame() {
    if (_commands.empty() && _opaque.empty())
        return;
    // Depth: a quad's place in the frame, later ones nearer (smaller), all inside (-1, 1).
    const float scale = 2.0f / (_order + 1.0f);
    for (GpuVertex& v : _frameVertices)
        v.z = 1.0f - (v.z + 1.0f) * scale;
    // The opaque quads, by texture, front to back: groups in the order of their front-most
    // quad, each group from its front-most quad back.
    struct Group {
        Texture2D* texture;
        size_t firstVertex, firstIndex, count;
    };
    std::vector<Group> opaqueBatches;
    if (!_opaque.empty()) {
        // The z values here are still order numbers, so descending order puts the front-most
        // first.
        std::stable_sort(_opaque.begin(), _opaque.end(),
                         [](const OpaqueQuad& a, const OpaqueQuad& b) {
                             return a.corners[0].z > b.corners[0].z;
                         });
        // Quads with orders 0, 1, 2 and textures A, B, A sort to A2, B1, A0 and become two groups,
        // A2 A0 and B1. Drawing A0 before B1 does no harm, because B1 is nearer and passes the
        // depth test.
        std::vector<Texture2D*> textures;
        for (const OpaqueQuad& q : _opaque) {
            if (std::find(textures.begin(), textures.end(), q.texture) == textures.end())
                textures.push_back(q.texture);
        }
        for (Texture2D* t : textures) {
            Group g{t, _frameVertices.size(), _frameIndices.size(), 0};
            for (const OpaqueQuad& q : _opaque) {
                if (q.texture != t)
                    continue;
                // A group too large for 16-bit indices is cut, and the rest goes on in a new one
                // with the same texture.
                if (_frameVertices.size() - g.firstVertex + 4 > kMaxVertices) {
                    g.count = _frameIndices.size() - g.firstIndex;
                    opaqueBatches.push_back(g);
                    g = Group{t, _frameVertices.size(), _frameIndices.size(), 0};
                }
                auto base = uint16_t(_frameVertices.size() - g.firstVertex);
                for (const GpuVertex& c : q.corners) {
                    GpuVertex v = c;
                    // These vertices join the array after the loop that converted the others, so
                    // each is converted here, once.
                    v.z = 1.0f - (v.z + 1.0f) * scale;
                    _frameVertices.push_back(v);
                }
                const uint16_t idx[6] = {base,
                                         uint16_t(base + 1),
                                         uint16_t(base + 2),
                                         uint16_t(base + 1),
                                         uint16_t(base + 3),
                                         uint16_t(base + 2)};
                _frameIndices.insert(_frameIndices.end(), idx, idx + 6);
            }
            g.count = _frameIndices.size() - g.firstIndex;
            opaqueBatches.push_back(g);
        }
    }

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
    // Forces useProgram() to bind and to set the frame size again, even if the last frame ended
    // with the same program.
    _current = nullptr;
    useProgram(_textured);

    // Blending is off because these quads fully replace what is behind them. Afterwards the depth
    // test stays on but writes stop, so blended quads are hidden by nearer opaque ones without
    // hiding each other. With no opaque quads the test stays off, as beginFrame() left it.
    if (!opaqueBatches.empty()) {
        glEnable(GL_DEPTH_TEST);
        glDepthFunc(GL_LESS);
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
        for (const Group& g : opaqueBatches)
            drawBatch(g.texture, g.firstVertex, g.firstIndex, g.count);
        glDepthMask(GL_FALSE);
    }
    glEnable(GL_BLEND);

    _stencil.clear();
    _drawScissors.clear();
    _skippedStencil = 0;
    bool inShape = false;
    for (const Command& c : _commands) {
        switch (c.kind) {
            case Command::Kind::Draw:
                if (inShape)
                    useProgram(_shapeTested ? _tested : _shape);
                else
                    useProgram(c.blend.straight ? _straight : _textured);
                applyBlend(c.blend);
                drawBatch(c.texture, c.firstVertex, c.firstIndex, c.indexCount);
                break;
            case Command::Kind::PushStencil: {
                inShape = true;
                _shapeTested = c.threshold < 1.0f && c.threshold >= 0.0f;
                glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);  // the shape must not show
                // glUniform1f() acts on the program in use, so the tested program must be current
                // first.
                if (_shapeTested) {
                    useProgram(_tested);
                    glUniform1f(_tested.alphaThreshold, c.threshold);
                }
                // Clips beyond the eighth are still pushed, so that their pops balance, but get no
                // bit. Their content is clipped by the outer eight alone. The counter limits the
                // warning to one per frame.
                if (int(_stencil.size()) >= kMaxStencilLevels) {
                    if (_skippedStencil++ == 0)
                        log(LogLevel::Warn, kTag,
                            "more than 8 nested clips; the inner ones do not clip");
                    _stencil.push_back({c.inverted});
                    break;
                }
                _stencil.push_back({c.inverted});
                // The second level gets bit 2. The stencil mask confines both the clear and the
                // shape's writes to that bit, leaving the enclosing clips' bits intact.
                GLuint bit = 1u << (_stencil.size() - 1);
                glEnable(GL_STENCIL_TEST);
                // Start this level's bit as "outside" (0), or "inside" (1) when inverted.
                glStencilMask(bit);
                glClearStencil(c.inverted ? 0xFF : 0);
                glClear(GL_STENCIL_BUFFER_BIT);
                // The shape sets (or, inverted, clears) the bit wherever it covers.
                glStencilFunc(GL_NEVER, GLint(c.inverted ? 0 : bit), bit);
                // The test never passes, so the first operation, REPLACE, runs for every covered
                // pixel. Stencil comes before depth, so an opaque quad in front cannot punch a
                // hole in the shape.
                glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
                break;
            }
            case Command::Kind::EndShape:
                inShape = false;
                glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
                applyStencilForLevel(std::min(int(_stencil.size()), kMaxStencilLevels));
                break;
            case Command::Kind::PopStencil:
                // The clip was popped while its shape was still open, so colour writes are turned
                // on here in place of EndShape.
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
                // The box is rounded outwards to whole pixels: edges 10.3 and 20.6 become 10 and
                // 21, a width of 11.
                glScissor(_frameX + GLint(std::floor(c.rect.getMinX())),
                          _frameY + GLint(std::floor(c.rect.getMinY())),
                          GLsizei(std::ceil(c.rect.getMaxX()) - std::floor(c.rect.getMinX())),
                          GLsizei(std::ceil(c.rect.getMaxY()) - std::floor(c.rect.getMinY())));
                break;
            case Command::Kind::PopScissor:
                _drawScissors.pop_back();
                // GL keeps a single scissor box, so the enclosing one is set again from the stack.
                // It was already intersected with its own parents when recorded.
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
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_SCISSOR_TEST);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
}

// Returns RGBA rows from the top down. Draws reach GL only in endFrame(), so call it after that.
std::vector<uint8_t> GLES2Renderer::readPixels() const {
    int w = _frameWidth, h = _frameHeight;
    std::vector<uint8_t> raw(size_t(w) * size_t(h) * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(_frameX, _frameY, w, h, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    std::vector<uint8_t> out(raw.size());
    size_t row = size_t(w) * 4;
    // GL returns the bottom row first: with a height of 3, output row 0 comes from raw row 2.
    for (int y = 0; y < h; ++y) {
        std::copy_n(raw.data() + size_t(h - 1 - y) * row, row, out.data() + size_t(y) * row);
    }
    // Alpha is forced to opaque, so whatever blending left in the target's alpha does not show in
    // the result.
    for (size_t i = 3; i < out.size(); i += 4)
        out[i] = 255;
    return out;
}

}  // namespace engine
