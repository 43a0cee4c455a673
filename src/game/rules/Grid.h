// The board's grid as the rules see it: at most 9 rows of 11 columns, row 0 at the top.
#pragma once

namespace rules {

constexpr int kMaxRows = 9;
constexpr int kMaxCols = 11;

}  // namespace rules
