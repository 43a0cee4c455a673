// ProgressTimer: shows a part of a sprite: a radial sweep (meters, cool-downs) or a bar.
//
// Radial: the shown part is the sweep from 12 o'clock around the midpoint (normalised over
// the sprite, default (0.5, 0.5)), clockwise, or counter-clockwise with reverse direction;
// the percentage (clamped to 0..100) is the share of the full turn. Bar: the part from the
// midpoint's side, growing along the bar change rate's axes. The timer retains its sprite and
// draws it with the sprite's frame, tint and the timer's own displayed colour and opacity.
#pragma once

#include <vector>

#include "engine/render/Sprite.h"

namespace engine {

class ProgressTimer : public Node {
public:
    enum class Type { Radial, Bar };

    static ProgressTimer* create(Sprite* sprite);

    void setSprite(Sprite* sprite);
    Sprite* getSprite() const { return _sprite; }
    void setType(Type type) { _type = type; }
    Type getType() const { return _type; }
    void setMidpoint(const Vec2& midpoint);
    const Vec2& getMidpoint() const { return _midpoint; }
    void setReverseDirection(bool reverse) { _reverse = reverse; }
    bool isReverseDirection() const { return _reverse; }
    // Bar mode: (1, 0) grows horizontally, (0, 1) vertically.
    void setBarChangeRate(const Vec2& rate) { _barChangeRate = rate; }
    void setPercentage(float percent);
    float getPercentage() const { return _percentage; }

    // The shown part in normalised sprite coordinates (0..1, y up) as a triangle fan:
    // the midpoint first, then the outline from 12 o'clock to the sweep's end. Empty at 0%.
    static std::vector<Vec2> radialPolygon(const Vec2& midpoint, float percent, bool reverse);

    void draw(Renderer* renderer, const AffineTransform& transform) override;

protected:
    ProgressTimer() = default;
    ~ProgressTimer() override;

    Sprite* _sprite = nullptr;
    Type _type = Type::Radial;
    Vec2 _midpoint{0.5f, 0.5f};
    Vec2 _barChangeRate{1.0f, 1.0f};
    bool _reverse = false;
    float _percentage = 0.0f;
};

}  // namespace engine
