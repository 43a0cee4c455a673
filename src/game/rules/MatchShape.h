// The match through one piece: its shape, its size and the special gem it makes.
//
// The match is read from the piece's four arms (the same-coloured pieces in a line to its
// left, right, up and down) and, only when no line of three or more meets it, the diagonal
// corners that would close a 2 x 2 square. A line of four or more wins over a square and a
// square over a line of three; the longer direction wins over the shorter (rows first on a
// tie), and crossing lines over a plain line of four:
//   6 or more in a line  Darksphere, the line's length     (row or column)
//   5 in a line          Hypercube, 5
//   4 in a line          Star with the other direction's line of 3 (its length + 4), else
//                        Flame, 4
//   3 and 3 crossing     Star, 5
//   a square             Flame, 4 (the first of upper left, upper right, lower left, lower
//                        right that closes)
//   3 in a line          no special, 3
#pragma once

#include <optional>

namespace rules {

// The special piece a match makes; the numbers are the conversion's.
enum class MatchShape : int {
    None = 0,        // a line of three
    Flame = 1,       // four in a line, or a square
    Star = 2,        // lines crossing (L, T, plus)
    Hypercube = 3,   // five in a line
    Darksphere = 4,  // six or more in a line
};

// Which pieces make up the group: the row through the piece, its column, both, or a square.
enum class GroupForm { Row, Column, Cross, Square };

// The corner that closes a square with the piece.
enum class Corner { UpperLeft = 0, UpperRight = 1, LowerLeft = 2, LowerRight = 3 };

// Same-coloured pieces in a line from the piece, not counting it.
struct Arms {
    int left = 0, right = 0, up = 0, down = 0;
};

struct Match {
    MatchShape shape = MatchShape::None;
    int size = 0;
    GroupForm form = GroupForm::Row;
    std::optional<Corner> square;  // for a square
};

// The match through a piece with these arms, or none. `corner(c)` tells whether the piece
// diagonally at corner c shares the colour; it is asked only when a square could decide.
template <class CornerTest>
std::optional<Match> findMatch(const Arms& a, CornerTest corner) {
    const int H = a.left + a.right, V = a.up + a.down;
    if (H >= V && H >= 5)
        return Match{MatchShape::Darksphere, H + 1, GroupForm::Row, {}};
    if (H >= V && H == 4)
        return Match{MatchShape::Hypercube, 5, GroupForm::Row, {}};
    if (H >= V && H == 3)
        return V >= 2 ? Match{MatchShape::Star, V + 4, GroupForm::Cross, {}}
                      : Match{MatchShape::Flame, 4, GroupForm::Row, {}};
    if (V > H && V >= 5)
        return Match{MatchShape::Darksphere, V + 1, GroupForm::Column, {}};
    if (V > H && V == 4)
        return Match{MatchShape::Hypercube, 5, GroupForm::Column, {}};
    if (V > H && V == 3)
        return H >= 2 ? Match{MatchShape::Star, H + 4, GroupForm::Cross, {}}
                      : Match{MatchShape::Flame, 4, GroupForm::Column, {}};
    if (H == 2 && V == 2)
        return Match{MatchShape::Star, 5, GroupForm::Cross, {}};
    if (H >= 1 && V >= 1) {
        std::optional<Corner> square;
        if (a.up >= 1 && a.left >= 1 && corner(Corner::UpperLeft))
            square = Corner::UpperLeft;
        else if (a.up >= 1 && a.right >= 1 && corner(Corner::UpperRight))
            square = Corner::UpperRight;
        else if (a.down >= 1 && a.left >= 1 && corner(Corner::LowerLeft))
            square = Corner::LowerLeft;
        else if (a.down >= 1 && a.right >= 1 && corner(Corner::LowerRight))
            square = Corner::LowerRight;
        if (square)
            return Match{MatchShape::Flame, 4, GroupForm::Square, square};
    }
    if (H == 2)
        return Match{MatchShape::None, 3, GroupForm::Row, {}};
    if (V == 2)
        return Match{MatchShape::None, 3, GroupForm::Column, {}};
    return std::nullopt;
}

}  // namespace rules
