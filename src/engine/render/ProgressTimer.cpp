/*
 * Draws the part of a sprite that a percentage selects, without drawing the sprite node itself.
 * draw takes the sprite's rectangle, texture coordinates, colour and blend mode, then submits one
 * cropped quad for a bar or a triangle fan from radialPolygon for a sweep. Both work in fractions
 * of the picture, which are turned into positions and texture coordinates together, so the picture
 * is cut and not squeezed.
 */
#include "engine/render/ProgressTimer.h"

#include <algorithm>
#include <cmath>

#include "engine/render/QuadUtil.h"

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318530717958647692f;

// Clockwise angle from straight up of the direction (dx, dy), in [0, 2π).
float clockAngle(float dx, float dy) {
    // The arguments are swapped from the usual (y, x), which puts zero at the top and makes angles
    // grow clockwise: (1, 0) gives π/2, and (-1, 0) gives -π/2, moved up to 3π/2.
    float a = std::atan2(dx, dy);
    return a < 0 ? a + kTwoPi : a;
}

}  // namespace

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
    auto* p = new ProgressTimer();
    p->setAnchorPoint(Vec2(0.5f, 0.5f));
    p->setSprite(sprite);
    p->autorelease();
    return p;
}

ProgressTimer::~ProgressTimer() {
    if (_sprite)
        _sprite->release();
}

void ProgressTimer::setSprite(Sprite* sprite) {
    if (sprite == _sprite)
        return;
    // The new sprite is retained before the old one is released, so it survives even if only the
    // old one was keeping it alive.
    if (sprite)
        sprite->retain();
    if (_sprite)
        _sprite->release();
    _sprite = sprite;
    // The size is copied only here; draw relies on the two being equal.
    if (_sprite)
        setContentSize(_sprite->getContentSize());
}

void ProgressTimer::setMidpoint(const Vec2& midpoint) {
    // Keeps the midpoint inside the unit square, so the sweep's ray always starts within the
    // outline it has to leave.
    _midpoint = Vec2(std::clamp(midpoint.x, 0.0f, 1.0f), std::clamp(midpoint.y, 0.0f, 1.0f));
}

void ProgressTimer::setPercentage(float percent) {
    _percentage = std::clamp(percent, 0.0f, 100.0f);
}

// Example with midpoint (0.5, 0.5) at 25%: the sweep is π/2, the corner (1, 1) at π/4 lies inside
// it and the ray leaves at (1, 0.5), so the fan is (0.5, 0.5), (0.5, 1), (1, 1), (1, 0.5).
std::vector<Vec2> ProgressTimer::radialPolygon(const Vec2& m, float percent, bool reverse) {
    std::vector<Vec2> out;
    percent = std::clamp(percent, 0.0f, 100.0f);
    if (percent <= 0.0f)
        return out;
    float sweep = kTwoPi * percent / 100.0f;
    // Reversing mirrors only the directions, so the angle tests stay clockwise while the points
    // keep their real positions.
    float mirror = reverse ? -1.0f : 1.0f;
    out.push_back(m);
    out.push_back(Vec2(m.x, 1.0f));
    // Corners in the order the sweep meets them.
    struct Corner {
        float angle;
        Vec2 p;
    };
    Corner corners[4];
    const Vec2 pts[4] = {{1, 1}, {1, 0}, {0, 0}, {0, 1}};
    for (int i = 0; i < 4; ++i) {
        float a = clockAngle(mirror * (pts[i].x - m.x), pts[i].y - m.y);
        // A corner straight above the midpoint is where the sweep starts, not where it ends.
        if (pts[i].x == m.x && pts[i].y == 1.0f)
            a = 0.0f;
        corners[i] = {a, pts[i]};
    }
    // The order depends on the midpoint and direction, and a fan needs its outline in sweep order.
    std::sort(corners, corners + 4,
              [](const Corner& a, const Corner& b) { return a.angle < b.angle; });
    for (const Corner& c : corners) {
        if (c.angle > 0.0f && c.angle < sweep)
            out.push_back(c.p);
    }
    // Where the sweep's ray leaves the unit square.
    float dx = mirror * std::sin(sweep), dy = std::cos(sweep);
    // The nearest edge along the ray wins; near-zero components are skipped, as they would divide
    // by almost nothing.
    float t = 1e9f;
    if (dx > 1e-6f)
        t = std::min(t, (1.0f - m.x) / dx);
    if (dx < -1e-6f)
        t = std::min(t, -m.x / dx);
    if (dy > 1e-6f)
        t = std::min(t, (1.0f - m.y) / dy);
    if (dy < -1e-6f)
        t = std::min(t, -m.y / dy);
    if (t > 1e8f)
        t = 0.0f;
    Vec2 end(std::clamp(m.x + dx * t, 0.0f, 1.0f), std::clamp(m.y + dy * t, 0.0f, 1.0f));
    // Leaves out a point that would repeat the last one, as when the sweep ends on a corner.
    if (!end.fuzzyEquals(out.back(), 1e-5f))
        out.push_back(end);
    return out;
}

