/*
 * All draws advance the single lrand48 state, which either seeding call restarts.
 */
#include "game/foundation/Math.h"

#include <cstdlib>
#include <ctime>

namespace pro {

void Math::randomize() {
    srand48(static_cast<long>(std::time(nullptr)));
}

void Math::setSeed(long seed) {
    srand48(seed);
}

int Math::random() {
    return static_cast<int>(~lrand48() & 1);
}

int Math::random(int a, int b) {
    if (a >= b)
        return a;
    // Widened before subtracting, since b - a can overflow int when a is negative.
    long long span = static_cast<long long>(b) - a;
    return static_cast<int>(a + lrand48() % span);
}

float Math::random(float a, float b) {
    int k = static_cast<int>(lrand48() % 4096);
    // k = 4095 gives the fraction 1, hence b itself.
    return a + (b - a) * static_cast<float>(k) / 4095.0f;
}

}  // namespace pro
