// The frames an animation takes, as the screen's animations count them: each frame adds
// the frame time, as a float, to a double, and an animation is done within a microsecond of
// its length.
#include "game/rules/Clock.h"

namespace rules {

int framesFor(double seconds) {
    constexpr double kEpsilon = 1e-6;
    double elapsed = 0.0;
    int frames = 0;
    do {
        elapsed += static_cast<double>(kFrameTime);
        ++frames;
    } while (elapsed + kEpsilon < seconds);
    return frames;
}

}  // namespace rules
