// Easing curves and wrappers.
#include "engine/core/ActionEase.h"

#include <cassert>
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

// ---- ActionEase ------------------------------------------------------------------------

ActionEase* ActionEase::create(ActionInterval* inner, Curve curve, float param) {
    auto* ease = new ActionEase();
    if (!ease->initWithAction(inner, curve, param)) {
        ease->release();
        return nullptr;
    }
    ease->autorelease();
    return ease;
}

bool ActionEase::initWithAction(ActionInterval* inner, Curve curve, float param) {
    assert(inner && "an easing needs an action to ease");
    if (!inner)
        return false;
    inner->retain();
    _inner = inner;
    _curve = curve;
    _param = param;
    _duration = inner->getDuration();
    return true;
}

ActionEase* ActionEase::clone() const {
    return create(_inner->clone(), _curve, _param);
}

ActionEase::~ActionEase() {
    if (_inner)
        _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    if (_inner->getTarget())
        _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    _inner->update(t >= 1.0f ? 1.0f : (t <= 0.0f ? 0.0f : _curve(t, _param)));
}

// ---- EaseFunction ----------------------------------------------------------------------

EaseFunction* EaseFunction::create(ActionInterval* inner,
                                   const std::function<float(float)>& curve) {
    assert(inner && curve && "EaseFunction needs an action and a curve");
    if (!inner || !curve)
        return nullptr;
    EaseFunction* ease = createAutoreleased<EaseFunction>();
    inner->retain();
    ease->_inner = inner;
    ease->_curve = curve;
    ease->_duration = inner->getDuration();
    return ease;
}

EaseFunction* EaseFunction::clone() const {
    return create(_inner->clone(), _curve);
}

EaseFunction::~EaseFunction() {
    if (_inner)
        _inner->release();
}

void EaseFunction::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    _inner->startWithTarget(target);
}

void EaseFunction::stop() {
    if (_inner->getTarget())
        _inner->stop();
    ActionInterval::stop();
}

void EaseFunction::update(float t) {
    _inner->update(t >= 1.0f ? 1.0f : (t <= 0.0f ? 0.0f : _curve(t)));
}

// ---- named wrappers --------------------------------------------------------------------

namespace {
template <float (*F)(float)>
float noParam(float t, float) {
    return F(t);
}
}  // namespace

#define ENGINE_DEFINE_EASE(Name, Function)                            \
    Name* Name::create(ActionInterval* inner) {                       \
        auto* ease = new Name();                                      \
        if (!ease->initWithAction(inner, &noParam<Function>, 0.0f)) { \
            ease->release();                                          \
            return nullptr;                                           \
        }                                                             \
        ease->autorelease();                                          \
        return ease;                                                  \
    }
#define ENGINE_DEFINE_EASE_PARAM(Name, Function)              \
    Name* Name::create(ActionInterval* inner, float param) {  \
        auto* ease = new Name();                              \
        if (!ease->initWithAction(inner, &Function, param)) { \
            ease->release();                                  \
            return nullptr;                                   \
        }                                                     \
        ease->autorelease();                                  \
        return ease;                                          \
    }

ENGINE_DEFINE_EASE(EaseSineIn, tween::sineIn)
ENGINE_DEFINE_EASE(EaseSineOut, tween::sineOut)
ENGINE_DEFINE_EASE(EaseSineInOut, tween::sineInOut)
ENGINE_DEFINE_EASE(EaseQuadraticActionIn, tween::quadIn)
ENGINE_DEFINE_EASE(EaseQuadraticActionOut, tween::quadOut)
ENGINE_DEFINE_EASE(EaseQuadraticActionInOut, tween::quadInOut)
ENGINE_DEFINE_EASE(EaseBackIn, tween::backIn)
ENGINE_DEFINE_EASE(EaseBackOut, tween::backOut)
ENGINE_DEFINE_EASE(EaseBackInOut, tween::backInOut)
ENGINE_DEFINE_EASE(EaseBounceIn, tween::bounceIn)
ENGINE_DEFINE_EASE(EaseBounceOut, tween::bounceOut)
ENGINE_DEFINE_EASE(EaseBounceInOut, tween::bounceInOut)
ENGINE_DEFINE_EASE_PARAM(EaseIn, tween::easeIn)
ENGINE_DEFINE_EASE_PARAM(EaseOut, tween::easeOut)
ENGINE_DEFINE_EASE_PARAM(EaseInOut, tween::easeInOut)
ENGINE_DEFINE_EASE_PARAM(EaseElasticIn, tween::elasticIn)
ENGINE_DEFINE_EASE_PARAM(EaseElasticOut, tween::elasticOut)
ENGINE_DEFINE_EASE_PARAM(EaseElasticInOut, tween::elasticInOut)

}  // namespace engine
