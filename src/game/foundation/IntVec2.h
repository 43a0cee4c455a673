// IntVec2: a board position, row first (0 at the top), column second (0 at the left).
//
// A plain value: two ints, compared field by field. MINUS_ONE stands for "no position"
// wherever one may be absent (conveyer links, block attachment, missing neighbours).
#pragma once

namespace pro {

struct IntVec2 {
    int row = 0;
    int col = 0;

    constexpr IntVec2() = default;
    constexpr IntVec2(int r, int c) : row(r), col(c) {}

    static const IntVec2 MINUS_ONE;  // (-1, -1): no position
    static const IntVec2 ONE;        // (1, 1)
    static const IntVec2 ZERO;       // (0, 0)

    friend constexpr bool operator==(const IntVec2&, const IntVec2&) = default;
    constexpr IntVec2 operator+(const IntVec2& o) const { return {row + o.row, col + o.col}; }
    constexpr IntVec2 operator-(const IntVec2& o) const { return {row - o.row, col - o.col}; }
};

inline constexpr IntVec2 IntVec2::MINUS_ONE{-1, -1};
inline constexpr IntVec2 IntVec2::ONE{1, 1};
inline constexpr IntVec2 IntVec2::ZERO{0, 0};

}  // namespace pro
