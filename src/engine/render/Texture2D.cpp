#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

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

Texture2D* Texture2D::createUnfilled(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    auto* t = new Texture2D();
    t->_width = width;
    t->_height = height;
    t->autorelease();
    return t;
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
