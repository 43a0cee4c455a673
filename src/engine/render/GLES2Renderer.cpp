#include "engine/render/GLES2Renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cassert>
#include <cstddef>

#include "engine/platform/Log.h"
#include "engine/render/Texture2D.h"
#include "engine/render/TextureCache.h"

namespace engine {
namespace {

constexpr const char* kTag = "GLES2Renderer";
constexpr size_t kMaxVertices = 65536;
constexpr int kMaxStencilLevels = 8;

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

const char* kFragmentShader = R"(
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

enum Attribute : GLuint { kPosition = 0, kColor = 1, kTexCoord = 2 };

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

bool GLES2Renderer::setup() {
    Texture2D::newGLGeneration();
    GLuint vs = compile(GL_VERTEX_SHADER, kVertexShader);
    GLuint fs = compile(GL_FRAGMENT_SHADER, kFragmentShader);
    if (!vs || !fs)
        return false;
    _program = glCreateProgram();
    glAttachShader(_program, vs);
    glAttachShader(_program, fs);
    glBindAttribLocation(_program, kPosition, "a_position");
    glBindAttribLocation(_program, kColor, "a_color");
    glBindAttribLocation(_program, kTexCoord, "a_texCoord");
    glLinkProgram(_program);
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(_program, GL_LINK_STATUS, &ok);
    if (!ok) {
        char info[512] = {};
        glGetProgramInfoLog(_program, sizeof info, nullptr, info);
        logf(LogLevel::Error, kTag, "shader program does not link: %s", info);
        return false;
    }
    _locViewSize = glGetUniformLocation(_program, "u_viewSize");
    _locTexture = glGetUniformLocation(_program, "u_texture");
    _locAlphaThreshold = glGetUniformLocation(_program, "u_alphaThreshold");
    GLuint buffers[2];
    glGenBuffers(2, buffers);
    _vbo = buffers[0];
    _ibo = buffers[1];
    _vertices.reserve(4096);
    _indices.reserve(6144);
    return glGetError() == GL_NO_ERROR;
}

GLES2Renderer::~GLES2Renderer() {
    if (_texture)
        _texture->release();
    if (_vbo) {
        GLuint buffers[2] = {_vbo, _ibo};
        glDeleteBuffers(2, buffers);
    }
    if (_program)
        glDeleteProgram(_program);
    Texture2D::newGLGeneration();
}

void GLES2Renderer::beginFrame(int pixelWidth, int pixelHeight) {
    _frameWidth = std::max(1, pixelWidth);
    _frameHeight = std::max(1, pixelHeight);
    _drawCalls = 0;
    _stencil.clear();
    _scissors.clear();
    _skippedStencil = 0;
    _inStencilShape = false;
    _blendSet = false;

    glViewport(_frameX, _frameY, _frameWidth, _frameHeight);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glStencilMask(0xFF);
    glClearColor(_clearColor.r, _clearColor.g, _clearColor.b, _clearColor.a);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    glEnable(GL_BLEND);
    glUseProgram(_program);
    glUniform2f(_locViewSize, float(_frameWidth), float(_frameHeight));
    glUniform1i(_locTexture, 0);
    glUniform1f(_locAlphaThreshold, -1.0f);
    glActiveTexture(GL_TEXTURE0);

    glBindBuffer(GL_ARRAY_BUFFER, _vbo);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, _ibo);
    glEnableVertexAttribArray(kPosition);
    glEnableVertexAttribArray(kColor);
    glEnableVertexAttribArray(kTexCoord);
    glVertexAttribPointer(kPosition, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, x)));
    glVertexAttribPointer(kColor, 4, GL_UNSIGNED_BYTE, GL_TRUE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(kTexCoord, 2, GL_FLOAT, GL_FALSE, sizeof(Vertex),
                          reinterpret_cast<const void*>(offsetof(Vertex, u)));
}

void GLES2Renderer::endFrame() {
    flush();
    if (!_stencil.empty() || !_scissors.empty()) {
        log(LogLevel::Error, kTag, "a clip was pushed but not popped this frame");
        _stencil.clear();
        _scissors.clear();
        glDisable(GL_STENCIL_TEST);
        glDisable(GL_SCISSOR_TEST);
    }
    if (_texture) {
        _texture->release();
        _texture = nullptr;
    }
    _lastDrawCalls = _drawCalls;
}

void GLES2Renderer::use(Texture2D* texture, BlendMode blend) {
    if (!texture)
        texture = TextureCache::getInstance()->getWhiteTexture();
    if (texture == _texture && blend == _blend && _blendSet)
        return;
    flush();
    if (texture != _texture) {
        texture->retain();
        if (_texture)
            _texture->release();
        _texture = texture;
    }
    _blend = blend;
    _blendSet = true;
}

