// The exchange sort of the board's rankings.
#include "game/rules/Ranking.h"

namespace rules {

void rankByValue(const int* values, int* order, int n) {
    for (int i = 0; i < n; ++i)
        order[i] = i;
    for (int i = 0; i < n - 1; ++i) {
        for (int k = i + 1; k < n; ++k) {
            if (values[order[k]] > values[order[i]]) {
                const int t = order[i];
                order[i] = order[k];
                order[k] = t;
            }
        }
    }
}

}  // namespace rules
