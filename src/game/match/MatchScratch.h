// The size of the arrays the board-wide match search and the swap ranking fill: values
// (match sizes, swap results) and their ranking order (rules/Ranking.h), room for two entries
// per cell. Each search has its own, on its stack: two boards never share them.
#pragma once

#include "game/board/Board.h"
#include "game/rules/Ranking.h"

inline constexpr int kScratchSize = 2 * Board::kMaxRows * Board::kMaxCols;
