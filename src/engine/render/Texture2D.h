// Texture2D: an RGBA8 image with premultiplied alpha, shared by sprites through Ref counting.
//
// The GLES2 renderer uploads the pixels the first time it draws the texture (glName()), so
// textures can be made and measured without a GL context (the null renderer, tests, the
// bot). A texture read from an image file (markReloadable) lets its pixels go once they are
// uploaded, since GL holds them then; a texture uploaded under one GL context and drawn under
// a newer one (a lost context) reads its file again. Generated textures (text, pictures
// embedded in other files) keep their pixels. Which texels are opaque is kept either way
// (isOpaqueIn). The TextureCache holds one reference per cached file.
//
// A deferred texture knows its file and size but decodes its pixels only when they are first
// needed (getPixels(), glName(), decode()): sprite sheets are registered at start-up this
// way and decoded after the first frame, or at their first draw if that comes sooner. A
// deferred texture whose file has not arrived yet (LateAssets) waits: decode() leaves it
// deferred and a renderer draws nothing of it until the file is there.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/Ref.h"
#include "engine/core/Types.h"
#include "engine/render/Image.h"

namespace engine {

struct PendingPixels;

class Texture2D : public Ref {
public:
    // A texture of `image`'s pixels (taken over), autoreleased. Null for an empty image.
    static Texture2D* createWithImage(Image&& image);
    // A texture of the image file `path` (width × height, read from its header) whose pixels
    // are decoded on first need. Autoreleased.
    // `premultiplied`: the file stores colours multiplied by alpha already.
    static Texture2D* createDeferred(const std::string& path, int width, int height,
                                     bool premultiplied = false);
    // A texture of this size whose pixels were never made (a text that no renderer has
    // needed to see yet): it can be measured and counted in batches. Drawn by GL it shows
    // undefined pixels, so whoever makes one replaces it before a GL draw. Autoreleased.
    static Texture2D* createUnfilled(int width, int height);

    int getPixelsWide() const { return _width; }
    int getPixelsHigh() const { return _height; }
    Size getContentSize() const { return Size(float(_width), float(_height)); }
    // The pixels, decoding them first if they are deferred (or reading the file again if
    // they were let go after the upload).
    const std::vector<uint8_t>& getPixels() {
        decode();
        if (_pixelsDropped)
            reload();
        return _pixels;
    }
    // The texture's pixels come from its file (getPath()) as it stands: after the upload to
    // GL they are let go, and read again if another GL context needs them.
    void markReloadable(bool filePremultiplied) {
        _reloadable = true;
        _filePremultiplied = filePremultiplied;
    }
    // True while the pixels are held in memory (decoded and not let go after the upload).
    bool holdsPixels() const { return !_deferred && !_pixelsDropped && !_pixels.empty(); }
    bool isDecoded() const { return !_deferred; }
    // True while the texture is deferred and its file has not arrived (LateAssets): its
    // pixels cannot be had yet, and renderers draw nothing of it.
    bool isWaitingForFile() const;
    // Decodes a deferred texture now (nothing otherwise, nor while it waits for its file).
    // A file that no longer decodes, or
    // decodes to another size, gets one log line and transparent pixels, so sprites and
    // frames already made from it stay valid.
    void decode();
    // Pixels the cache's decoding thread prepares for this deferred texture; decode() takes
    // them, waits for them while the thread is at work on them, or decodes itself before.
    void setPendingPixels(std::shared_ptr<PendingPixels> pending) { _pending = std::move(pending); }
    const std::shared_ptr<PendingPixels>& pendingPixels() const { return _pending; }
    // True while the decoding thread is still to deliver this texture's pixels.
    bool isOnDecodingThread() const;
    bool isFilePremultiplied() const { return _filePremultiplied; }

    // Where it came from ("" for generated textures); for log lines and the cache.
    const std::string& getPath() const { return _path; }
    void setPath(const std::string& path) { _path = path; }

    // True when every texel a bilinear sample of the texture-coordinate rectangle (0..1,
    // v down) can read is opaque. False while the pixels are not known (deferred, unfilled).
    bool isOpaqueIn(float u0, float v0, float u1, float v1) const;
    // A large rectangle {u0, v0, u1, v1} inside the given one that isOpaqueIn calls opaque,
    // with its edges on texel edges (the tallest run of opaque rows, across the whole width
    // or a little inset from both sides); false when there is none.
    bool opaqueCoreIn(float u0, float v0, float u1, float v1, float core[4]) const;

    // Which texels of `pixels` (RGBA rows of `width`) are opaque: a row of bits per texel
    // row, (width + 63) / 64 words each. Thread-safe: the decoding thread notes them too.
    static std::vector<uint64_t> opaqueBitsOf(const std::vector<uint8_t>& pixels, int width,
                                              int height);

    // Bilinear (default) or nearest filtering.
    void setAntiAliasTexParameters(bool linear);
    bool isLinear() const { return _linear; }

    // The GL texture name, uploading first if needed (0 while it waits for its file). GLES2
    // renderer only; needs a context.
    unsigned glName();

    // Bumped by every GLES2 renderer that is created or destroyed: names from an older
    // generation belong to a context that is gone.
    static void newGLGeneration() { ++_glGeneration; }

    ~Texture2D() override;

private:
    Texture2D() = default;
    // Notes which texels are opaque (one bit each), from the pixels (or takes `bits`,
    // noted already from the same pixels).
    void noteOpaqueTexels(std::vector<uint64_t> bits = {});
    // Reads the pixels let go after an upload from the file again.
    void reload();

    int _width = 0;
    int _height = 0;
    std::vector<uint8_t> _pixels;
    std::vector<uint64_t> _opaqueBits;  // a row of bits per texel row, empty when unknown
    size_t _opaqueWords = 0;            // words a row
    std::string _path;
    bool _deferred = false;
    bool _filePremultiplied = false;  // how a deferred texture's file stores its colours
    bool _reloadable = false;         // the pixels can be read from the file again
    bool _pixelsDropped = false;      // let go after the upload
    std::shared_ptr<PendingPixels> _pending;
    bool _linear = true;
    bool _paramsDirty = false;
    unsigned _name = 0;
    unsigned _nameGeneration = 0;
    static unsigned _glGeneration;
};

}  // namespace engine
