// TextureCache: one Texture2D per image file, shared by every sprite that shows it.
//
// The cache keeps one reference per texture. addImage() loads on first use and logs a
// missing or broken file once per call (returning null). removeUnusedTextures() drops the
// textures nobody else holds, e.g. after leaving a scene. One instance per process.
#pragma once

#include <map>
#include <string>

#include "engine/render/Texture2D.h"

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();
    static void destroyInstance();

    // The texture of an image file (relative names go through FileUtils); null on failure.
    // `premultiplied`: the file stores colours multiplied by alpha (a sheet's metadata says
    // so); the first load of a path decides how it is read.
    Texture2D* addImage(const std::string& path, bool premultiplied = false);
    // Caches a texture made elsewhere under `key` (retained).
    void addTexture(const std::string& key, Texture2D* texture);
    // The cached texture of `key`, or null; never loads.
    Texture2D* getTextureForKey(const std::string& key) const;

    void removeTextureForKey(const std::string& key);
    // Drops every texture whose only owner is the cache.
    void removeUnusedTextures();
    void removeAllTextures();
    size_t getTextureCount() const { return _textures.size(); }

    // A 1 × 1 opaque white texture for plain colour quads (layers, panels).
    Texture2D* getWhiteTexture();

    ~TextureCache();

private:
    TextureCache() = default;
    std::map<std::string, Texture2D*> _textures;
    Texture2D* _white = nullptr;
    static TextureCache* _instance;
};

}  // namespace engine
