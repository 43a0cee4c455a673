// Colour draws and the first fill's match test.
#include "game/rules/Colours.h"

#include <algorithm>

namespace rules {

CandyColor drawColour(const ColourSet& set, pro::Random& random) {
    if (set.count <= 0)
        return CandyColor::None;
    // The upper bound is exclusive, so a set of 5 gives indices 0 to 4. A colour listed twice has
    // two chances.
    return set.colours[random.range(0, set.count)];
}

CandyColor drawColourAvoiding(const ColourSet& set, CandyColor a, CandyColor b,
                              pro::Random& random) {
    if (set.count <= 0)
        return CandyColor::None;
    const bool anyOther = std::any_of(set.colours, set.colours + set.count,
                                      [&](CandyColor c) { return c != a && c != b; });
    // Without this check the loop below would never end for a set holding only a and b.
    if (!anyOther)
        return drawColour(set, random);
    CandyColor c;
    do {
        c = set.colours[random.range(0, set.count)];
    } while (c == a || c == b);
    return c;
}

bool ColourGrid::completesMatch(int i, int j, CandyColor c) const {
    // Cells off the grid or not yet filled read as None, so c must be a real colour or empty cells
    // would count as matches.
    auto is = [&](int di, int dj) { return at(i + di, j + dj) == c; };
    // The three lines of three through the cell in each direction.
    for (int k = -2; k <= 0; ++k) {
        // k is where the line starts relative to the cell, whose own offset is skipped because its
        // colour is only proposed. With k = -1 the test reads columns j - 1 and j + 1.
        if ((k == 0 || is(0, k)) && (k == -1 || is(0, k + 1)) && (k == -2 || is(0, k + 2)))
            return true;
        if ((k == 0 || is(k, 0)) && (k == -1 || is(k + 1, 0)) && (k == -2 || is(k + 2, 0)))
            return true;
    }
    // The four squares the cell is a corner of.
    for (int di : {-1, 1})
        for (int dj : {-1, 1})
            if (is(di, 0) && is(0, dj) && is(di, dj))
                return true;
    return false;
}

CandyColor avoidReadyMatch(const ColourSet& set, const ColourGrid& grid, int row, int col,
                           CandyColor first, pro::Random& random) {
    if (first == CandyColor::None || !grid.completesMatch(row, col, first))
        return first;
    CandyColor allowed[kCandyColorCount];
    int n = 0;
    // `first` never gets in here, since it is already known to complete a match.
    for (int k = 0; k < set.count && n < kCandyColorCount; ++k)
        if (!grid.completesMatch(row, col, set.colours[k]))
            allowed[n++] = set.colours[k];
    return n > 0 ? allowed[random.range(0, n)] : first;
}

}  // namespace rules
