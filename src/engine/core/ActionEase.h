// Ease wrappers: interval actions whose time runs through one of the curves of Easing.h.
//
// An ease wrapper has the duration of its inner action and passes the eased time on; at
// t = 1 it always passes exactly 1, so the end value stays exact.
//
//   node->runAction(EaseBackOut::create(ScaleTo::create(0.06f, 1.0f)));
#pragma once

#include <functional>

#include "engine/core/ActionInterval.h"
#include "engine/core/Easing.h"

namespace engine {

// Wraps an interval action and reshapes its time with a curve.
class ActionEase : public ActionInterval {
public:
    using Curve = float (*)(float t, float param);

    // Eases `inner` with `curve(t, param)`.
    static ActionEase* create(ActionInterval* inner, Curve curve, float param = 0.0f);
    ActionEase* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ActionInterval* getInnerAction() const { return _inner; }
    ~ActionEase() override;

protected:
    // Subclasses' create(): binds the inner action, curve and parameter.
    bool initWithAction(ActionInterval* inner, Curve curve, float param);

    ActionInterval* _inner = nullptr;  // retained
    Curve _curve = nullptr;
    float _param = 0.0f;
};

// Eases with any function of t (for curves the named wrappers lack).
class EaseFunction : public ActionInterval {
public:
    static EaseFunction* create(ActionInterval* inner, const std::function<float(float)>& curve);
    EaseFunction* clone() const override;
    void startWithTarget(Node* target) override;
    void stop() override;
    void update(float t) override;
    ~EaseFunction() override;

private:
    ActionInterval* _inner = nullptr;  // retained
    std::function<float(float)> _curve;
};

// Named wrappers, one per curve: EaseSineOut::create(action), EaseElasticOut::create(a, 0.3f).
#define ENGINE_DECLARE_EASE(Name)                                        \
    class Name : public ActionEase {                                     \
    public:                                                              \
        static Name* create(ActionInterval* inner);                      \
        Name* clone() const override { return create(_inner->clone()); } \
    };
#define ENGINE_DECLARE_EASE_PARAM(Name, Default)                                 \
    class Name : public ActionEase {                                             \
    public:                                                                      \
        static Name* create(ActionInterval* inner, float param = Default);       \
        Name* clone() const override { return create(_inner->clone(), _param); } \
    };

ENGINE_DECLARE_EASE(EaseSineIn)
ENGINE_DECLARE_EASE(EaseSineOut)
ENGINE_DECLARE_EASE(EaseSineInOut)
ENGINE_DECLARE_EASE(EaseQuadraticActionIn)
ENGINE_DECLARE_EASE(EaseQuadraticActionOut)
ENGINE_DECLARE_EASE(EaseQuadraticActionInOut)
ENGINE_DECLARE_EASE(EaseBackIn)
ENGINE_DECLARE_EASE(EaseBackOut)
ENGINE_DECLARE_EASE(EaseBackInOut)
ENGINE_DECLARE_EASE(EaseBounceIn)
ENGINE_DECLARE_EASE(EaseBounceOut)
ENGINE_DECLARE_EASE(EaseBounceInOut)
ENGINE_DECLARE_EASE_PARAM(EaseIn, 2.0f)
ENGINE_DECLARE_EASE_PARAM(EaseOut, 2.0f)
ENGINE_DECLARE_EASE_PARAM(EaseInOut, 2.0f)
ENGINE_DECLARE_EASE_PARAM(EaseElasticIn, tween::kElasticPeriod)
ENGINE_DECLARE_EASE_PARAM(EaseElasticOut, tween::kElasticPeriod)
ENGINE_DECLARE_EASE_PARAM(EaseElasticInOut, tween::kElasticPeriod)

#undef ENGINE_DECLARE_EASE
#undef ENGINE_DECLARE_EASE_PARAM

}  // namespace engine