void GLES2Renderer::flush() {
    if (_indices.empty()) {
        _vertices.clear();
        return;
    }
    glBindTexture(GL_TEXTURE_2D, _texture->glName());
    if (_blend == BlendMode::Additive) {
        glBlendFunc(GL_ONE, GL_ONE);
    } else {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(_vertices.size() * sizeof(Vertex)), _vertices.data(),
                 GL_STREAM_DRAW);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(_indices.size() * sizeof(uint16_t)),
                 _indices.data(), GL_STREAM_DRAW);
    glDrawElements(GL_TRIANGLES, GLsizei(_indices.size()), GL_UNSIGNED_SHORT, nullptr);
    ++_drawCalls;
    _vertices.clear();
    _indices.clear();
}

void GLES2Renderer::drawQuads(Texture2D* texture, BlendMode blend, const Quad* quads, int count) {
    if (count <= 0)
        return;
    use(texture, blend);
    for (int i = 0; i < count; ++i) {
        if (_vertices.size() + 4 > kMaxVertices)
            flush();
        auto base = uint16_t(_vertices.size());
        const Quad& q = quads[i];
        _vertices.push_back(q.bl);
        _vertices.push_back(q.br);
        _vertices.push_back(q.tl);
        _vertices.push_back(q.tr);
        const uint16_t idx[6] = {base,
                                 uint16_t(base + 1),
                                 uint16_t(base + 2),
                                 uint16_t(base + 1),
                                 uint16_t(base + 3),
                                 uint16_t(base + 2)};
        _indices.insert(_indices.end(), idx, idx + 6);
    }
}

void GLES2Renderer::drawTriangles(Texture2D* texture, BlendMode blend, const Vertex* vertices,
                                  int vertexCount, const uint16_t* indices, int indexCount) {
    if (vertexCount <= 0 || indexCount <= 0)
        return;
    assert(size_t(vertexCount) <= kMaxVertices && "a triangle list larger than one batch");
    use(texture, blend);
    if (_vertices.size() + size_t(vertexCount) > kMaxVertices)
        flush();
    auto base = uint16_t(_vertices.size());
    _vertices.insert(_vertices.end(), vertices, vertices + vertexCount);
    for (int i = 0; i < indexCount; ++i) {
        assert(indices[i] < vertexCount && "triangle index out of range");
        _indices.push_back(uint16_t(base + indices[i]));
    }
}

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

void GLES2Renderer::pushStencilClip(bool inverted, float alphaThreshold) {
    flush();
    if (int(_stencil.size()) >= kMaxStencilLevels) {
        if (_skippedStencil++ == 0)
            log(LogLevel::Warn, kTag, "more than 8 nested clips; the inner ones do not clip");
        _stencil.push_back({inverted});
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);  // the shape must not show
        _inStencilShape = true;
        return;
    }
    _stencil.push_back({inverted});
    GLuint bit = 1u << (_stencil.size() - 1);
    glEnable(GL_STENCIL_TEST);
    // Start this level's bit as "outside" (0), or "inside" (1) when inverted.
    glStencilMask(bit);
    glClearStencil(inverted ? 0xFF : 0);
    glClear(GL_STENCIL_BUFFER_BIT);
    // The shape sets (or, inverted, clears) the bit wherever it covers, colour untouched.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glStencilFunc(GL_NEVER, GLint(inverted ? 0 : bit), bit);
    glStencilOp(GL_REPLACE, GL_KEEP, GL_KEEP);
    glUniform1f(_locAlphaThreshold, alphaThreshold < 1.0f ? alphaThreshold : -1.0f);
    _inStencilShape = true;
}

void GLES2Renderer::endStencilShape() {
    flush();
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glUniform1f(_locAlphaThreshold, -1.0f);
    _inStencilShape = false;
    applyStencilForLevel(std::min(int(_stencil.size()), kMaxStencilLevels));
}

void GLES2Renderer::popStencilClip() {
    assert(!_stencil.empty() && "popStencilClip() without a push");
    if (_stencil.empty())
        return;
    flush();
    if (_inStencilShape) {
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        glUniform1f(_locAlphaThreshold, -1.0f);
        _inStencilShape = false;
    }
    _stencil.pop_back();
    applyStencilForLevel(std::min(int(_stencil.size()), kMaxStencilLevels));
}

void GLES2Renderer::pushScissor(const Rect& pixels) {
    flush();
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
    glEnable(GL_SCISSOR_TEST);
    glScissor(_frameX + GLint(std::floor(r.getMinX())), _frameY + GLint(std::floor(r.getMinY())),
              GLsizei(std::ceil(r.getMaxX()) - std::floor(r.getMinX())),
              GLsizei(std::ceil(r.getMaxY()) - std::floor(r.getMinY())));
}

void GLES2Renderer::popScissor() {
    assert(!_scissors.empty() && "popScissor() without a push");
    if (_scissors.empty())
        return;
    flush();
    _scissors.pop_back();
    if (_scissors.empty()) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    const Rect& r = _scissors.back();
    glScissor(GLint(std::floor(r.getMinX())), GLint(std::floor(r.getMinY())),
              GLsizei(std::ceil(r.getMaxX()) - std::floor(r.getMinX())),
              GLsizei(std::ceil(r.getMaxY()) - std::floor(r.getMinY())));
}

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
