// Direction: the four sides of a cell as bit flags, so that a set of sides (a border
// mask) is their bitwise OR: 1 up, 2 left, 4 down, 8 right. Rows grow downwards.
#pragma once

#include "game/foundation/IntVec2.h"

enum class Direction : int {
    None = 0,
    Up = 1,
    Left = 2,
    Down = 4,
    Right = 8,
};

constexpr int toInt(Direction d) {
    return static_cast<int>(d);
}
constexpr int operator|(Direction a, Direction b) {
    return toInt(a) | toInt(b);
}
constexpr int operator|(int mask, Direction d) {
    return mask | toInt(d);
}
// Whether a side mask holds side d.
constexpr bool hasSide(int mask, Direction d) {
    return (mask & toInt(d)) != 0;
}

// The four sides in mask-bit order, with the step to the neighbour on that side.
struct DirectionStep {
    Direction side;
    pro::IntVec2 delta;
};
inline constexpr DirectionStep gDirectionSteps[4] = {
    {Direction::Up, {-1, 0}},
    {Direction::Left, {0, -1}},
    {Direction::Down, {1, 0}},
    {Direction::Right, {0, 1}},
};
