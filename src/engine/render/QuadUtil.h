// QuadUtil: building renderer quads from node-space rectangles and sprite frames.
//
// A frame part is addressed by (s, t) in 0..1 over the frame's picture as shown (s right,
// t up); the texture coordinates are interpolated from the frame's four corners, so parts of
// rotated frames (progress bars, radial meters) map correctly.
#pragma once

#include "engine/render/Renderer.h"
#include "engine/render/SpriteFrame.h"

namespace engine {

struct FrameUVs {
    Vec2 bl, br, tl, tr;

    FrameUVs() = default;
    explicit FrameUVs(const SpriteFrame* frame) {
        if (frame)
            frame->getCornerUVs(bl, br, tl, tr);
    }
    // Texture coordinate at (s, t) of the picture.
    Vec2 at(float s, float t) const {
        Vec2 bottom = bl + (br - bl) * s;
        Vec2 top = tl + (tr - tl) * s;
        return bottom + (top - bottom) * t;
    }
    void flip(bool flipX, bool flipY) {
        if (flipX) {
            std::swap(bl, br);
            std::swap(tl, tr);
        }
        if (flipY) {
            std::swap(bl, tl);
            std::swap(br, tr);
        }
    }
};

inline Vertex makeVertex(const AffineTransform& t, float x, float y, const Vec2& uv,
                         const Vertex& colour) {
    Vertex v = colour;
    Vec2 p = t.apply(Vec2(x, y));
    v.x = p.x;
    v.y = p.y;
    v.u = uv.x;
    v.v = uv.y;
    return v;
}

// The quad of node-space rectangle (x0, y0)–(x1, y1) showing the (s0, t0)–(s1, t1) part.
inline Quad makeQuad(const AffineTransform& t, float x0, float y0, float x1, float y1,
                     const FrameUVs& uv, const Vertex& colour, float s0 = 0, float t0 = 0,
                     float s1 = 1, float t1 = 1) {
    Quad q;
    q.bl = makeVertex(t, x0, y0, uv.at(s0, t0), colour);
    q.br = makeVertex(t, x1, y0, uv.at(s1, t0), colour);
    q.tl = makeVertex(t, x0, y1, uv.at(s0, t1), colour);
    q.tr = makeVertex(t, x1, y1, uv.at(s1, t1), colour);
    return q;
}

inline Vertex colourVertex(const Color3B& tint, uint8_t opacity) {
    Vertex v;
    setVertexColor(v, tint, opacity);
    return v;
}

}  // namespace engine
