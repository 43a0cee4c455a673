/*
 * Compares the quads a frame starts with against those of earlier frames, so the renderer knows
 * when to reuse a picture of them and when to make one. decide() notes the frame's size and clear
 * colour and made() takes those over for the picture, so made() has to follow the decide() of the
 * same frame. A picture holds a reference on its textures from made() until drop().
 */
#include "engine/render/FramePrefixCache.h"

#include <algorithm>
#include <cstring>

#include "engine/render/Texture2D.h"

namespace engine {

bool FramePrefixCache::Quad::operator==(const Quad& o) const {
    if (texture != o.texture || linear != o.linear || blend != o.blend || opaque != o.opaque)
        return false;
    for (int i = 0; i < 4; ++i) {
        const Corner &a = corners[i], &b = o.corners[i];
        if (a.x != b.x || a.y != b.y || a.u != b.u || a.v != b.v || a.r != b.r || a.g != b.g ||
            a.b != b.b || a.a != b.a)
            return false;
    }
    return true;
}

// Measures the bounding box cut to the frame, so a rotated quad counts for more than it covers.
// From x -10 to 50 and y 0 to 20 in a 100 × 100 frame it gives 50 × 20 = 1000.
double FramePrefixCache::Quad::area(int w, int h) const {
    float x0 = corners[0].x, x1 = x0, y0 = corners[0].y, y1 = y0;
    for (const Corner& c : corners) {
        x0 = std::min(x0, c.x);
        x1 = std::max(x1, c.x);
        y0 = std::min(y0, c.y);
        y1 = std::max(y1, c.y);
    }
    x0 = std::max(x0, 0.0f);
    y0 = std::max(y0, 0.0f);
    x1 = std::min(x1, float(w));
    y1 = std::min(y1, float(h));
    return x1 > x0 && y1 > y0 ? double(x1 - x0) * double(y1 - y0) : 0.0;
}

FramePrefixCache::Decision FramePrefixCache::decide(const std::vector<Quad>& leading, int w, int h,
                                                    const Color4F& clear) {
    Decision d;
    _frameWidth = w;
    _frameHeight = h;
    _frameClear = clear;
    if (!_picture.empty()) {
        const bool sameTarget = w == _width && h == _height && clear.r == _clear.r &&
                                clear.g == _clear.g && clear.b == _clear.b && clear.a == _clear.a;
        if (sameTarget && leading.size() >= _picture.size() &&
            std::equal(_picture.begin(), _picture.end(), leading.begin())) {
            ++_pictureFrames;
            _missedFrames = 0;
            d = {Use::Picture, _picture.size()};
        } else if (++_missedFrames >= kMissesKept) {
            retire();
        }
    }

    // How long the leading quads have kept the same run in common with the frame before.
    size_t common = 0;
    const size_t n = std::min(leading.size(), _previous.size());
    while (common < n && leading[common] == _previous[common])
        ++common;
    if (common > 0 && common == _common) {
        ++_sameFrames;
    } else {
        _common = common;
        _sameFrames = 0;
    }
    // The texture pointers in here may outlive their textures; they are compared and not followed.
    _previous = leading;

    // With a wait of 4 and the same quads from the start, frame 2 sets the run's length, frames 3
    // to 6 raise the count to 4, and frame 6 may get its picture.
    if (d.use == Use::Picture || _sameFrames < _wait)
        return d;
    double filled = 0;
    for (size_t i = 0; i < common; ++i)
        filled += leading[i].area(w, h);
    if (filled <= kMinScreens * double(w) * double(h))
        return d;
    return {Use::Make, common};
}

void FramePrefixCache::retire() {
    // A picture that did not last makes the next one wait longer.
    _wait = _pictureFrames < kLasting ? std::min(_wait * 2, kLongestWait) : kFirstWait;
    drop();
}

void FramePrefixCache::made(const std::vector<Quad>& leading, size_t count) {
    if (!_picture.empty())
        retire();
    _picture.assign(leading.begin(), leading.begin() + long(std::min(count, leading.size())));
    _width = _frameWidth;
    _height = _frameHeight;
    _clear = _frameClear;
    for (Quad& q : _picture)
        q.texture->retain();
    _pictureFrames = 0;
    _missedFrames = 0;
}

void FramePrefixCache::drop() {
    for (Quad& q : _picture)
        q.texture->release();
    _picture.clear();
}

}  // namespace engine
