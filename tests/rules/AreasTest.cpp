// The areas explosions reach, drawn as the order each cell is visited in (1 first; . not
// reached; x the gem itself when it is left out).
#include "game/rules/Areas.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The grid with each visited cell's place in the visit order; `gems` marked x.
template <class Area>
std::vector<std::string> order(int rows, int cols, Area area,
                               const std::vector<pro::IntVec2>& gems = {}) {
    std::vector<std::vector<std::string>> grid(rows, std::vector<std::string>(cols, "."));
    // Marked before the visit, so an area that reaches a gem's own cell fails the "." check below
    // just as a repeated visit does.
    for (const pro::IntVec2& g : gems)
        grid[g.row][g.col] = "x";
    int n = 0;
    area(rules::GridSize{rows, cols}, [&](int r, int c) {
        EXPECT_EQ(grid[r][c], ".") << "(" << r << ", " << c << ") visited twice, or a gem's own";
        grid[r][c] = std::to_string(++n);
    });
    std::vector<std::string> out;
    for (const auto& row : grid) {
        std::string line;
        // Puts one space between cells and none before the first, so the expected pictures must be
        // spaced the same way, even beside two-digit numbers.
        for (const std::string& t : row)
            line += (line.empty() ? "" : " ") + t;
        out.push_back(line);
    }
    return out;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(Areas, RowsAndColumnsGoOutFromTheCentreLeftAndUpFirst) {
    EXPECT_EQ(
        order(1, 6,
              [](const rules::GridSize& g, auto visit) { rules::visitRow(g, 0, 1, true, visit); }),
        (Lines{"2 1 3 4 5 6"}));
    // Starts from row 2 with the centre left out: row 1 above is first, row 3 below second, then
    // row 0 two steps up. The centre stays "." because no gem is passed to mark it.
    EXPECT_EQ(order(4, 1,
                    [](const rules::GridSize& g, auto visit) {
                        rules::visitColumn(g, 2, 0, false, visit);
                    }),
              (Lines{"3", "1", ".", "2"}));
    EXPECT_EQ(
        order(2, 2,
              [](const rules::GridSize& g, auto visit) { rules::visitRow(g, 5, 0, true, visit); }),
        (Lines{". .", ". ."}))
        << "a row off the grid reaches nothing";
}

TEST(Areas, AFlameGemsRingThenTheCornersAndOnlyOnTheGrid) {
    // The centre is 1, then left, right, up and down are 2 to 5, and the corners follow from top
    // left to bottom right as 6 to 9.
    EXPECT_EQ(order(3, 3,
                    [](const rules::GridSize& g, auto visit) {
                        rules::visitFlame(g, 1, 1, true, visit);
                    }),
              (Lines{"6 4 7", "2 1 3", "8 5 9"}));
    // Cells off the grid use up no number: right is 1, down is 2 and the one remaining corner is
    // 3.
    EXPECT_EQ(order(2, 2,
                    [](const rules::GridSize& g, auto visit) {
                        rules::visitFlame(g, 0, 0, false, visit);
                    },
                    {{0, 0}}),
              (Lines{"x 1", "2 3"}))
        << "a corner's ring has three cells on the grid";
}

TEST(Areas, TwoFlameGemsReachTheSixteenCellsAroundThePair) {
    // The right gem is passed first, yet the left gem's cells lead: 1 to 3 touch the left gem and
    // 4 to 6 the right one, then 7 to 11 lie two steps from the left gem and 12 to 16 two steps
    // from the right.
    EXPECT_EQ(order(5, 6,
                    [](const rules::GridSize& g, auto visit) {
                        rules::visitBigFlame(g, 2, 3, 2, 2, visit);
                    },
                    {{2, 2}, {2, 3}}),
              (Lines{". . 10 15 . .",  //
                     ". 8 2 5 13 .",   //
                     "7 1 x x 4 12",   //
                     ". 9 3 6 14 .",   //
                     ". . 11 16 . ."}));
    // The upright pair follows the same pattern with the upper gem leading: 1 to 3 and 7 to 11
    // belong to it, 4 to 6 and 12 to 16 to the lower one.
    EXPECT_EQ(order(6, 5,
                    [](const rules::GridSize& g, auto visit) {
                        rules::visitBigFlame(g, 2, 2, 3, 2, visit);
                    },
                    {{2, 2}, {3, 2}}),
              (Lines{". . 7 . .",    //
                     ". 8 1 9 .",    //
                     "10 2 x 3 11",  //
                     "15 5 x 6 16",  //
                     ". 13 4 14 .",  //
                     ". . 12 . ."}));
}