void ProgressTimer::draw(Renderer* renderer, const AffineTransform& transform) {
    if (!_sprite || !_sprite->getSpriteFrame() || _percentage <= 0.0f)
        return;
    Quad whole;
    // The identity transform gives the rectangle untransformed; this node's transform is applied
    // later, to each vertex.
    if (!_sprite->buildQuad(AffineTransform::IDENTITY, whole))
        return;
    // The sprite's picture rectangle in this node's space (content sizes are equal).
    float x0 = whole.bl.x, y0 = whole.bl.y, x1 = whole.tr.x, y1 = whole.tr.y;
    FrameUVs uv(_sprite->getSpriteFrame());
    // Flipping the texture coordinates instead of the shape keeps the sweep's direction on screen.
    uv.flip(_sprite->isFlippedX(), _sprite->isFlippedY());
    Color3B tint = getDisplayedColor();
    Color3B st = _sprite->getColor();
    tint = Color3B(uint8_t(tint.r * st.r / 255), uint8_t(tint.g * st.g / 255),
                   uint8_t(tint.b * st.b / 255));
    Vertex colour =
        colourVertex(tint, uint8_t(getDisplayedOpacity() * _sprite->getOpacity() / 255));
    BlendMode blend = _sprite->getBlendMode();

    if (_type == Type::Bar) {
        // The shown width w is placed so that the midpoint splits the hidden rest. At 25%,
        // midpoint x 0 shows 0 to 0.25, 0.5 shows 0.375 to 0.625, and 1 shows 0.75 to 1. An axis
        // whose rate is not above zero is shown whole.
        float p = _percentage / 100.0f;
        float w = _barChangeRate.x > 0 ? p : 1.0f, h = _barChangeRate.y > 0 ? p : 1.0f;
        float s0 = _midpoint.x * (1.0f - w), t0 = _midpoint.y * (1.0f - h);
        float s1 = s0 + w, t1 = t0 + h;
        Quad q = makeQuad(transform, x0 + (x1 - x0) * s0, y0 + (y1 - y0) * t0, x0 + (x1 - x0) * s1,
                          y0 + (y1 - y0) * t1, uv, colour, s0, t0, s1, t1);
        renderer->drawQuads(_sprite->getTexture(), blend, &q, 1);
        return;
    }
    std::vector<Vec2> poly = radialPolygon(_midpoint, _percentage, _reverse);
    // A tiny percentage can leave just the midpoint and the start point, which make no triangle.
    if (poly.size() < 3)
        return;
    std::vector<Vertex> verts;
    verts.reserve(poly.size());
    for (const Vec2& p : poly) {
        verts.push_back(makeVertex(transform, x0 + (x1 - x0) * p.x, y0 + (y1 - y0) * p.y,
                                   uv.at(p.x, p.y), colour));
    }
    std::vector<uint16_t> idx;
    // Every triangle shares the midpoint, index 0: four points give 0, 1, 2 and 0, 2, 3.
    for (size_t i = 1; i + 1 < poly.size(); ++i) {
        idx.push_back(0);
        idx.push_back(uint16_t(i));
        idx.push_back(uint16_t(i + 1));
    }
    renderer->drawTriangles(_sprite->getTexture(), blend, verts.data(), int(verts.size()),
                            idx.data(), int(idx.size()));
}

}  // namespace engine
