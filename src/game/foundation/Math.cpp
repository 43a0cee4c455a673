#include "game/foundation/Math.h"

#include <ctime>

#include "game/foundation/Random.h"

namespace pro {

namespace {

// The process's sequence. The rules' own code takes the pro::Random of its playout instead.
pro::Random& sequence() {
    static pro::Random random;
    return random;
}

}  // namespace

void Math::randomize() {
    sequence().setSeed(static_cast<long>(std::time(nullptr)));
}

void Math::setSeed(long seed) {
    sequence().setSeed(seed);
}

int Math::random() {
    return sequence().coin();
}

int Math::random(int a, int b) {
    return sequence().range(a, b);
}

float Math::random(float a, float b) {
    return sequence().between(a, b);
}

long Math::nextRaw() {
    return sequence().next();
}

}  // namespace pro
