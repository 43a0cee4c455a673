// Easing: the curves that reshape time, one set for actions and layout timelines alike.
//
// The functions in namespace `tween` map t in 0..1 to the eased value (the standard Penner
// formulas; back, elastic and bounce may leave 0..1 on the way). The ease wrappers of
// actions (ActionEase.h) call them, and so does a layout timeline's key frame through its
// `Ease` (Timeline.h).
#pragma once

namespace engine {

namespace tween {
float linear(float t);
float sineIn(float t);
float sineOut(float t);
float sineInOut(float t);
float quadIn(float t);
float quadOut(float t);
float quadInOut(float t);
float cubicIn(float t);
float cubicOut(float t);
float cubicInOut(float t);
// t^rate, and its mirrored forms.
float easeIn(float t, float rate);
float easeOut(float t, float rate);
float easeInOut(float t, float rate);
// Overshoot 1.70158.
float backIn(float t);
float backOut(float t);
float backInOut(float t);
float bounceIn(float t);
float bounceOut(float t);
float bounceInOut(float t);
// The elastic curves' period where none is given (the wrappers, layout files).
constexpr float kElasticPeriod = 0.3f;
float elasticIn(float t, float period);
float elasticOut(float t, float period);
float elasticInOut(float t, float period);
}  // namespace tween

// The curves a layout file's key frame can name; Step holds the value until the next key.
enum class Ease {
    Linear,
    SineIn,
    SineOut,
    SineInOut,
    QuadIn,
    QuadOut,
    QuadInOut,
    BackIn,
    BackOut,
    BounceIn,
    BounceOut,
    ElasticIn,
    ElasticOut,
    Step
};
// The eased value of t in 0..1.
float applyEase(Ease ease, float t);

}  // namespace engine
