/*
 * Turns linear progress t into eased progress with pure functions that keep no state, so calls may
 * come in any order. applyEase() picks a curve by its Ease value, while the cubic and rate-based
 * curves are reached by direct calls. Most in-out forms double t and join two half-height pieces
 * at 0.5.
 */
#include "engine/core/Easing.h"

#include <cmath>

namespace engine {

namespace tween {

namespace {
constexpr float kPi = 3.14159265358979323846f;
constexpr float kBackOvershoot = 1.70158f;
}  // namespace

float linear(float t) {
    return t;
}
float sineIn(float t) {
    return 1.0f - std::cos(t * kPi * 0.5f);
}
float sineOut(float t) {
    return std::sin(t * kPi * 0.5f);
}
float sineInOut(float t) {
    return -0.5f * (std::cos(kPi * t) - 1.0f);
}
float quadIn(float t) {
    return t * t;
}
float quadOut(float t) {
    return -t * (t - 2.0f);
}
float quadInOut(float t) {
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * t * t;
    // Second half, shifted to start at 0: t = 0.75 doubles to 1.5, becomes 0.5 here and gives -0.5
    // * (0.5 * -1.5 - 1) = 0.875.
    t -= 1.0f;
    return -0.5f * (t * (t - 2.0f) - 1.0f);
}
float cubicIn(float t) {
    return t * t * t;
}
float cubicOut(float t) {
    t -= 1.0f;
    return t * t * t + 1.0f;
}
float cubicInOut(float t) {
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * t * t * t;
    t -= 2.0f;
    return 0.5f * (t * t * t + 2.0f);
}
float easeIn(float t, float rate) {
    return std::pow(t, rate);
}
// The inverse function of easeIn() at the same rate: with rate 2, 0.25 gives 0.5. The rate is a
// divisor here, so it must not be 0.
float easeOut(float t, float rate) {
    return std::pow(t, 1.0f / rate);
}
float easeInOut(float t, float rate) {
    t *= 2.0f;
    if (t < 1.0f)
        return 0.5f * std::pow(t, rate);
    return 1.0f - 0.5f * std::pow(2.0f - t, rate);
}

float backIn(float t) {
    const float o = kBackOvershoot;
    // The bracket is negative while t < o / (o + 1), about 0.63, which pulls the value below 0
    // before it climbs to 1.
    return t * t * ((o + 1.0f) * t - o);
}
float backOut(float t) {
    const float o = kBackOvershoot;
    t -= 1.0f;
    return t * t * ((o + 1.0f) * t + o) + 1.0f;
}
float backInOut(float t) {
    const float o = kBackOvershoot * 1.525f;
    t *= 2.0f;
    if (t < 1.0f)
        return (t * t * ((o + 1.0f) * t - o)) / 2.0f;
    t -= 2.0f;
    return (t * t * ((o + 1.0f) * t + o)) / 2.0f + 1.0f;
}

// Four pieces of one parabola. Since 2.75 squared is 7.5625, the first reaches 1 at t = 1 / 2.75;
// the later ones dip to 0.75, 0.9375 and 0.984375 and return to 1 in between.
float bounceOut(float t) {
    if (t < 1.0f / 2.75f)
        return 7.5625f * t * t;
    if (t < 2.0f / 2.75f) {
        t -= 1.5f / 2.75f;
        return 7.5625f * t * t + 0.75f;
    }
    if (t < 2.5f / 2.75f) {
        t -= 2.25f / 2.75f;
        return 7.5625f * t * t + 0.9375f;
    }
    t -= 2.625f / 2.75f;
    return 7.5625f * t * t + 0.984375f;
}
float bounceIn(float t) {
    return 1.0f - bounceOut(1.0f - t);
}
float bounceInOut(float t) {
    if (t < 0.5f)
        return bounceIn(t * 2.0f) * 0.5f;
    return bounceOut(t * 2.0f - 1.0f) * 0.5f + 0.5f;
}

float elasticIn(float t, float period) {
    // The ends are returned exactly because the wave has not quite died out there: at t = 0 with
    // period 0.3 the formula would give about -0.0005. The period is a divisor and must not be 0.
    if (t == 0.0f || t == 1.0f)
        return t;
    float s = period / 4.0f;
    t -= 1.0f;
    return -std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kPi * 2.0f / period);
}
float elasticOut(float t, float period) {
    if (t == 0.0f || t == 1.0f)
        return t;
    float s = period / 4.0f;
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPi * 2.0f / period) + 1.0f;
}
float elasticInOut(float t, float period) {
    if (t == 0.0f || t == 1.0f)
        return t;
    t *= 2.0f;
    float s = period / 4.0f;
    t -= 1.0f;
    if (t < 0.0f)
        return -0.5f * std::pow(2.0f, 10.0f * t) * std::sin((t - s) * kPi * 2.0f / period);
    return std::pow(2.0f, -10.0f * t) * std::sin((t - s) * kPi * 2.0f / period) * 0.5f + 1.0f;
}

}  // namespace tween

float applyEase(Ease ease, float t) {
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::SineIn:
            return tween::sineIn(t);
        case Ease::SineOut:
            return tween::sineOut(t);
        case Ease::SineInOut:
            return tween::sineInOut(t);
        case Ease::QuadIn:
            return tween::quadIn(t);
        case Ease::QuadOut:
            return tween::quadOut(t);
        case Ease::QuadInOut:
            return tween::quadInOut(t);
        case Ease::BackIn:
            return tween::backIn(t);
        case Ease::BackOut:
            return tween::backOut(t);
        case Ease::BounceIn:
            return tween::bounceIn(t);
        case Ease::BounceOut:
            return tween::bounceOut(t);
        case Ease::ElasticIn:
            return tween::elasticIn(t, tween::kElasticPeriod);
        case Ease::ElasticOut:
            return tween::elasticOut(t, tween::kElasticPeriod);
        case Ease::Step:
            return t >= 1.0f ? 1.0f : 0.0f;
    }
    // Reached by a value outside the enumerators, such as a cast integer; progress then stays
    // linear.
    return t;
}

}  // namespace engine
