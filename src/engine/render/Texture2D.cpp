#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

#include "engine/platform/Log.h"
#include "engine/render/PendingPixels.h"

namespace engine {

unsigned Texture2D::_glGeneration = 1;

Texture2D* Texture2D::createWithImage(Image&& image) {
    if (image.isEmpty())
        return nullptr;
    auto* t = new Texture2D();
    t->_width = image.getWidth();
    t->_height = image.getHeight();
    t->_pixels = std::move(image.pixels());
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createDeferred(const std::string& path, int width, int height,
                                     bool premultiplied) {
    if (path.empty() || width <= 0 || height <= 0)
        return nullptr;
    auto* t = new Texture2D();
    t->_width = width;
    t->_height = height;
    t->_path = path;
    t->_deferred = true;
    t->_filePremultiplied = premultiplied;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createUnfilled(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* t = new Texture2D();
    t->_width = width;
    t->_height = height;
    t->autorelease();
    return t;
}

bool Texture2D::isOnDecodingThread() const {
    if (!_deferred || !_pending)
        return false;
    std::lock_guard<std::mutex> lock(_pending->mutex);
    return _pending->state == PendingPixels::State::Queued ||
           _pending->state == PendingPixels::State::Decoding;
}

void Texture2D::decode() {
    if (!_deferred)
        return;
    _deferred = false;
    Image image;
    bool decoded = false;
    if (_pending) {
        std::unique_lock<std::mutex> lock(_pending->mutex);
        if (_pending->state != PendingPixels::State::Queued) {
            _pending->ready.wait(lock,
                                 [this] { return _pending->state == PendingPixels::State::Ready; });
            image = std::move(_pending->image);
            decoded = true;
        }
        _pending->state = PendingPixels::State::Claimed;
        lock.unlock();
        _pending.reset();
    }
    if (!decoded)
        image.initWithFile(_path, _filePremultiplied);  // logs a failure, as the thread does
    if (!image.isEmpty() && image.getWidth() == _width && image.getHeight() == _height) {
        _pixels = std::move(image.pixels());
        return;
    }
    if (!image.isEmpty()) {
        logf(LogLevel::Warn, "Texture2D", "%s: decodes to %dx%d, not the %dx%d of its header",
             _path.c_str(), image.getWidth(), image.getHeight(), _width, _height);
    }
    _pixels.assign(size_t(_width) * size_t(_height) * 4, 0);
}

void Texture2D::setAntiAliasTexParameters(bool linear) {
    if (_linear == linear)
        return;
    _linear = linear;
    _paramsDirty = true;
}

unsigned Texture2D::glName() {
    if (_name != 0 && _nameGeneration == _glGeneration) {
        if (_paramsDirty) {
            glBindTexture(GL_TEXTURE_2D, _name);
            GLint f = _linear ? GL_LINEAR : GL_NEAREST;
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
            glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
            _paramsDirty = false;
        }
        return _name;
    }
    decode();
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint f = _linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _pixels.empty() ? nullptr : _pixels.data());
    _name = name;
    _nameGeneration = _glGeneration;
    _paramsDirty = false;
    return _name;
}

Texture2D::~Texture2D() {
    // Only a name of the live context is ours to delete.
    if (_name != 0 && _nameGeneration == _glGeneration) {
        GLuint name = _name;
        glDeleteTextures(1, &name);
    }
}

}  // namespace engine
