// FramePrefixCache: when the first quads of a frame stay the same from frame to frame (a
// level's backdrop and the board's floor tiles while the pieces move over them), the GLES2
// renderer draws them once into a picture of the frame's size and then, frame after frame,
// that picture as one opaque quad in their place. This class decides, from the quads alone
// and without GL, when a picture is worth making and when the one made still holds.
//
// A frame's leading quads are the quads it submits before its first clip, scissor, triangle
// list or blend that reads the destination's alpha. The picture holds the first `count` of
// them as they were when it was made; it holds for a frame whose first `count` quads are
// the same (positions, colours, texture coordinates, texture and its filtering, blend),
// frame size and clear colour included. A frame it does not hold for is drawn as it is, and
// the picture kept for the frames after it (a frame of something else between two of the
// level's, a piece flashing over a tile) until it has missed many frames in a row or a new
// one is made. A picture is made once the leading quads have had the same run in common with
// the frame before for a few frames in a row, and only when that run fills more than a
// screen and a fifth (less saves nothing worth an extra pass). A picture that was used for
// only a few frames makes the next one wait longer, so a run that keeps changing does not
// cost a picture every few frames.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Types.h"
#include "engine/render/BatchRun.h"

namespace engine {

class Texture2D;

class FramePrefixCache {
public:
    // One corner as drawn: position, premultiplied colour, texture coordinates.
    struct Corner {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    // One quad as drawn, with what decides its pixels.
    struct Quad {
        Texture2D* texture = nullptr;
        bool linear = true;  // the texture's filtering
        BlendMode blend = BlendMode::Normal;
        bool opaque = false;  // drawn without blending
        Corner corners[4];    // bl, br, tl, tr
        bool operator==(const Quad& o) const;
        bool operator!=(const Quad& o) const { return !(*this == o); }
        // Its pixels within a frame of w × h.
        double area(int w, int h) const;
    };
    enum class Use {
        None,     // draw the frame as it is
        Picture,  // the picture holds: draw it in place of the first `count` quads
        Make,     // make a picture of the first `count` quads, then draw it in their place
    };
    struct Decision {
        Use use = Use::None;
        size_t count = 0;
    };

    // Frames in a row the run must stay the same before a picture is made, at first and at
    // most (after pictures that did not last).
    static constexpr int kFirstWait = 4;
    static constexpr int kLongestWait = 128;
    // A picture used for fewer frames than this did not last.
    static constexpr int kLasting = 8;
    // A picture missed by this many frames in a row (4 s) is let go.
    static constexpr int kMissesKept = 240;
    // The run must fill more than this many screens.
    static constexpr double kMinScreens = 1.2;

    FramePrefixCache() = default;
    ~FramePrefixCache() { drop(); }
    FramePrefixCache(const FramePrefixCache&) = delete;
    FramePrefixCache& operator=(const FramePrefixCache&) = delete;

    // What to do with a frame of w × h pixels cleared to `clear` whose leading quads are
    // `leading`. After Use::Make, call made() once the picture exists (or nothing if it
    // could not be made).
    Decision decide(const std::vector<Quad>& leading, int w, int h, const Color4F& clear);
    // The picture of the first `count` quads of the frame just decided was made (for
    // frames of that size and clear colour); its textures are kept alive while it holds.
    void made(const std::vector<Quad>& leading, size_t count);
    // Forgets the picture (a lost context, a renderer going away).
    void drop();

    // Quads the picture holds (0 when there is none).
    size_t pictureCount() const { return _picture.size(); }
    // Frames to wait, in a row, before the next picture.
    int wait() const { return _wait; }

private:
    // Lets the picture go, making the next one wait longer if it did not last.
    void retire();

    std::vector<Quad> _picture;   // textures retained
    int _width = 0, _height = 0;  // of the frames the picture is for
    Color4F _clear;
    int _frameWidth = 0, _frameHeight = 0;  // of the frame last decided
    Color4F _frameClear;
    int _pictureFrames = 0;       // frames the picture was used
    int _missedFrames = 0;        // frames in a row it was not
    std::vector<Quad> _previous;  // the last frame's leading quads (textures not kept)
    size_t _common = 0;           // leading quads in common with the frame before
    int _sameFrames = 0;          // frames in a row with that many in common
    int _wait = kFirstWait;
};

}  // namespace engine
