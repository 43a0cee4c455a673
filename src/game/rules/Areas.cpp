// The 16 cells around two flame gems.
#include "game/rules/Areas.h"

#include <iterator>

namespace rules {

void bigFlameCells(int row1, int col1, int row2, int col2, pro::IntVec2 (&out)[16]) {
    const int r1 = std::min(row1, row2), r2 = std::max(row1, row2);
    const int c1 = std::min(col1, col2), c2 = std::max(col1, col2);
    if (r1 == r2) {
        // Side by side in a row: the near ring of each, then two steps out.
        const pro::IntVec2 cells[16] = {
            {r1, c1 - 1},     {r1 - 1, c1},     {r1 + 1, c1}, {r1, c2 + 1},
            {r1 - 1, c2},     {r1 + 1, c2},     {r1, c1 - 2}, {r1 - 1, c1 - 1},
            {r1 + 1, c1 - 1}, {r1 - 2, c1},     {r1 + 2, c1}, {r1, c2 + 2},
            {r1 - 1, c2 + 1}, {r1 + 1, c2 + 1}, {r1 - 2, c2}, {r1 + 2, c2}};
        std::copy(std::begin(cells), std::end(cells), out);
    } else {
        // One above the other in a column.
        const pro::IntVec2 cells[16] = {
            {r1 - 1, c1},     {r1, c1 - 1},     {r1, c1 + 1}, {r2 + 1, c2},
            {r2, c2 - 1},     {r2, c2 + 1},     {r1 - 2, c1}, {r1 - 1, c1 - 1},
            {r1 - 1, c1 + 1}, {r1, c1 - 2},     {r1, c1 + 2}, {r2 + 2, c2},
            {r2 + 1, c2 - 1}, {r2 + 1, c2 + 1}, {r2, c2 - 2}, {r2, c2 + 2}};
        std::copy(std::begin(cells), std::end(cells), out);
    }
}

}  // namespace rules
