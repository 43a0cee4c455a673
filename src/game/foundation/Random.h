// pro::Random: the game's random sequence as a value, one per playout.
//
// The 48-bit linear congruential sequence of POSIX lrand48, bit for bit: seeding takes the
// low 32 bits of the seed as the high 32 bits of the state (the low 16 are 0x330E), each draw
// steps the state x to (0x5DEECE66D x + 11) mod 2^48 and gives its top 31 bits. A seed gives
// the same draws on every machine, and a copy of a Random goes on exactly where the original
// stood, so a playout can be replayed, forked or run on any thread without shared state.
// Each draw below states how many steps it takes; replays depend on it.
#pragma once

#include <cstdint>

namespace pro {

class Random {
public:
    explicit Random(long seed = 0) { setSeed(seed); }

    void setSeed(long seed) {
        _state = (static_cast<std::uint64_t>(static_cast<std::uint32_t>(seed)) << 16) | 0x330E;
    }

    // The next value in [0, 2^31); one step.
    long next() {
        _state = (kMultiplier * _state + kIncrement) & kMask;
        return static_cast<long>(_state >> 17);
    }
    // A coin flip, 0 or 1; one step.
    int coin() { return static_cast<int>(~next() & 1); }
    // A value in [a, b); one step, or none (result a) when a >= b.
    int range(int a, int b) {
        if (a >= b)
            return a;
        const long long span = static_cast<long long>(b) - a;
        return static_cast<int>(a + next() % span);
    }
    // One of 4096 evenly spaced values from a to b, both ends included; one step.
    float between(float a, float b) {
        const int k = static_cast<int>(next() % 4096);
        return a + (b - a) * static_cast<float>(k) / 4095.0f;
    }

    bool operator==(const Random&) const = default;

private:
    static constexpr std::uint64_t kMultiplier = 0x5DEECE66DULL;
    static constexpr std::uint64_t kIncrement = 0xB;
    static constexpr std::uint64_t kMask = (1ULL << 48) - 1;
    std::uint64_t _state = 0;
};

}  // namespace pro
