// Colours: the draws that pick a gem's colour from the level's set, and the first fill's
// rule that no match is ready-made.
//
// Every draw takes the playout's random sequence; each function says how many draws it
// takes, since replays depend on it. A colour set is the level's colours in its order.
#pragma once

#include "game/foundation/CandyKind.h"
#include "game/foundation/Random.h"
#include "game/rules/Grid.h"

namespace rules {

struct ColourSet {
    const CandyColor* colours = nullptr;
    int count = 0;
};

// One of the set's colours: one draw; None (no draw) for an empty set.
CandyColor drawColour(const ColourSet& set, pro::Random& random);
// A colour other than a and b: one draw a try until one comes. A set with no colour but
// those (one or two colours that exclude themselves) gives one plain draw instead of
// drawing forever. None (no draw) for an empty set.
CandyColor drawColourAvoiding(const ColourSet& set, CandyColor a, CandyColor b,
                              pro::Random& random);

// The colours known while a board fills: those of the pieces placed so far and those the
// level fixes for the cells still to come (None elsewhere and off the grid).
class ColourGrid {
public:
    ColourGrid(int rows, int cols) : _rows(rows), _cols(cols) {}
    void set(int row, int col, CandyColor c) {
        if (row >= 0 && row < _rows && row < kMaxRows && col >= 0 && col < _cols && col < kMaxCols)
            _colours[row][col] = c;
    }
    CandyColor at(int row, int col) const {
        return row >= 0 && row < _rows && row < kMaxRows && col >= 0 && col < _cols &&
                       col < kMaxCols
                   ? _colours[row][col]
                   : CandyColor::None;
    }
    // Whether colour c at (row, col) would complete a line of three or a 2 × 2 square.
    bool completesMatch(int row, int col, CandyColor c) const;

private:
    int _rows, _cols;
    CandyColor _colours[kMaxRows][kMaxCols] = {};
};

// The fill's colour for (row, col): `first` when it completes no match; otherwise one more
// draw among the set's colours that complete none (`first` again, with no draw, when every
// one does).
CandyColor avoidReadyMatch(const ColourSet& set, const ColourGrid& grid, int row, int col,
                           CandyColor first, pro::Random& random);

}  // namespace rules
