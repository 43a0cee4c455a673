// The two scratch arrays shared by the board-wide match search and the swap ranking:
// values (match sizes, swap results) and their ranking order, room for two entries per
// cell. One board plays at a time.
#pragma once

#include "game/board/Board.h"

inline constexpr int kScratchSize = 2 * Board::kMaxRows * Board::kMaxCols;
extern int gScratchValues[kScratchSize];
extern int gScratchOrder[kScratchSize];

// order = 0 … n − 1 ranked by values, largest first: an exchange sort that swaps entries
// i < k only when the value of entry k is strictly greater.
void rankByValue(const int* values, int* order, int n);
