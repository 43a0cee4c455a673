#include "game/foundation/Math.h"

#include <ctime>

namespace pro {

// The process's sequence. The rules' own functions take the sequence they draw from.
Random& Math::sequence() {
    static Random random;
    return random;
}

Random& Math::presentation() {
    static Random random;
    return random;
}

void Math::randomize() {
    setSeed(static_cast<long>(std::time(nullptr)));
}

void Math::setSeed(long seed) {
    sequence().setSeed(seed);
    presentation().setSeed(seed);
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
