// ConveyerType: the belt tile in a cell, with the cell a piece arrives from (previous)
// and the cell it is carried to (next). A corner reads as the direction of travel on
// entering, then on leaving; 5 to 8 turn counter-clockwise, 9 to 12 clockwise.
#pragma once

#include "game/foundation/IntVec2.h"

enum class ConveyerType : int {
    None = 0,
    Right = 1,
    Left = 2,
    Down = 3,
    Up = 4,
    UpToLeft = 5,
    RightToUp = 6,
    DownToRight = 7,
    LeftToDown = 8,
    RightToDown = 9,
    DownToLeft = 10,
    LeftToUp = 11,
    UpToRight = 12,
};
inline constexpr int kConveyerTypeCount = 13;

struct ConveyerSteps {
    pro::IntVec2 prev;  // offset of the cell a piece comes from
    pro::IntVec2 next;  // offset of the cell it goes to
};
// Offsets (row, column) by ConveyerType; None has no cells.
inline constexpr ConveyerSteps gConveyerSteps[kConveyerTypeCount] = {
    {{0, 0}, {0, 0}},    // None (unused)
    {{0, -1}, {0, 1}},   // Right
    {{0, 1}, {0, -1}},   // Left
    {{-1, 0}, {1, 0}},   // Down
    {{1, 0}, {-1, 0}},   // Up
    {{1, 0}, {0, -1}},   // UpToLeft
    {{0, -1}, {-1, 0}},  // RightToUp
    {{-1, 0}, {0, 1}},   // DownToRight
    {{0, 1}, {1, 0}},    // LeftToDown
    {{0, -1}, {1, 0}},   // RightToDown
    {{-1, 0}, {0, -1}},  // DownToLeft
    {{0, 1}, {-1, 0}},   // LeftToUp
    {{1, 0}, {0, 1}},    // UpToRight
};

constexpr bool isConveyerTile(ConveyerType t) {
    return static_cast<int>(t) >= 1 && static_cast<int>(t) < kConveyerTypeCount;
}

// Where a tile of type t at pos carries its piece; MINUS_ONE for a value outside 1 to 12.
constexpr pro::IntVec2 conveyerNextPos(const pro::IntVec2& pos, ConveyerType t) {
    return isConveyerTile(t) ? pos + gConveyerSteps[static_cast<int>(t)].next
                             : pro::IntVec2::MINUS_ONE;
}
// Where a piece on a tile of type t at pos comes from; MINUS_ONE outside 1 to 12.
constexpr pro::IntVec2 conveyerPrevPos(const pro::IntVec2& pos, ConveyerType t) {
    return isConveyerTile(t) ? pos + gConveyerSteps[static_cast<int>(t)].prev
                             : pro::IntVec2::MINUS_ONE;
}
