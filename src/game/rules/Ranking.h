// Ranking: the order in which the board's searches take their candidates, best first.
#pragma once

namespace rules {

// order = 0 … n − 1 ranked by values, largest first, by an exchange sort that swaps entries
// i < k only when the value of entry k is strictly greater. Ties are not kept in their
// first order: the sort's swaps move them (0 1 2 valued 1 1 2 rank 2 1 0), and what the
// board offers first, the hint and the bot's best swap, depends on exactly this.
void rankByValue(const int* values, int* order, int n);

}  // namespace rules
