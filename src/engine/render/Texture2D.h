// Texture2D: an RGBA8 image with premultiplied alpha, shared by sprites through Ref counting.
//
// The pixels stay in memory; the GLES2 renderer uploads them the first time it draws the
// texture (glName()), so textures can be made and measured without a GL context (the null
// renderer, tests, the bot). A texture uploaded under one GL context and drawn under a newer
// one is uploaded again. The TextureCache holds one reference per cached file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"

namespace engine {

class Texture2D : public Ref {
public:
    // A texture of `image`'s pixels (taken over), autoreleased. Null for an empty image.
    static Texture2D* createWithImage(Image&& image);
    // A texture of this size whose pixels were never made (a text that no renderer has
    // needed to see yet): it can be measured and counted in batches. Drawn by GL it shows
    // undefined pixels, so whoever makes one replaces it before a GL draw. Autoreleased.
    static Texture2D* createUnfilled(int width, int height);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(float(_width), float(_height)); }
    const std::vector<uint8_t>& getPixels() const { return _pixels; }

    // Where it came from ("" for generated textures); for log lines and the cache.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    // Bilinear (default) or nearest filtering.
    void setAntiAliasTexParameters(bool linear);
    bool isLinear() const { return _linear; }

    // The GL texture name, uploading first if needed. GLES2 renderer only; needs a context.
    unsigned glName();

    // Bumped by every GLES2 renderer that is created or destroyed: names from an older
    // generation belong to a context that is gone.
    static void newGLGeneration() { ++_glGeneration; }

    ~Texture2D() override;

private:
    Texture2D() = default;

    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
    std::string _path;
    bool _linear = true;
    bool _paramsDirty = false;
    unsigned _name = 0;
    unsigned _nameGeneration = 0;
    static unsigned _glGeneration;
};

}  // namespace engine
