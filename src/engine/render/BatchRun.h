// BatchRun: what a run of draws adds to a frame, as a renderer that only counts batches
// sees it (NullRenderer). Nodes keep the run of a subtree that has not changed, so the
// counting renderer adds it again without walking the subtree (see NullRenderer.h).
#pragma once

#include <cstdint>

namespace engine {

class Texture2D;

// How a draw combines with what is under it: GL blend factors (by their GL numbers) for the
// source colour and the destination. The source is premultiplied (texel × vertex colour),
// unless `straight` is set: the renderer then divides it by its alpha first, so that the
// factors mean what they mean for straight colours (the blends particle editors offer for
// their pictures, see forFile()).
struct BlendMode {
    uint16_t src = 1;      // GL_ONE
    uint16_t dst = 0x303;  // GL_ONE_MINUS_SRC_ALPHA
    bool straight = false;

    static const BlendMode Normal;    // premultiplied "over": src + dst·(1 − src alpha)
    static const BlendMode Additive;  // src + dst

    // The blend a file states with GL factor numbers for straight colours (as particle
    // editors write them), for premultiplied pictures: where a premultiplied source gives
    // the same colour (a source factor of ONE, or SRC_ALPHA with a destination factor that
    // does not read the source colour) it is drawn premultiplied, so the usual pairs are
    // Normal and Additive; any other pair is drawn straight. False for a factor GL ES 2 does
    // not know as a source or destination factor (`out` is then Normal).
    static bool forFile(int srcFactor, int dstFactor, BlendMode& out);

    constexpr bool operator==(const BlendMode& o) const {
        return src == o.src && dst == o.dst && straight == o.straight;
    }
    constexpr bool operator!=(const BlendMode& o) const { return !(*this == o); }
};

inline constexpr BlendMode BlendMode::Normal{1, 0x303, false};
inline constexpr BlendMode BlendMode::Additive{1, 1, false};

inline bool BlendMode::forFile(int srcFactor, int dstFactor, BlendMode& out) {
    // ZERO, ONE, and SRC_COLOR .. ONE_MINUS_DST_COLOR; SRC_ALPHA_SATURATE only as a source.
    auto known = [](int f, bool source) {
        return f == 0 || f == 1 || (f >= 0x300 && f <= 0x307) || (source && f == 0x308);
    };
    out = Normal;
    if (!known(srcFactor, true) || !known(dstFactor, false))
        return false;
    const bool readsSourceColour = dstFactor == 0x300 || dstFactor == 0x301;
    if (srcFactor == 1 || (srcFactor == 0x302 && !readsSourceColour))
        out = BlendMode{1, uint16_t(dstFactor), false};
    else
        out = BlendMode{uint16_t(srcFactor), uint16_t(dstFactor), true};
    return true;
}

struct BatchRun {
    int drawCalls = 0;  // when no batch is open before the run
    int triangles = 0;
    bool submits = false;      // anything at all was drawn
    bool breaksFirst = false;  // a clip closed the batch before the first draw
    bool openAtEnd = false;    // the last draw's batch is still open at the end
    bool cacheable = true;     // every part of it said its draws can be kept
    const Texture2D* firstTexture = nullptr;
    BlendMode firstBlend = BlendMode::Normal;
    const Texture2D* lastTexture = nullptr;
    BlendMode lastBlend = BlendMode::Normal;
};

}  // namespace engine
