// FallPath: merging steps and their times.
#include "game/rules/FallPath.h"

#include <cmath>

namespace rules {

// Waiting grows evenly but falling speeds up: 4 units of waiting take 0.6 s, 4 rows straight down
// 2 × 0.15 = 0.3 s and 4 diagonal cells 0.39 s.
float FallPath::stepDuration(int code, int count) {
    const float root = std::sqrt(static_cast<float>(count));
    switch (code) {
        case Wait:
            return count * kStepTime;
        case Fall:
            return root * kStepTime;
        case FromUpperRight:
        case FromUpperLeft:
            return root * kStepTime * kDiagonalFactor;
        default:
            return 0.0f;
    }
}

void FallPath::addStep(int code, int count) {
    // Merging changes the time too: 4 single falls would take 0.6 s, one fall of 4 takes 0.3 s.
    if (!steps.empty() && codeOf(steps.back()) == code) {
        steps.back() = pack(code, countOf(steps.back()) + count);
        return;
    }
    steps.push_back(pack(code, count));
}

void FallPath::addPath(const FallPath& other) {
    for (int step : other.steps)
        addStep(step);
}

float FallPath::durationToArrival() const {
    float total = 0.0f;
    for (auto it = steps.rbegin(); it != steps.rend(); ++it)
        total += stepDuration(codeOf(*it), countOf(*it));
    // An empty path still takes the 0.08 s of squash.
    return total + kSquashTime;
}

}  // namespace rules
