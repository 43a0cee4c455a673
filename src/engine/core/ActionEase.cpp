// The ease wrappers: interval actions whose time runs through a curve.
#include "engine/core/ActionEase.h"

#include <cassert>

namespace engine {

// ---- ActionEase ------------------------------------------------------------------------

ActionEase* ActionEase::create(ActionInterval* inner, Curve curve, float param) {
    // Built by hand because initWithAction() takes arguments. On failure release() drops the
    // object while _inner is still null, which the destructor allows for.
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
    // The wrapper holds its own reference until its destructor, so the caller may pass an
    // autoreleased action.
    inner->retain();
    _inner = inner;
    _curve = curve;
    _param = param;
    // Copied once: a later setDuration() on the inner action does not change the length of the
    // ease.
    _duration = inner->getDuration();
    return true;
}

ActionEase* ActionEase::clone() const {
    // The inner action carries its own target and start values, so two eases cannot share one. The
    // copy gets a fresh inner action and retains it in initWithAction().
    return create(_inner->clone(), _curve, _param);
}

ActionEase::~ActionEase() {
    if (_inner)
        _inner->release();
}

void ActionEase::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The inner action is started but never stepped: the inherited step() keeps the time in this
    // object and reaches the inner action only through update(). A composite inside an ease
    // therefore runs on t × duration.
    _inner->startWithTarget(target);
}

void ActionEase::stop() {
    // The inner action has no target if it was never started or has already stopped; the test
    // avoids stopping it twice.
    if (_inner->getTarget())
        _inner->stop();
    ActionInterval::stop();
}

void ActionEase::update(float t) {
    // Both ends bypass the curve, so the inner action gets exactly 0 or 1 and its t == 1 branch
    // sets the exact end value. In between, the result is passed on unclamped: a curve value of
    // 1.1 puts a MoveTo from 0 to 100 at 110. If the inner action is itself an ease, it cuts that
    // 1.1 back to 1.
    _inner->update(t >= 1.0f ? 1.0f : (t <= 0.0f ? 0.0f : _curve(t, _param)));
}

// ---- EaseFunction ----------------------------------------------------------------------

EaseFunction* EaseFunction::create(ActionInterval* inner,
                                   const std::function<float(float)>& curve) {
    assert(inner && curve && "EaseFunction needs an action and a curve");
    // An empty std::function would throw when called in update(), so it is refused here along with
    // a null action. Both checks come before anything is allocated or retained.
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
    // The curve is copied with its captures, so anything it captured by pointer or reference is
    // shared by both eases.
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
    // Skipped when the inner action has already been stopped or was never started.
    if (_inner->getTarget())
        _inner->stop();
    ActionInterval::stop();
}

void EaseFunction::update(float t) {
    _inner->update(t >= 1.0f ? 1.0f : (t <= 0.0f ? 0.0f : _curve(t)));
}

// ---- named wrappers --------------------------------------------------------------------

namespace {
// Adapts a one-argument curve to the two-argument Curve pointer. The curve is a template argument,
// so each instantiation is a plain function with its own address and nothing has to be stored for
// it.
template <float (*F)(float)>
float noParam(float t, float) {
    return F(t);
}
}  // namespace

// Creates the named class itself, not a plain ActionEase, so the clone() from the header macro can
// return the same type. The parameter is a dummy that noParam() ignores.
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
// These curves already take (t, param), so their address is passed directly. The parameter is
// stored in _param, from where clone() hands it on.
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

// Each line defines the create() declared by the matching macro line in the header, so a new
// wrapper needs an entry in both places and the same kind of macro, with or without a parameter.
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
