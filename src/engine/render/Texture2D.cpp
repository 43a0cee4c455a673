/*
 * Builds textures from decoded images, uploads them to GL on demand and answers which regions are
 * opaque. A texture starts with pixels, unfilled, or deferred with just a path and size; decode()
 * ends the deferral using a PendingPixels job or the file, and glName() calls it before uploading.
 * File-backed pixels are dropped after the upload, and _pixelsDropped sends the next reader
 * through reload(). The opacity bits outlive the pixels, so region queries need neither GL nor the
 * file. A GL name counts only under the generation that made it.
 */
#include "engine/render/Texture2D.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cmath>

#include "engine/platform/LateAssets.h"
#include "engine/platform/Log.h"
#include "engine/render/PendingPixels.h"

namespace engine {

// A new texture's _nameGeneration is 0, so starting at 1 keeps the two apart until the first
// upload.
unsigned Texture2D::_glGeneration = 1;

Texture2D* Texture2D::createWithImage(Image&& image) {
    if (image.isEmpty())
        return nullptr;
    auto* t = new Texture2D();
    t->_width = image.getWidth();
    t->_height = image.getHeight();
    t->_pixels = std::move(image.pixels());
    // Needs the size and the pixels set above, since the bit grid is computed from them.
    t->noteOpaqueTexels();
    t->autorelease();
    return t;
}

std::vector<uint64_t> Texture2D::opaqueBitsOf(const std::vector<uint8_t>& pixels, int width,
                                              int height) {
    // Rounded up to whole words: a width of 64 takes one word, 65 takes two.
    const size_t words = (size_t(width) + 63) / 64;
    std::vector<uint64_t> bits(words * size_t(height), 0);
    // Too few pixels for the size leaves every bit clear, so nothing is claimed opaque and nothing
    // is read past the end.
    if (pixels.size() < size_t(width) * size_t(height) * 4)
        return bits;
    const uint8_t* alpha = pixels.data() + 3;
    for (int y = 0; y < height; ++y) {
        uint64_t* row = bits.data() + size_t(y) * words;
        for (int x = 0; x < width; ++x, alpha += 4) {
            // An alpha of 254 already counts as see-through. Texel x = 70 is bit 6 of word 1.
            if (*alpha == 255)
                row[size_t(x) >> 6] |= uint64_t(1) << (x & 63);
        }
    }
    return bits;
}

void Texture2D::noteOpaqueTexels(std::vector<uint64_t> bits) {
    _opaqueWords = (size_t(_width) + 63) / 64;
    // The default empty vector fails this test and the bits are computed from _pixels, which must
    // therefore be in place first.
    if (bits.size() == _opaqueWords * size_t(_height))
        _opaqueBits = std::move(bits);
    else
        _opaqueBits = opaqueBitsOf(_pixels, _width, _height);
}

bool Texture2D::isOpaqueIn(float u0, float v0, float u1, float v1) const {
    if (_opaqueBits.empty())
        return false;
    // A bilinear sample at u reads the texels around u·width − ½.
    int x0 = std::max(0, int(std::floor(u0 * float(_width) - 0.5f)));
    // The range includes both ends and reaches past the rectangle: at width 64, u from 0.25 to 0.5
    // gives texels 15 to 32. Clamping it matches the GL_CLAMP_TO_EDGE wrapping set in glName().
    int x1 = std::min(_width - 1, int(std::floor(u1 * float(_width) + 0.5f)));
    int y0 = std::max(0, int(std::floor(v0 * float(_height) - 0.5f)));
    int y1 = std::min(_height - 1, int(std::floor(v1 * float(_height) + 0.5f)));
    if (x0 > x1 || y0 > y1)
        return false;
    const size_t w0 = size_t(x0) >> 6, w1 = size_t(x1) >> 6;
    // The masks trim the first and last words of a row. For texels 15 to 32, `first` drops bits 0
    // to 14 and `last` drops bits 33 to 63; both apply because the range lies in one word.
    const uint64_t first = ~uint64_t(0) << (x0 & 63);
    const uint64_t last = ~uint64_t(0) >> (63 - (x1 & 63));
    for (int y = y0; y <= y1; ++y) {
        const uint64_t* row = _opaqueBits.data() + size_t(y) * _opaqueWords;
        for (size_t w = w0; w <= w1; ++w) {
            uint64_t need = ~uint64_t(0);
            if (w == w0)
                need &= first;
            if (w == w1)
                need &= last;
            if ((row[w] & need) != need)
                return false;
        }
    }
    return true;
}

bool Texture2D::opaqueCoreIn(float u0, float v0, float u1, float v1, float core[4]) const {
    if (_opaqueBits.empty() || v1 <= v0 || u1 <= u0)
        return false;
    // Texels whose edges lie in the rectangle.
    const int x0 = std::max(0, int(std::ceil(u0 * float(_width))));
    // Rounds inward, with x1 and y1 exclusive: at width 64, u from 0.26 to 0.49 leaves texels 17
    // to 30.
    const int x1 = std::min(_width, int(std::floor(u1 * float(_width))));
    const int y0 = std::max(0, int(std::ceil(v0 * float(_height))));
    const int y1 = std::min(_height, int(std::floor(v1 * float(_height))));
    if (x1 - x0 < 4 || y1 - y0 < 4)
        return false;
    // Whether texels a to b - 1 of row y are all opaque.
    auto opaque = [&](int y, int a, int b) {
        const uint64_t* row = _opaqueBits.data() + size_t(y) * _opaqueWords;
        for (int x = a; x < b;) {
            const int bit = x & 63, n = std::min(64 - bit, b - x);
            // Shifting a 64-bit value by 64 is undefined, hence the separate full-word case.
            // Texels 60 to 69 take two passes: 4 bits at bit 60, then 6 bits at bit 0 of the next
            // word.
            const uint64_t need = (n == 64 ? ~uint64_t(0) : ((uint64_t(1) << n) - 1)) << bit;
            if ((row[size_t(x) >> 6] & need) != need)
                return false;
            x += n;
        }
        return true;
    };
    // For a few insets from the left and right: the longest run of rows opaque between them;
    // the largest such rectangle wins.
    const int width = x1 - x0;
    double best = 0;
    int bx0 = 0, bx1 = 0, by0 = 0, by1 = 0;
    // In a narrow rectangle some insets coincide (width 20 gives 0, 0, 1, 2); repeats change
    // nothing, as a later candidate must be strictly larger to win.
    for (int inset : {0, width / 32, width / 16, width / 8}) {
        const int a = x0 + inset, b = x1 - inset;
        if (b - a < 4)
            continue;
        for (int y = y0, run = 0; y < y1; ++y) {
            run = opaque(y, a, b) ? run + 1 : 0;
            if (double(run) * double(b - a) > best) {
                best = double(run) * double(b - a);
                bx0 = a;
                bx1 = b;
                // `run` counts the opaque rows ending at y: with y = 9 and run = 4 the rows are 6
                // to 9, so by0 is 6 and by1 is 10.
                by0 = y - run + 1;
                by1 = y + 1;
            }
        }
    }
    // A bilinear sample between the edges one texel inside reads only those texels.
    if (bx1 - bx0 < 3 || by1 - by0 < 3)
        return false;
    // At width 64, columns 16 to 47 give edges 17/64 and 47/64, whose samples read texels 16 to 47
    // again.
    core[0] = float(bx0 + 1) / float(_width);
    core[1] = float(by0 + 1) / float(_height);
    core[2] = float(bx1 - 1) / float(_width);
    core[3] = float(by1 - 1) / float(_height);
    // Checked once more because rounding in the divisions could shift an edge onto a neighbouring
    // texel.
    return isOpaqueIn(core[0], core[1], core[2], core[3]);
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
    t->_reloadable = true;
    t->autorelease();
    return t;
}

Texture2D* Texture2D::createUnfilled(int width, int height) {
    if (width <= 0 || height <= 0)
        return nullptr;
    // Not deferred and without pixels, so decode() does nothing and glName() allocates storage
    // from a null pointer.
    auto* t = new Texture2D();
    t->_width = width;
    t->_height = height;
    t->autorelease();
    return t;
}

bool Texture2D::isOnDecodingThread() const {
    if (!_deferred || !_pending)
        return false;
    // The decoding thread changes the state under this mutex. Ready gives false: decode() can then
    // take the pixels without waiting.
    std::lock_guard<std::mutex> lock(_pending->mutex);
    return _pending->state == PendingPixels::State::Queued ||
           _pending->state == PendingPixels::State::Decoding;
}

bool Texture2D::isWaitingForFile() const {
    return _deferred && !_path.empty() && LateAssets::getInstance()->isPending(_path);
}

void Texture2D::decode() {
    if (!_deferred || isWaitingForFile())
        return;
    // Cleared before the outcome is known, so a file that fails is not tried again on every call.
    _deferred = false;
    Image image;
    std::vector<uint64_t> opaqueBits;
    bool decoded = false;
    if (_pending) {
        std::unique_lock<std::mutex> lock(_pending->mutex);
        // Queued means the thread has not begun, so decoding here avoids waiting behind other
        // jobs. Otherwise the wait releases the mutex, letting the thread store its result.
        if (_pending->state != PendingPixels::State::Queued) {
            _pending->ready.wait(lock,
                                 [this] { return _pending->state == PendingPixels::State::Ready; });
            image = std::move(_pending->image);
            opaqueBits = std::move(_pending->opaqueBits);
            decoded = true;
        }
        // Tells the thread, which may still have this job in its queue, to skip it.
        _pending->state = PendingPixels::State::Claimed;
        // The mutex lives inside the job, so it must be unlocked before reset() possibly destroys
        // it.
        lock.unlock();
        _pending.reset();
    }
    if (!decoded)
        image.initWithFile(_path, _filePremultiplied);  // logs a failure, as the thread does
    if (!image.isEmpty() && image.getWidth() == _width && image.getHeight() == _height) {
        _pixels = std::move(image.pixels());
        noteOpaqueTexels(std::move(opaqueBits));
        return;
    }
    if (!image.isEmpty()) {
        logf(LogLevel::Warn, "Texture2D", "%s: decodes to %dx%d, not the %dx%d of its header",
             _path.c_str(), image.getWidth(), image.getHeight(), _width, _height);
    }
    // The opacity bits stay empty here, so isOpaqueIn() answers false for these transparent
    // pixels.
    _pixels.assign(size_t(_width) * size_t(_height) * 4, 0);
}

void Texture2D::reload() {
    _pixelsDropped = false;
    Image image;
    if (image.initWithFile(_path, _filePremultiplied) && image.getWidth() == _width &&
        image.getHeight() == _height) {
        _pixels = std::move(image.pixels());
        return;
    }
    logf(LogLevel::Warn, "Texture2D", "%s: cannot be read again; drawn transparent", _path.c_str());
    _pixels.assign(size_t(_width) * size_t(_height) * 4, 0);
}

void Texture2D::setAntiAliasTexParameters(bool linear) {
    if (_linear == linear)
        return;
    _linear = linear;
    // No GL call here, so this works without a context; glName() applies the filter.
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
    if (_deferred)
        return 0;  // its file has not arrived: nothing to upload yet
    if (_pixelsDropped)
        reload();  // a new context: the old one had the pixels
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    GLint f = _linear ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, f);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, f);
    // GLES2 samples a texture whose sides are not powers of two only with edge clamping and a
    // filter without mipmaps.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, _width, _height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 _pixels.empty() ? nullptr : _pixels.data());
    _name = name;
    _nameGeneration = _glGeneration;
    _paramsDirty = false;
    if (_reloadable && !_path.empty() && !_pixels.empty()) {
        // Swapping with an empty vector frees the memory; clear() would keep the capacity.
        std::vector<uint8_t>().swap(_pixels);  // GL has them now
        _pixelsDropped = true;
    }
    return _name;
}

// A new context can hand out the same numbers again, so deleting an old name could destroy an
// unrelated texture.
Texture2D::~Texture2D() {
    // Only a name of the live context is ours to delete.
    if (_name != 0 && _nameGeneration == _glGeneration) {
        GLuint name = _name;
        glDeleteTextures(1, &name);
    }
}

}  // namespace engine
