#include "engine/render/TextureCache.h"

namespace engine {

TextureCache* TextureCache::_instance = nullptr;

TextureCache* TextureCache::getInstance() {
    if (!_instance)
        _instance = new TextureCache();
    return _instance;
}

void TextureCache::destroyInstance() {
    delete _instance;
    _instance = nullptr;
}

TextureCache::~TextureCache() {
    removeAllTextures();
    if (_white)
        _white->release();
}

Texture2D* TextureCache::addImage(const std::string& path, bool premultiplied) {
    auto it = _textures.find(path);
    if (it != _textures.end())
        return it->second;
    if (path.empty())
        return nullptr;
    Image image;
    if (!image.initWithFile(path, premultiplied))
        return nullptr;
    Texture2D* texture = Texture2D::createWithImage(std::move(image));
    if (!texture)
        return nullptr;
    texture->setPath(path);
    texture->retain();
    _textures[path] = texture;
    return texture;
}

void TextureCache::addTexture(const std::string& key, Texture2D* texture) {
    if (!texture)
        return;
    texture->retain();
    removeTextureForKey(key);
    _textures[key] = texture;
}

Texture2D* TextureCache::getTextureForKey(const std::string& key) const {
    auto it = _textures.find(key);
    return it == _textures.end() ? nullptr : it->second;
}

void TextureCache::removeTextureForKey(const std::string& key) {
    auto it = _textures.find(key);
    if (it == _textures.end())
        return;
    Texture2D* t = it->second;
    _textures.erase(it);
    t->release();
}

void TextureCache::removeUnusedTextures() {
    for (auto it = _textures.begin(); it != _textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = _textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    for (auto& [key, t] : _textures)
        t->release();
    _textures.clear();
}

Texture2D* TextureCache::getWhiteTexture() {
    if (!_white) {
        Image image;
        image.initWithRGBA(1, 1, {255, 255, 255, 255}, true);
        _white = Texture2D::createWithImage(std::move(image));
        _white->retain();
        _white->setPath("<white>");
    }
    return _white;
}

}  // namespace engine
